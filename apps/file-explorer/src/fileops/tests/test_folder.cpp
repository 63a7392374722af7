/*
 * Helpers the file-operation tests use to build files and to inspect folders afterwards.
 * write_file and write_pattern_file create content. read_file, names_in and tree_snapshot read it
 * back in a form EXPECT_EQ can compare. has_transfer_leftovers and on_different_file_systems
 * answer the questions tests ask around a transfer. A failed write throws, while a failed read
 * gives a marker or an empty result, so the comparison fails instead of the helper.
 */
#include "test_folder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace files::fileops::testing {

// Truncating means a shorter rewrite leaves no old tail. Checking the stream after the write makes
// both a failed open and a failed write throw.
void write_file(const std::filesystem::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path.native());
}

// A file that cannot be opened reads as "<missing>", so tests can compare paths that may not exist
// without throwing.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each 16 * 1024-word block is 65536 bytes. The state keeps advancing from block to block, so
// blocks differ, while the same seed reproduces the same bytes.
void write_pattern_file(const std::filesystem::path& path, std::size_t size, unsigned seed) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::vector<std::uint32_t> block(16 * 1024);
  std::uint32_t state = seed * 2654435761u + 1;
  for (std::size_t written = 0; written < size;) {
    for (auto& word : block) {
      state = state * 1664525u + 1013904223u;
      word = state;
    }
    // The last block is cut short. For example, 9 * 1024 * 1024 + 17 bytes is 144 full blocks
    // followed by 17 bytes. Words are written in host byte order.
    const std::size_t n = std::min(block.size() * sizeof(std::uint32_t), size - written);
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
    written += n;
  }
  if (!out) throw std::runtime_error("cannot write " + path.native());
}

// With the error_code form, a missing or unreadable folder gives an empty list instead of
// throwing. Sorting removes the dependence on the order the directory returns entries.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().native());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Links are described by their target and are not followed (lstat, and the iterator's default of
// not entering linked folders). Owner and times are left out, so a faithful copy compares equal.
// The loop stops at the first iteration error.
std::map<std::string, std::string> tree_snapshot(const std::filesystem::path& root) {
  std::map<std::string, std::string> tree;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    // Keys are relative to the root, so two trees at different places can be compared.
    const auto relative = it->path().lexically_relative(root).native();
    struct stat st {};
    ::lstat(it->path().c_str(), &st);
    std::ostringstream description;
    if (S_ISLNK(st.st_mode)) {
      description << "link:" << std::filesystem::read_symlink(it->path()).native();
    } else if (S_ISDIR(st.st_mode)) {
      // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
      // file-type bits. They print in octal, e.g. "dir:755".
      description << "dir:" << std::oct << (st.st_mode & 07777);
    } else {
      description << "file:" << std::hash<std::string>{}(read_file(it->path())) << ":" << st.st_size
                  << ":" << std::oct << (st.st_mode & 07777);
    }
    tree[relative] = description.str();
  }
  return tree;
}

bool has_transfer_leftovers(const std::filesystem::path& folder) {
  for (const auto& name : names_in(folder)) {
    // Only names directly in the folder are checked. Staging items nested deeper are not seen.
    if (name.starts_with(".vask-transfer-")) return true;
  }
  return false;
}

bool on_different_file_systems(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat sa {};
  struct stat sb {};
  // If either path cannot be stat-ed the answer is false, which the callers treat as "same file
  // system" and skip.
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev != sb.st_dev;
}

}  // namespace files::fileops::testing
