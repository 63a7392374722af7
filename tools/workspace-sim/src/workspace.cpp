/*
 * Implements the Workspace facade that the mount and services call into. Most methods lock the
 * core's mutex, update item records in the core's data, and save through `save_or_log`. Creates,
 * removals, renames and writes keep records in step with paths, and removals and renames cover a
 * whole subtree and bump `structure_generation`. Reading non-resident content records the path,
 * starts a download, and blocks on `transfer_changed` until the download ends. Sharing, link
 * admission and test-time edits go through the same lock.
 */
#include "workspace_sim/workspace.h"

#include <cerrno>
#include <chrono>
#include <fstream>

#include "controls.h"
#include "core.h"
#include "editor.h"
#include "sharing.h"
#include "workspace_sim/people.h"

namespace workspace_sim {
namespace {

/// Moves the records of an item and everything below it to a new path.
void move_records(WorkspaceData& data, const std::string& from, const std::string& to) {
  // The trailing slash keeps "a" from matching "ab". Moving "a" to "b" maps "a" to "b" and "a/x"
  // to "b/x".
  std::string prefix = from + "/";
  // Entries are collected and reinserted after the scan so that renamed entries are not visited
  // again while iterating.
  std::vector<std::pair<std::string, ItemState>> moved;
  for (auto it = data.items.begin(); it != data.items.end();) {
    if (it->first == from || it->first.starts_with(prefix)) {
      moved.emplace_back(to + it->first.substr(from.size()), std::move(it->second));
      it = data.items.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [rel, item] : moved)
    data.items[rel] = std::move(item);
}

void remove_records(WorkspaceData& data, const std::string& rel) {
  std::string prefix = rel + "/";
  std::erase_if(data.items, [&](const auto& entry) {
    return entry.first == rel || entry.first.starts_with(prefix);
  });
}

}  // namespace

Workspace::Workspace(std::unique_ptr<WorkspaceCore> core) : core_(std::move(core)) {}

Workspace::~Workspace() {
  // The final state is saved under the lock when the workspace goes away.
  std::lock_guard lock(core_->mutex);
  core_->save_or_log();
}

std::expected<std::unique_ptr<Workspace>, std::string> Workspace::open(
    const std::filesystem::path& backing, Options options) {
  std::error_code ec;
  if (!std::filesystem::is_directory(backing, ec))
    return std::unexpected(backing.string() + ": not a folder");
  auto data = StateStore(backing).load();
  if (!data) return std::unexpected(data.error());
  auto core = std::make_unique<WorkspaceCore>(backing, std::move(options), std::move(*data));
  core->scan();
  // Saving right after the scan makes an unwritable store fail `open` instead of failing later.
  if (auto saved = core->store.save(core->data); !saved) return std::unexpected(saved.error());
  return std::unique_ptr<Workspace>(new Workspace(std::move(core)));
}

const std::filesystem::path& Workspace::backing() const {
  return core_->backing;
}

std::filesystem::path Workspace::backing_path(std::string_view rel) const {
  return core_->path_of(rel);
}

bool Workspace::is_hidden(std::string_view rel) {
  // Checks the first path component; a path inside the store's folder is hidden.
  auto top = rel.substr(0, rel.find('/'));
  return top == StateStore::kFolderName;
}

void Workspace::item_created(std::string_view rel) {
  std::lock_guard lock(core_->mutex);
  // The old record is dropped so an item created at a reused path gets a fresh record, and its
  // replicas are cleared.
  core_->data.items.erase(std::string(rel));
  if (auto* item = core_->ensure(rel)) item->replicas.reset();
  core_->save_or_log();
}

void Workspace::item_removed(std::string_view rel) {
  std::lock_guard lock(core_->mutex);
  remove_records(core_->data, std::string(rel));
  ++core_->structure_generation;
  core_->save_or_log();
}

void Workspace::item_renamed(std::string_view from, std::string_view to) {
  std::lock_guard lock(core_->mutex);
  // Renaming over an existing target first drops the records of the target and everything below
  // it.
  remove_records(core_->data, std::string(to));
  move_records(core_->data, std::string(from), std::string(to));
  ++core_->structure_generation;
  core_->save_or_log();
}

void Workspace::content_written(std::string_view rel) {
  std::lock_guard lock(core_->mutex);
  auto* item = core_->ensure(rel);
  if (!item || item->is_dir) return;
  auto before = item->content_hash;
  core_->refresh_hash(rel, *item, true);
  item->residency = Residency::Resident;
  // An unchanged hash adds no version and skips the save, though residency was already set.
  if (item->content_hash == before) return;
  std::optional<std::string> content;
  // Content larger than kMaxStoredContent becomes a version without stored content.
  if (item->hashed_size <= kMaxStoredContent) content = core_->current_content(rel);
  // The new version's parent is the current version, or there is no parent for the first version.
  auto parents = item->current_version ? std::vector{*item->current_version} : std::vector<Uuid>{};
  core_->append_version(*item, content, local_actor(),
                        {collab_types::FileProvenance::Kind::Edit, {}}, parents);
  core_->save_or_log();
}

int Workspace::before_content_read(std::string_view rel) {
  std::unique_lock lock(core_->mutex);
  auto* item = core_->ensure(rel);
  if (!item || item->is_dir) return 0;
  core_->settle_transfer(*item);
  if (item->residency == Residency::Resident) return 0;
  // Every non-resident read is recorded both in memory and in "content-reads.log" in the store
  // folder.
  core_->content_reads.emplace_back(rel);
  std::ofstream(core_->store.folder() / "content-reads.log", std::ios::app) << rel << '\n';
  if (item->transfer.phase == Phase::Idle)
    core_->start_download(*item, item->transfer.bytes_per_second);
  // A transfer in flight: the read waits until the content has arrived.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  while (item->transfer.phase == Phase::Downloading) {
    // EAGAIN is returned when the deadline passes with the download still running.
    if (std::chrono::steady_clock::now() >= deadline) return EAGAIN;
    core_->transfer_changed.wait_for(lock, std::chrono::milliseconds(50));
    // The wait releases the lock, so the item may have been moved or removed; it is looked up
    // again, and ENOENT is returned if it is gone.
    item = core_->find(rel);
    if (!item) return ENOENT;
    core_->settle_transfer(*item);
  }
  core_->save_or_log();
  return 0;
}

bool Workspace::is_resident(std::string_view rel) {
  std::lock_guard lock(core_->mutex);
  auto* item = core_->find(rel);
  // Paths without a record count as resident.
  if (!item) return true;
  core_->settle_transfer(*item);
  return item->is_dir || item->residency == Residency::Resident;
}

collab_messages::ShareResponse Workspace::handle_share(
    const collab_messages::ShareRequest& request) {
  std::lock_guard lock(core_->mutex);
  return sharing::handle(*core_, request);
}

collab_messages::ReceivedResponse Workspace::admit_link(std::string_view link) {
  std::lock_guard lock(core_->mutex);
  return sharing::admit(*core_, link);
}

std::expected<void, std::string> Workspace::edit(const std::function<void(Editor&)>& change) {
  std::lock_guard lock(core_->mutex);
  Editor editor(*core_);
  change(editor);
  ++core_->structure_generation;
  // Edits bump the generation and save directly, returning any save error instead of logging it.
  return core_->store.save(core_->data);
}

std::expected<void, std::string> Workspace::set_availability(std::string_view rel,
                                                             const AvailabilitySetup& setup) {
  return edit([&](Editor& editor) {
    auto& item = editor.item(rel);
    item.residency = static_cast<Residency>(setup.residency);
    // Partial residency keeps half the hashed size, for example 1000 becomes 500; any other
    // residency keeps 0.
    item.resident_bytes = item.residency == Residency::Partial ? item.hashed_size / 2 : 0;
    item.pinned = setup.pinned;
    item.replicas.reset();
    if (setup.durable_replicas)
      item.replicas = Replicas{*setup.durable_replicas, *setup.durable_replicas};
    item.transfer = Transfer{};
    item.transfer.bytes_per_second = setup.bytes_per_second;
    if (setup.last_error) {
      item.transfer.last_error = setup.last_error;
      item.transfer.last_error_at_ms = editor.core().now();
    }
  });
}

std::vector<std::string> Workspace::content_reads() const {
  std::lock_guard lock(core_->mutex);
  return core_->content_reads;
}

std::expected<void, std::string> Workspace::save() {
  std::lock_guard lock(core_->mutex);
  return core_->store.save(core_->data);
}

}  // namespace workspace_sim
