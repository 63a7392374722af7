/*
 * Mounts a Workspace as a FUSE filesystem and keeps it served until the Mount is destroyed. start
 * first detaches or refuses an earlier mount at the same point, found in /proc/self/mountinfo and
 * probed with stat, then creates and mounts the FUSE instance and starts kWorkers threads sharing
 * its nonblocking device descriptor. An eventfd stops them: the Session destructor signals it,
 * joins every worker, and only then unmounts and destroys the FUSE instance.
 */
#include "workspace_sim/mount.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "fuse_ops.h"
#include "sys/system_error.h"

#include <fuse_lowlevel.h>
#include "workspace_sim/workspace.h"

extern char** environ;

namespace workspace_sim {
namespace {

/// Enough workers that a read waiting for a slow download does not stall the folder.
constexpr int kWorkers = 4;

/// The mount point as /proc/self/mountinfo writes it (its folder resolved; a stale mount
/// point itself cannot be resolved).
std::string mount_key(const std::filesystem::path& mount_point) {
  // Example: "./mnt/" becomes absolute, loses its trailing slash, and only its parent is resolved
  // through symlinks before the last name is joined back.
  std::error_code ec;
  auto absolute = std::filesystem::absolute(mount_point, ec).lexically_normal();
  if (!absolute.has_filename()) absolute = absolute.parent_path();
  auto parent = std::filesystem::weakly_canonical(absolute.parent_path(), ec);
  return (parent / absolute.filename()).string();
}

/// mountinfo escapes space, tab, newline and backslash as octal.
std::string unescape(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // A backslash and the three digits after it become one byte read as octal, so "\040" becomes a
    // space.
    if (field[i] == '\\' && i + 3 < field.size()) {
      out.push_back(static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8)));
      i += 3;
    } else {
      out.push_back(field[i]);
    }
  }
  return out;
}

/// Whether a mount of this simulator sits at `key` (per /proc/self/mountinfo).
bool our_mount_at(const std::string& key) {
  std::ifstream info("/proc/self/mountinfo");
  std::string line;
  while (std::getline(info, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point, word;
    // A mountinfo line starts with mount ID, parent ID, device, root and mount point, then a
    // variable run of options and optional fields ended by "-", then the filesystem type.
    fields >> id >> parent >> device >> root >> point;
    while (fields >> word && word != "-") {
    }
    std::string type;
    fields >> type;
    // The mount point is unescaped before comparing because the key holds raw characters.
    if (type == kMountType && unescape(point) == key) return true;
  }
  return false;
}

bool run_fusermount(const std::string& mount_point) {
  const char* argv[] = {"fusermount3", "-u", "-z", mount_point.c_str(), nullptr};
  pid_t pid = 0;
  // fusermount3 is looked up through PATH; a failed spawn counts as a failed detach.
  if (posix_spawnp(&pid, "fusermount3", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    return false;
  int status = 0;
  // The wait is retried when a signal interrupts it; only a normal exit with status 0 counts as
  // success.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// Detaches a mount: directly when allowed (root), else through the setuid helper.
bool detach(const std::string& mount_point) {
  // MNT_DETACH makes the detach lazy: the mount is unlinked now and released once nothing uses it.
  if (::umount2(mount_point.c_str(), MNT_DETACH) == 0) return true;
  return run_fusermount(mount_point);
}

}  // namespace

struct Mount::Session {
  std::filesystem::path mount_point;
  fuse* fs = nullptr;
  int stop_fd = -1;
  std::vector<std::thread> workers;

  void serve() {
    fuse_session* se = fuse_get_session(fs);
    // Every worker polls the same FUSE device and the same stop eventfd.
    pollfd fds[2] = {{fuse_session_fd(se), POLLIN, 0}, {stop_fd, POLLIN, 0}};
    fuse_buf buf{};
    while (!fuse_session_exited(se)) {
      if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
      // Nothing reads the eventfd, so once written it stays readable and every worker leaves its
      // loop.
      if (fds[1].revents != 0) break;
      if (fds[0].revents == 0) continue;
      int got = fuse_session_receive_buf(se, &buf);
      // The device is nonblocking, so when several workers wake for one request the others get
      // EAGAIN and return to polling instead of blocking.
      if (got == -EAGAIN || got == -EINTR) continue;  // another worker took the request
      if (got <= 0) break;                            // unmounted
      fuse_session_process_buf(se, &buf);
    }
    // Each worker's buffer is allocated by fuse_session_receive_buf and freed when that worker
    // ends.
    std::free(buf.mem);
  }

  // Workers are joined before fuse_unmount, so no thread still receives from the session while it
  // is torn down.
  ~Session() {
    if (stop_fd >= 0) {
      std::uint64_t one = 1;
      (void)!::write(stop_fd, &one, sizeof one);
    }
    for (auto& worker : workers)
      worker.join();
    if (fs) {
      fuse_unmount(fs);
      fuse_destroy(fs);
    }
    if (stop_fd >= 0) ::close(stop_fd);
  }
};

std::expected<std::unique_ptr<Mount>, std::string> Mount::start(
    Workspace& workspace, const std::filesystem::path& mount_point) {
  // A stale mount is detached by this call; only a live one stops start.
  if (clear_stale_mount(mount_point) == StaleMount::Live)
    return std::unexpected(mount_point.string() + ": a workspace is already mounted there");
  auto session = std::make_unique<Session>();
  session->mount_point = mount_point;
  const char* argv[] = {"workspace-sim", "-o", "fsname=workspace-sim,subtype=workspace-sim"};
  fuse_args args = FUSE_ARGS_INIT(3, const_cast<char**>(argv));
  session->fs = fuse_new(&args, &fuse_ops(), sizeof(fuse_operations), &workspace);
  if (!session->fs) return std::unexpected("FUSE could not be set up");
  // On failure the instance is destroyed and fs cleared, so the Session destructor does not
  // unmount or destroy it again.
  if (fuse_mount(session->fs, mount_point.c_str()) != 0) {
    fuse_destroy(session->fs);
    session->fs = nullptr;
    return std::unexpected(mount_point.string() + ": FUSE could not mount here");
  }
  int fd = fuse_session_fd(fuse_get_session(session->fs));
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  // If this fails, the returned error drops the Session, whose destructor unmounts the filesystem
  // already mounted.
  session->stop_fd = ::eventfd(0, EFD_CLOEXEC);
  if (session->stop_fd < 0) return std::unexpected(sys::system_error_text(errno));
  for (int i = 0; i < kWorkers; ++i)
    session->workers.emplace_back([s = session.get()] { s->serve(); });
  return std::unique_ptr<Mount>(new Mount(std::move(session)));
}

Mount::Mount(std::unique_ptr<Session> session) : session_(std::move(session)) {}
Mount::~Mount() = default;

const std::filesystem::path& Mount::mount_point() const {
  return session_->mount_point;
}

bool fuse_available() {
  // A successful read-write open of /dev/fuse is taken to mean FUSE can be used.
  int fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

StaleMount clear_stale_mount(const std::filesystem::path& mount_point) {
  auto key = mount_key(mount_point);
  if (!our_mount_at(key)) return StaleMount::None;
  struct stat st {};
  // A mount whose server has gone fails stat with ENOTCONN; a successful stat or any other error
  // is treated as live.
  if (::stat(key.c_str(), &st) == 0 || errno != ENOTCONN) return StaleMount::Live;
  return detach(key) ? StaleMount::Cleared : StaleMount::Live;
}

}  // namespace workspace_sim
