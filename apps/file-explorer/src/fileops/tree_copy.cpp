#include "fileops/tree_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fileops/dir_entries.h"
#include "fileops/item_metadata.h"
#include "fileops/item_name.h"
#include "fileops/remove.h"
#include "fileops/seams.h"
#include "i18n/i18n.h"
#include "sys/fd_io.h"
#include "sys/system_error.h"
#include "sys/unique_fd.h"

namespace files::fileops {

using sys::UniqueFd;

namespace {

using Result = std::expected<void, std::string>;

/// The item was swapped for another kind (a link, a pipe) between looking at it and opening it.
std::string type_changed() {
  return i18n::t("files-error-type-changed");
}

// Kernel copies run in chunks this large: few enough calls for a big file, and each chunk is a
// point where a write failure can surface.
constexpr std::size_t kKernelChunk = std::size_t{8} << 20;
constexpr std::size_t kBufferSize = std::size_t{1} << 20;

Result failure(int error_number) {
  return std::unexpected(sys::system_error_text(error_number));
}

/// State shared by one tree copy: the user-space buffer, made only if some file needs it, and
/// the top-level target path the fault hooks are told about.
struct CopyContext {
  std::filesystem::path target;
  CopyMetadata metadata = CopyMetadata::PermissionsOnly;
  std::unique_ptr<std::byte[]> buffer;
  /// Folder depth below the top-level item; 0 while the top-level item itself is created.
  int depth = 0;
  /// Whether this copy created the top-level target (only then may a failure remove it).
  bool created_target = false;

  void note_created() {
    if (depth == 0) created_target = true;
  }

  /// Gives the finished copy `out` what a copy keeps of the source `in` (whose metadata is
  /// `st`, read before anything of it was read): permission bits, and for a move also the
  /// user.* attributes, owner and group and, last, the times. Returns 0 or an errno value.
  int finish(int in, int out, const struct stat& st) const {
    if (metadata == CopyMetadata::AsMove) {
      if (const int error_number = copy_user_attributes(in, out)) return error_number;
      if (const int error_number = copy_owner(out, st)) return error_number;
    }
    if (::fchmod(out, st.st_mode & 07777) != 0) return errno;
    return metadata == CopyMetadata::AsMove ? copy_times(out, st) : 0;
  }
};

int copy_by_read_write(int in, int out, CopyContext& context) {
  if (!context.buffer) context.buffer = std::make_unique<std::byte[]>(kBufferSize);
  for (;;) {
    const ssize_t got =
        sys::retry_eintr([&] { return ::read(in, context.buffer.get(), kBufferSize); });
    if (got < 0) return errno;
    if (got == 0) return 0;
    if (const int injected = injected_fault(FaultPoint::CopyWrite, context.target)) return injected;
    if (const int error_number =
            sys::write_all(out, std::span(context.buffer.get(), static_cast<std::size_t>(got))))
      return error_number;
  }
}

/// Copies the rest of `in` to `out`, in the kernel where the file systems allow it. Returns 0 or
/// an errno value.
int copy_content(int in, int out, std::uint64_t expected_size, CopyContext& context) {
  bool copied_any = false;
  std::uint64_t copied_total = 0;
  for (;;) {
    if (copied_total < expected_size) {
      if (const int injected = injected_fault(FaultPoint::CopyWrite, context.target)) {
        return injected;
      }
    }
    const ssize_t copied = sys::retry_eintr(
        [&] { return ::copy_file_range(in, nullptr, out, nullptr, kKernelChunk, 0); });
    if (copied > 0) {
      copied_any = true;
      copied_total += static_cast<std::uint64_t>(copied);
      continue;
    }
    if (copied == 0) {
      // Some pseudo file systems report 0 for files that do have content; reading tells.
      return copied_any ? 0 : copy_by_read_write(in, out, context);
    }
    const int error_number = errno;
    const bool unsupported = error_number == EXDEV || error_number == ENOSYS ||
                             error_number == EOPNOTSUPP || error_number == EINVAL ||
                             error_number == EPERM;
    if (copied_any || !unsupported) return error_number;
    return copy_by_read_write(in, out, context);
  }
}

Result copy_at(int src_dir, const std::string& src_name, int dst_dir, const std::string& dst_name,
               CopyContext& context);

Result copy_symlink(int src_dir, const std::string& src_name, int dst_dir,
                    const std::string& dst_name, const struct stat& st, CopyContext& context) {
  const auto size_hint = static_cast<std::size_t>(st.st_size);
  std::vector<char> buffer(size_hint + 2 > 256 ? size_hint + 2 : 256);
  for (;;) {
    const ssize_t length = ::readlinkat(src_dir, src_name.c_str(), buffer.data(), buffer.size());
    if (length < 0) return failure(errno);
    if (static_cast<std::size_t>(length) < buffer.size()) {
      const std::string link_target(buffer.data(), static_cast<std::size_t>(length));
      if (::symlinkat(link_target.c_str(), dst_dir, dst_name.c_str()) != 0) return failure(errno);
      context.note_created();
      if (context.metadata == CopyMetadata::AsMove) {
        copy_link_owner(dst_dir, dst_name.c_str(), st);
        copy_link_times(dst_dir, dst_name.c_str(), st);
      }
      return {};
    }
    buffer.resize(buffer.size() * 2);  // the link grew since it was looked at
  }
}

Result copy_regular(int src_fd, const struct stat& st, int dst_dir, const std::string& dst_name,
                    CopyContext& context) {
  UniqueFd out(sys::retry_eintr([&] {
    return ::openat(dst_dir, dst_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0666);
  }));
  if (!out) return failure(errno);
  context.note_created();
  // Reading from disk, a doubled readahead window keeps the copy streaming; advice only.
  (void)::posix_fadvise(src_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  if (const int error_number =
          copy_content(src_fd, out.get(), static_cast<std::uint64_t>(st.st_size), context)) {
    return failure(error_number);
  }
  if (const int error_number = context.finish(src_fd, out.get(), st)) return failure(error_number);
  if (const int error_number = out.close_checked()) return failure(error_number);
  return {};
}

Result copy_folder(int src_fd, const struct stat& st, int dst_dir, const std::string& dst_name,
                   CopyContext& context) {
  if (::mkdirat(dst_dir, dst_name.c_str(), 0777) != 0) return failure(errno);
  context.note_created();
  UniqueFd out(sys::retry_eintr([&] {
    return ::openat(dst_dir, dst_name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  }));
  if (!out) return failure(errno);
  auto names = read_entry_names(src_fd);
  if (!names) return failure(names.error());
  ++context.depth;
  for (const std::string& name : *names) {
    if (auto copied = copy_at(src_fd, name, out.get(), name, context); !copied) return copied;
  }
  --context.depth;
  // Permissions last: a read-only source folder must not stop us filling its copy; times after
  // the entries, which change the folder's modification time as they are made.
  if (const int error_number = context.finish(src_fd, out.get(), st)) return failure(error_number);
  return {};
}

Result copy_at(int src_dir, const std::string& src_name, int dst_dir, const std::string& dst_name,
               CopyContext& context) {
  struct stat link_st {};
  if (::fstatat(src_dir, src_name.c_str(), &link_st, AT_SYMLINK_NOFOLLOW) != 0) {
    return failure(errno);
  }
  if (S_ISLNK(link_st.st_mode)) {
    return copy_symlink(src_dir, src_name, dst_dir, dst_name, link_st, context);
  }
  // Devices, FIFOs and sockets are refused before opening: opening a FIFO would block and opening
  // a device can have effects of its own.
  if (!S_ISREG(link_st.st_mode) && !S_ISDIR(link_st.st_mode)) {
    return std::unexpected(i18n::t("files-error-special-file"));
  }

  UniqueFd in(sys::retry_eintr([&] {
    return ::openat(src_dir, src_name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  }));
  if (!in) {
    // O_NOFOLLOW fails with ELOOP when the item became a link after we looked at it.
    if (errno == ELOOP) return std::unexpected(type_changed());
    return failure(errno);
  }
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) return failure(errno);
  if (S_ISREG(st.st_mode) && S_ISREG(link_st.st_mode)) {
    return copy_regular(in.get(), st, dst_dir, dst_name, context);
  }
  if (S_ISDIR(st.st_mode) && S_ISDIR(link_st.st_mode)) {
    return copy_folder(in.get(), st, dst_dir, dst_name, context);
  }
  return std::unexpected(type_changed());
}

}  // namespace

std::expected<void, std::string> copy_tree(const std::filesystem::path& source,
                                           const std::filesystem::path& target,
                                           CopyMetadata metadata) {
  const auto source_parent = item_parent(source);
  if (!source_parent) return std::unexpected(i18n::t("files-error-no-parent"));
  const auto source_name = item_file_name(source);
  if (!source_name) return std::unexpected(i18n::t("files-source-no-name"));
  const auto target_parent = item_parent(target);
  const auto target_name = item_file_name(target);
  if (!target_parent || !target_name) return failure(EINVAL);

  UniqueFd src_dir(sys::retry_eintr(
      [&] { return ::open(source_parent->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  if (!src_dir) return failure(errno);
  UniqueFd dst_dir(sys::retry_eintr(
      [&] { return ::open(target_parent->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  if (!dst_dir) return failure(errno);

  CopyContext context{target, metadata, nullptr};
  auto copied =
      copy_at(src_dir.get(), source_name->native(), dst_dir.get(), target_name->native(), context);
  // Whatever a failed copy created at the target is ours (it was created exclusively); leave
  // nothing half-made behind. If even that fails, the caller's clean-up of its staging folder
  // still covers it.
  if (!copied && context.created_target) {
    (void)remove_if_exists(target, RemoveMode::MakeWritable);
  }
  return copied;
}

}  // namespace files::fileops
