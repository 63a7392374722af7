#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

/// A busy folder as people keep them: mixed case, some non-ASCII names, dot-files and one folder
/// in ten. Shared by the benchmarks that list or open a huge folder, so their figures compare.
namespace files::bench {

inline std::string busy_folder_name(int i) {
  switch (i % 10) {
    case 0:
      return "IMG_" + std::to_string(100000 + i) + ".JPG";
    case 1:
      return "report-" + std::to_string(i) + ".pdf";
    case 2:
      return ".cache-" + std::to_string(i);
    case 3:
      return "Über Notizen " + std::to_string(i) + ".txt";
    case 4:
      return "folder " + std::to_string(i);
    default:
      return "document_" + std::to_string(i * 7919 % 100003) + ".odt";
  }
}

/// Creates `count` items (files and one folder in ten) in `dir`; false when one cannot be made.
inline bool make_busy_folder(const std::filesystem::path& dir, int count) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (int i = 0; i < count; ++i) {
    const std::filesystem::path path = dir / busy_folder_name(i);
    if (i % 10 == 4) {
      if (!std::filesystem::create_directory(path, ec) && ec) return false;
      continue;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
  }
  return true;
}

}  // namespace files::bench
