#pragma once

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace files::testing {

/// A fresh folder for one test, removed with everything in it when the test ends. `base` picks
/// the file system: /tmp is ext4 here (about 4 KiB of attributes per file), /dev/shm is tmpfs
/// (up to 64 KiB per attribute value). A folder that cannot be made throws, so a test never
/// runs against a path that does not exist.
class TempFolder {
 public:
  explicit TempFolder(const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
    std::string pattern = (base / "files-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("mkdtemp in " + base.string() + ": " + std::strerror(errno));
    }
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view relative) const { return path_ / relative; }

  /// Creates a file (and its parent folders) below this folder.
  std::filesystem::path file(std::string_view relative, std::string_view content = "x") const {
    auto p = path_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + p.string());
    return p;
  }
  /// Creates a folder (and its parents) below this folder.
  std::filesystem::path folder(std::string_view relative) const {
    auto p = path_ / relative;
    std::filesystem::create_directories(p);
    return p;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace files::testing
