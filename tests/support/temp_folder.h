#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "sys/system_error.h"

namespace files::testing {

/// A fresh private folder for one test or benchmark, removed with everything in it when it
/// ends: the one temporary-folder helper of every test. `base` picks the file system: /tmp is
/// ext4 here (about 4 KiB of attributes per file), /dev/shm is tmpfs (up to 64 KiB per attribute
/// value). A folder that cannot be made throws, so a test never runs against a path that does
/// not exist.
class TempFolder {
 public:
  explicit TempFolder(const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
    std::string pattern = (base / "files-test-XXXXXX").native();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("mkdtemp in " + base.string() + ": " +
                               sys::system_error_text(errno));
    }
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code error;
    // Tests make folders read-only; give the owner access back so everything can go.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (it->is_directory(error) && !it->is_symlink(error)) ::chmod(it->path().c_str(), 0700);
    }
    std::filesystem::remove_all(path_, error);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& relative) const {
    return path_ / relative;
  }

  /// Creates a file (and its parent folders) below this folder.
  std::filesystem::path file(const std::filesystem::path& relative,
                             std::string_view content = "x") const {
    return write(relative, content.data(), content.size());
  }
  std::filesystem::path file(const std::filesystem::path& relative,
                             std::span<const std::uint8_t> bytes) const {
    return write(relative, reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  /// Creates a folder (and its parents) below this folder.
  std::filesystem::path folder(const std::filesystem::path& relative) const {
    auto p = path_ / relative;
    std::filesystem::create_directories(p);
    return p;
  }

 private:
  std::filesystem::path write(const std::filesystem::path& relative, const char* data,
                              std::size_t size) const {
    auto p = path_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
    if (!out) throw std::runtime_error("cannot write " + p.string());
    return p;
  }

  std::filesystem::path path_;
};

/// The names of the regular files directly in `folder`, hidden ones included.
inline std::vector<std::string> files_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    if (item.is_regular_file()) names.push_back(item.path().filename().string());
  }
  return names;
}

}  // namespace files::testing
