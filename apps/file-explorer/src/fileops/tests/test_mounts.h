#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace files::fileops::testing {

/// Mounts a test makes for itself: a tmpfs as a second file system, a read-only bind mount. The
/// first mount moves this test process into a mount namespace of its own (with every mount
/// private), so nothing is seen outside the process and nothing outlives it; the destructor also
/// unmounts, so the test's folders can be removed afterwards. Declare it after the folders it
/// mounts on. Each call says why it could not mount (no privilege, no namespaces): the test then
/// skips.
class TestMounts {
 public:
  TestMounts() = default;
  TestMounts(const TestMounts&) = delete;
  TestMounts& operator=(const TestMounts&) = delete;
  ~TestMounts();

  /// Mounts a small tmpfs on the existing folder `at`.
  std::expected<void, std::string> tmpfs(const std::filesystem::path& at);
  /// Binds the folder `source` on the existing folder `at`, read-only.
  std::expected<void, std::string> read_only_bind(const std::filesystem::path& source,
                                                  const std::filesystem::path& at);

 private:
  std::vector<std::filesystem::path> mounted_;
};

}  // namespace files::fileops::testing
