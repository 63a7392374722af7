#include "test_mounts.h"

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace files::fileops::testing {
namespace {

std::unexpected<std::string> refused(const std::string& what) {
  return std::unexpected(what + ": " + std::strerror(errno));
}

/// Moves the process into a private mount namespace once; later calls only report the outcome.
std::expected<void, std::string> enter_private_namespace() {
  static const std::expected<void, std::string> entered = []() -> std::expected<void, std::string> {
    if (::unshare(CLONE_NEWNS) != 0) return refused("cannot make a private mount namespace");
    // Without this, mounts would still propagate back to the namespace we came from.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return refused("cannot make the mounts private");
    }
    return {};
  }();
  return entered;
}

}  // namespace

TestMounts::~TestMounts() {
  for (auto it = mounted_.rbegin(); it != mounted_.rend(); ++it)
    ::umount2(it->c_str(), MNT_DETACH);
}

std::expected<void, std::string> TestMounts::tmpfs(const std::filesystem::path& at) {
  if (auto entered = enter_private_namespace(); !entered) return entered;
  if (::mount("files-test", at.c_str(), "tmpfs", 0, "size=64m,mode=0755") != 0) {
    return refused("cannot mount a tmpfs on " + at.native());
  }
  mounted_.push_back(at);
  return {};
}

std::expected<void, std::string> TestMounts::read_only_bind(const std::filesystem::path& source,
                                                            const std::filesystem::path& at) {
  if (auto entered = enter_private_namespace(); !entered) return entered;
  if (::mount(source.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    return refused("cannot bind " + source.native());
  }
  mounted_.push_back(at);
  // A bind mount takes its flags only from a remount.
  if (::mount(nullptr, at.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    return refused("cannot make " + at.native() + " read-only");
  }
  return {};
}

}  // namespace files::fileops::testing
