/*
 * Serves a FUSE mount that passes ordinary operations through to the backing folder while keeping
 * the simulator's hidden folder out of sight and refusing writes to it. Every structural change is
 * reported to the Workspace after the backing call succeeds, and content changes are reported when
 * a writing descriptor is flushed or released, tracked by a per-open Handle stored in the file
 * info. Reads ask the workspace first and may be refused, and extended attributes are first
 * offered to the workspace, with the backing file's own attributes used only when it does not
 * claim the name. The Workspace pointer comes from FUSE private data and is returned unchanged by
 * init.
 */
#include "fuse_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "workspace_sim/workspace.h"

namespace workspace_sim {
namespace {

Workspace& ws() {
  // The private data is the Workspace passed to fuse_new, which init hands back to FUSE.
  return *static_cast<Workspace*>(fuse_get_context()->private_data);
}

/// "/a/b" → "a/b"; "/" → "".
std::string_view rel_of(const char* path) {
  std::string_view p(path);
  // Every leading slash is dropped, so "//a" also becomes "a".
  while (!p.empty() && p.front() == '/')
    p.remove_prefix(1);
  return p;
}

std::string backing(const char* path) {
  return ws().backing_path(rel_of(path)).string();
}

int fail() {
  // Must be called straight after the failing call, before anything else can change errno.
  return -errno;
}

/// An open file: the backing descriptor and whether anything was written through it.
struct Handle {
  int fd = -1;
  bool wrote = false;
};
Handle& handle(fuse_file_info* fi) {
  // fh holds a heap Handle made by open_backing and deleted by release.
  return *reinterpret_cast<Handle*>(fi->fh);
}

void* init(fuse_conn_info*, fuse_config* cfg) {
  // Nothing is cached in the kernel: every stat and every open sees the workspace as it is
  // now, also after the simulator itself changed a file (a resolution, a restore).
  cfg->entry_timeout = 0;
  cfg->attr_timeout = 0;
  cfg->negative_timeout = 0;
  cfg->kernel_cache = 0;
  return fuse_get_context()->private_data;
}

int getattr(const char* path, struct stat* st, fuse_file_info*) {
  auto rel = rel_of(path);
  if (Workspace::is_hidden(rel)) return -ENOENT;
  if (::lstat(backing(path).c_str(), st) != 0) return fail();
  // Content that is not on this device occupies no blocks here.
  if (S_ISREG(st->st_mode) && !ws().is_resident(rel)) st->st_blocks = 0;
  return 0;
}

int readlink(const char* path, char* buf, size_t size) {
  // One byte is kept back for the terminating NUL; a longer target is cut short.
  ssize_t n = ::readlink(backing(path).c_str(), buf, size - 1);
  if (n < 0) return fail();
  buf[n] = '\0';
  return 0;
}

int mkdir(const char* path, mode_t mode) {
  if (Workspace::is_hidden(rel_of(path))) return -EACCES;
  if (::mkdir(backing(path).c_str(), mode) != 0) return fail();
  // The workspace hears of the folder only once it exists in the backing folder.
  ws().item_created(rel_of(path));
  return 0;
}

int unlink(const char* path) {
  if (::unlink(backing(path).c_str()) != 0) return fail();
  ws().item_removed(rel_of(path));
  return 0;
}

int rmdir(const char* path) {
  if (::rmdir(backing(path).c_str()) != 0) return fail();
  ws().item_removed(rel_of(path));
  return 0;
}

int symlink(const char* target, const char* path) {
  if (Workspace::is_hidden(rel_of(path))) return -EACCES;
  // The workspace is not told of a new symbolic link.
  return ::symlink(target, backing(path).c_str()) == 0 ? 0 : fail();
}

int rename(const char* from, const char* to, unsigned int flags) {
  if (Workspace::is_hidden(rel_of(to))) return -EACCES;
  // The flags reach renameat2 unchanged, so its no-replace and exchange modes work through the
  // mount.
  if (::renameat2(AT_FDCWD, backing(from).c_str(), AT_FDCWD, backing(to).c_str(), flags) != 0)
    return fail();
  // Only the destination is checked against the hidden folder.
  ws().item_renamed(rel_of(from), rel_of(to));
  return 0;
}

int link(const char* from, const char* to) {
  if (Workspace::is_hidden(rel_of(to))) return -EACCES;
  if (::link(backing(from).c_str(), backing(to).c_str()) != 0) return fail();
  // The new name is reported as a new item.
  ws().item_created(rel_of(to));
  return 0;
}

int chmod(const char* path, mode_t mode, fuse_file_info*) {
  return ::fchmodat(AT_FDCWD, backing(path).c_str(), mode, 0) == 0 ? 0 : fail();
}

int chown(const char* path, uid_t uid, gid_t gid, fuse_file_info*) {
  return ::lchown(backing(path).c_str(), uid, gid) == 0 ? 0 : fail();
}

int truncate(const char* path, off_t size, fuse_file_info* fi) {
  // With an open handle the change is reported when that handle is flushed or released; without
  // one it is reported at once.
  int rc = fi ? ::ftruncate(handle(fi).fd, size) : ::truncate(backing(path).c_str(), size);
  if (rc != 0) return fail();
  if (fi) {
    handle(fi).wrote = true;
  } else {
    ws().content_written(rel_of(path));
  }
  return 0;
}

int utimens(const char* path, const struct timespec tv[2], fuse_file_info*) {
  return ::utimensat(AT_FDCWD, backing(path).c_str(), tv, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : fail();
}

int open_backing(const char* path, fuse_file_info* fi, mode_t mode, bool created) {
  if (Workspace::is_hidden(rel_of(path))) return -ENOENT;
  int fd = ::open(backing(path).c_str(), fi->flags | O_CLOEXEC, mode);
  if (fd < 0) return fail();
  // Opening with O_TRUNC or creating counts as a write, so closing without writing still records
  // the emptied or new file as a version.
  bool truncated = (fi->flags & O_TRUNC) != 0;
  fi->fh = reinterpret_cast<uint64_t>(new Handle{fd, created || truncated});
  if (created) ws().item_created(rel_of(path));
  return 0;
}

int open(const char* path, fuse_file_info* fi) {
  return open_backing(path, fi, 0, false);
}

int create(const char* path, mode_t mode, fuse_file_info* fi) {
  return open_backing(path, fi, mode, true);
}

int read(const char* path, char* buf, size_t size, off_t offset, fuse_file_info* fi) {
  // The workspace may refuse a read with an error number, which is passed back negated.
  if (int refused = ws().before_content_read(rel_of(path)); refused != 0) return -refused;
  ssize_t n = ::pread(handle(fi).fd, buf, size, offset);
  return n < 0 ? fail() : static_cast<int>(n);
}

// Only the handle is needed; the path is not used.
int write(const char*, const char* buf, size_t size, off_t offset, fuse_file_info* fi) {
  ssize_t n = ::pwrite(handle(fi).fd, buf, size, offset);
  if (n < 0) return fail();
  handle(fi).wrote = true;
  return static_cast<int>(n);
}

int statfs(const char* path, struct statvfs* st) {
  return ::statvfs(backing(path).c_str(), st) == 0 ? 0 : fail();
}

/// A close of a descriptor that wrote: the new content becomes a version now, while the
/// closing program waits (a release arrives only after close has returned).
int flush(const char* path, fuse_file_info* fi) {
  auto& h = handle(fi);
  if (h.wrote && path) {
    // Clearing the flag keeps release from reporting the same content again.
    h.wrote = false;
    ws().content_written(rel_of(path));
  }
  return 0;
}

int release(const char* path, fuse_file_info* fi) {
  auto* h = reinterpret_cast<Handle*>(fi->fh);
  ::close(h->fd);
  // Reports writes made after the last flush; FUSE may pass a null path, in which case nothing is
  // reported.
  if (h->wrote && path) ws().content_written(rel_of(path));
  delete h;
  return 0;
}

int fsync(const char*, int datasync, fuse_file_info* fi) {
  int fd = handle(fi).fd;
  return (datasync ? ::fdatasync(fd) : ::fsync(fd)) == 0 ? 0 : fail();
}

int readdir(const char* path, void* buf, fuse_fill_dir_t filler, off_t, fuse_file_info*,
            fuse_readdir_flags) {
  DIR* dir = ::opendir(backing(path).c_str());
  if (!dir) return fail();
  const bool at_root = rel_of(path).empty();
  // Hidden names are filtered only at the root; the offset is ignored and every entry is passed
  // with offset 0, so the whole listing goes out in one call until filler reports its buffer is
  // full.
  while (dirent* entry = ::readdir(dir)) {
    if (at_root && Workspace::is_hidden(entry->d_name)) continue;
    struct stat st {};
    st.st_ino = entry->d_ino;
    // Only the inode and type are filled in; FUSE calls getattr for the rest.
    st.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
    if (filler(buf, entry->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) break;
  }
  ::closedir(dir);
  return 0;
}

int access(const char* path, int mask) {
  if (Workspace::is_hidden(rel_of(path))) return -ENOENT;
  return ::faccessat(AT_FDCWD, backing(path).c_str(), mask, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : fail();
}

/// Copies an attribute value out as getxattr does: the size when asked for it, ERANGE when
/// the caller's buffer is too small.
int copy_out(std::string_view value, char* out, size_t size) {
  if (size == 0) return static_cast<int>(value.size());
  if (value.size() > size) return -ERANGE;
  std::memcpy(out, value.data(), value.size());
  return static_cast<int>(value.size());
}

int getxattr(const char* path, const char* name, char* value, size_t size) {
  auto rel = rel_of(path);
  if (Workspace::is_hidden(rel)) return -ENOENT;
  auto ours = ws().read_attribute(rel, name);
  // A name the workspace does not claim falls through to the backing file's own attribute.
  if (!ours) {
    ssize_t n = ::lgetxattr(backing(path).c_str(), name, value, size);
    return n < 0 ? fail() : static_cast<int>(n);
  }
  // The workspace claimed the name but refused it: its error number goes back negated.
  if (!*ours) return -ours->error();
  return copy_out(**ours, value, size);
}

int setxattr(const char* path, const char* name, const char* value, size_t size, int flags) {
  auto rel = rel_of(path);
  if (Workspace::is_hidden(rel)) return -ENOENT;
  auto result = ws().write_attribute(rel, name, std::string_view(value, size));
  // When the workspace does not handle the name it is stored on the backing file with the caller's
  // flags; otherwise its code, 0 on success, goes back negated.
  if (!result)
    return ::lsetxattr(backing(path).c_str(), name, value, size, flags) == 0 ? 0 : fail();
  return -*result;
}

int listxattr(const char* path, char* list, size_t size) {
  auto rel = rel_of(path);
  if (Workspace::is_hidden(rel)) return -ENOENT;
  std::string names;
  std::string stored(64 * 1024, '\0');
  // If the backing names do not fit in 64 KiB or cannot be listed, only the workspace's names are
  // returned.
  ssize_t n = ::llistxattr(backing(path).c_str(), stored.data(), stored.size());
  if (n > 0) names.assign(stored.data(), static_cast<std::size_t>(n));
  for (const auto& name : ws().attribute_names(rel)) {
    names += name;
    names.push_back('\0');
  }
  return copy_out(names, list, size);
}

int removexattr(const char* path, const char* name) {
  std::string_view n(name);
  // Attributes under these prefixes can never be removed.
  if (n.starts_with("user.vask.") || n.starts_with("user.nox.")) return -EACCES;
  return ::lremovexattr(backing(path).c_str(), name) == 0 ? 0 : fail();
}

fuse_operations make_ops() {
  fuse_operations ops{};
  ops.init = init;
  ops.getattr = getattr;
  ops.readlink = readlink;
  ops.mkdir = mkdir;
  ops.unlink = unlink;
  ops.rmdir = rmdir;
  ops.symlink = symlink;
  ops.rename = rename;
  ops.link = link;
  ops.chmod = chmod;
  ops.chown = chown;
  ops.truncate = truncate;
  ops.utimens = utimens;
  ops.open = open;
  ops.create = create;
  ops.read = read;
  ops.write = write;
  ops.statfs = statfs;
  ops.flush = flush;
  ops.release = release;
  ops.fsync = fsync;
  ops.readdir = readdir;
  ops.access = access;
  ops.getxattr = getxattr;
  ops.setxattr = setxattr;
  ops.listxattr = listxattr;
  ops.removexattr = removexattr;
  return ops;
}

}  // namespace

const fuse_operations& fuse_ops() {
  // Built once on first use and kept for the life of the process.
  static const fuse_operations ops = make_ops();
  return ops;
}

}  // namespace workspace_sim
