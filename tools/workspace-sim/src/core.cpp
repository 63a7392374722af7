/*
 * Keeps the record of every item in the backing folder and derives that record from the files on
 * disk. Records are made lazily by ensure or in bulk by scan, and scan also drops records whose
 * items are gone. File records carry a content hash kept current by size and modification time, a
 * version history whose stored content is bounded by kMaxStoredContent, and a simulated transfer
 * that start_download begins and settle_transfer finishes by comparing elapsed time with the byte
 * count. Any new record bumps structure_generation, and finished transfers wake waiters on
 * transfer_changed.
 */
#include "core.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "ids.h"
#include "projections.h"
#include "sys/fd_io.h"
#include "workspace_sim/people.h"

namespace workspace_sim {
namespace {

// Seconds and nanoseconds combined into one count: 2 s and 5 ns give 2,000,000,005.
std::int64_t mtime_ns(const struct stat& st) {
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

/// Items found in the backing folder were synchronised before: a durable copy exists.
constexpr Replicas kSyncedReplicas{.reachable = 2, .durable = 1};

}  // namespace

// The root "" has no parent, which ends the upward walks in inherited_pin and Editor::item.
std::optional<std::string> parent_of(std::string_view rel) {
  if (rel.empty()) return std::nullopt;
  auto slash = rel.rfind('/');
  if (slash == std::string_view::npos) return std::string();
  return std::string(rel.substr(0, slash));
}

// "a/b" gives "b"; a path without a slash is its own name.
std::string_view name_of(std::string_view rel) {
  auto slash = rel.rfind('/');
  return slash == std::string_view::npos ? rel : rel.substr(slash + 1);
}

WorkspaceCore::WorkspaceCore(const std::filesystem::path& backing_folder, Options opts,
                             WorkspaceData loaded)
    : backing(backing_folder),
      store(backing_folder),
      options(std::move(opts)),
      mount_lifetime(random_uuid()),
      data(std::move(loaded)) {}

// An injected clock replaces the system time, so transfer progress and version timestamps can be
// driven by scenarios.
std::uint64_t WorkspaceCore::now() const {
  return options.clock ? options.clock() : system_now_ms();
}

std::filesystem::path WorkspaceCore::path_of(std::string_view rel) const {
  return rel.empty() ? backing : backing / rel;
}

ItemState* WorkspaceCore::find(std::string_view rel) {
  auto it = data.items.find(std::string(rel));
  return it == data.items.end() ? nullptr : &it->second;
}

ItemState* WorkspaceCore::ensure(std::string_view rel) {
  // Hidden paths never get a record, and lstat means a symbolic link is seen as itself, not as its
  // target, so it is neither a file nor a folder and gets none.
  if (Workspace::is_hidden(rel)) return nullptr;
  struct stat st {};
  if (::lstat(path_of(rel).c_str(), &st) != 0) return nullptr;
  bool is_dir = S_ISDIR(st.st_mode);
  if (!is_dir && !S_ISREG(st.st_mode)) return nullptr;
  // A record whose kind no longer matches, such as a file replaced by a folder, is overwritten
  // below with a fresh record and a new record id.
  if (auto* known = find(rel); known && known->is_dir == is_dir) return known;
  ItemState item;
  item.record_id = random_uuid();
  item.is_dir = is_dir;
  item.replicas = kSyncedReplicas;
  auto& stored = data.items[std::string(rel)] = std::move(item);
  // Bumping the generation makes the cached record index stale, since its generation no longer
  // matches.
  ++structure_generation;
  if (!is_dir) {
    refresh_hash(rel, stored);
    std::optional<std::string> content;
    // A file larger than kMaxStoredContent gets a first version that refers to its hash but stores
    // no content.
    if (stored.hashed_size <= kMaxStoredContent) content = current_content(rel);
    append_version(stored, content, local_actor(), {}, {});
    // The first version is dated by the file's modification time in milliseconds rather than by
    // now(), since the content predates the record.
    stored.versions.back().timestamp_ms = static_cast<std::uint64_t>(mtime_ns(st) / 1'000'000);
  }
  return &stored;
}

bool WorkspaceCore::inherited_pin(std::string_view rel) const {
  // For "a/b/c" this checks "a/b", "a" and then the root ""; a parent without a record does not
  // count as pinned.
  for (auto parent = parent_of(rel); parent; parent = parent_of(*parent)) {
    auto it = data.items.find(*parent);
    if (it != data.items.end() && it->second.pinned) return true;
  }
  return false;
}

void WorkspaceCore::refresh_hash(std::string_view rel, ItemState& item, bool force) {
  if (item.is_dir) return;
  struct stat st {};
  if (::lstat(path_of(rel).c_str(), &st) != 0) return;
  auto size = static_cast<std::uint64_t>(st.st_size);
  bool unchanged = item.hashed_size == size && item.hashed_mtime_ns == mtime_ns(st);
  // A missing hash is always computed, whatever the size and time say.
  if (!force && item.content_hash && unchanged) return;
  item.content_hash = sha256_file(path_of(rel));
  item.hashed_size = size;
  item.hashed_mtime_ns = mtime_ns(st);
}

void WorkspaceCore::settle_transfer(ItemState& item) {
  if (item.transfer.phase != Phase::Downloading) return;
  // Completion is judged purely from elapsed time and speed, so nothing changes until a caller
  // settles the item.
  if (projections::completed_bytes(item.transfer, now()) < item.transfer.total_bytes) return;
  item.transfer.phase = Phase::Idle;
  item.residency = Residency::Resident;
  // Callers hold mutex, so waiters on transfer_changed wake only after the caller releases it.
  transfer_changed.notify_all();
}

void WorkspaceCore::start_download(ItemState& item, std::uint64_t bytes_per_second) {
  // Any earlier error is cleared even when nothing is started, so a retry of a resident item still
  // resets the error.
  item.transfer.last_error.reset();
  item.transfer.last_error_at_ms.reset();
  if (item.residency == Residency::Resident || item.is_dir) return;
  // A zero speed means no limit: the content counts as here at once.
  if (bytes_per_second == 0) {
    item.residency = Residency::Resident;
    item.transfer.phase = Phase::Idle;
    return;
  }
  item.transfer.phase = Phase::Downloading;
  item.transfer.started_ms = now();
  item.transfer.bytes_per_second = bytes_per_second;
  // The transfer size comes from the last hash, so the hash should be current before a download
  // starts.
  item.transfer.total_bytes = item.hashed_size;
}

Version& WorkspaceCore::append_version(ItemState& item, const std::optional<std::string>& content,
                                       const HistoryActor& actor,
                                       collab_types::FileProvenance provenance,
                                       std::vector<Uuid> parents) {
  Version version;
  version.id = random_uuid();
  version.parents = std::move(parents);
  version.actor = actor;
  version.timestamp_ms = now();
  // With content the version hashes it; without, it refers to whatever hash the item holds now.
  version.content = content ? sha256(*content) : item.content_hash;
  if (content) {
    // A failure to store the blob is only logged; the version is still appended and names content
    // the store may not have.
    if (auto stored = store.put_blob(*content); !stored)
      std::fprintf(stderr, "workspace-sim: %s\n", stored.error().c_str());
  }
  version.metadata_hash =
      sha256("metadata " + item.record_id.to_string() + " " + version.id.to_string());
  version.provenance = std::move(provenance);
  // Heads that are parents of the new version stop being heads: with heads {A, B} and parents {A},
  // the new version C leaves {B, C}.
  std::erase_if(item.heads, [&](const Uuid& head) {
    return std::find(version.parents.begin(), version.parents.end(), head) != version.parents.end();
  });
  item.heads.push_back(version.id);
  item.current_version = version.id;
  item.versions.push_back(std::move(version));
  // The reference points into versions and stays valid only until that vector grows again.
  return item.versions.back();
}

const Version* WorkspaceCore::find_version(const ItemState& item, const Uuid& id) const {
  for (const auto& version : item.versions) {
    if (version.id == id) return &version;
  }
  return nullptr;
}

std::optional<std::string> WorkspaceCore::version_content(const Version& version) const {
  if (!version.content) return std::nullopt;
  // Content above kMaxStoredContent is not returned even if a blob exists.
  return store.get_blob(*version.content, kMaxStoredContent);
}

std::optional<std::string> WorkspaceCore::current_content(std::string_view rel) const {
  auto text = sys::read_file(path_of(rel), kMaxStoredContent);
  if (!text) return std::nullopt;
  return std::move(*text);
}

std::expected<void, int> WorkspaceCore::replace_content(std::string_view rel, ItemState& item,
                                                        std::string_view content) {
  // Overwritten in place: the item keeps its inode, so handles open through the mount stay
  // valid and see the new content.
  int fd = ::open(path_of(rel).c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
  // Without O_CREAT the file must already exist, and O_NOFOLLOW refuses a symbolic link in its
  // place.
  if (fd < 0) return std::unexpected(errno);
  if (const int code = sys::write_all(fd, content)) {
    ::close(fd);
    return std::unexpected(code);
  }
  ::close(fd);
  // Written content is on this device, and the hash is forced because the size and modification
  // time can be unchanged after a quick rewrite.
  item.residency = Residency::Resident;
  refresh_hash(rel, item, true);
  return {};
}

void WorkspaceCore::scan() {
  std::error_code ec;
  std::filesystem::recursive_directory_iterator it(
      backing, std::filesystem::directory_options::skip_permission_denied, ec);
  // The root gets its record first, since the iterator only yields entries below it.
  ensure("");
  for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    auto rel = it->path().lexically_relative(backing).string();
    if (Workspace::is_hidden(rel)) {
      // A hidden directory is not descended into, so nothing under it gets a record.
      it.disable_recursion_pending();
      continue;
    }
    ensure(rel);
  }
  // Records whose path vanished or changed kind are dropped; an iteration error ends the walk
  // early but records are still checked against disk here.
  std::erase_if(data.items, [&](const auto& entry) {
    struct stat st {};
    bool gone = ::lstat(path_of(entry.first).c_str(), &st) != 0 ||
                S_ISDIR(st.st_mode) != entry.second.is_dir;
    return gone;
  });
  for (auto& [rel, item] : data.items)
    refresh_hash(rel, item);
}

void WorkspaceCore::save_or_log() {
  if (auto saved = store.save(data); !saved)
    std::fprintf(stderr, "workspace-sim: %s\n", saved.error().c_str());
}

}  // namespace workspace_sim
