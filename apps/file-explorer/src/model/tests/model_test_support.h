#pragma once

#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace files::model::testing {

inline void write_file(const std::filesystem::path& path, std::string_view content = "") {
  std::ofstream out(path, std::ios::binary);
  out << content;
  ASSERT_TRUE(out.good()) << path;
}

/// Sets one extended attribute with setxattr(2), failing the test when the file system
/// refuses it.
inline void set_attribute(const std::filesystem::path& path, const char* name,
                          std::string_view value) {
  ASSERT_EQ(::setxattr(path.c_str(), name, value.data(), value.size(), 0), 0)
      << name << " on " << path << " (" << value.size() << " bytes): " << std::strerror(errno);
}

}  // namespace files::model::testing
