/*
 * Keeps the search catalog filled from three sources: records read from the record index on a
 * background worker, sidebar places, and remote accounts. refresh starts one reading step on the
 * worker; poll takes the finished batch, applies it to the record directory and the catalog, and
 * starts the next step until the index is complete. Each source replaces its own items by id
 * prefix without touching the others. query pages through the catalog and remembers the open
 * cursor, and take_stale_notice reports once when that cursor went stale or was refused.
 */
#include "files_app/controllers/search_controller.h"

#include <sys/stat.h>

#include <algorithm>

#include "files_app/search_items.h"

namespace files::app {

namespace search = vask_ui::search;

// The reader is shared so that the worker's task can hold it while a step runs.
SearchController::SearchController(WindowContext& window)
    : reader_(std::make_shared<model::RecordIndexReader>(window.config().record_index_roots)),
      window_(window) {}

Outcome SearchController::handle(const command::RevealRecord& c) {
  auto found = records_.find(c.record_id);
  if (found == records_.end()) return Outcome::failed("collaborative record is not indexed yet");
  struct stat st {};
  // lstat does not follow links, so a symlink whose target is gone still counts as available.
  if (::lstat(found->second.path.c_str(), &st) != 0)
    return Outcome::failed("collaborative record is no longer available");
  window_.reveal(found->second.path);
  return Outcome::done();
}

void SearchController::refresh() {
  // Only one step runs at a time, and with no roots configured nothing is read.
  if (steps_.busy() || reader_->roots().empty()) return;
  // The worker owns the reader while it runs; the UI thread touches it only between steps.
  steps_.start([reader = reader_, watch = complete_] {
    if (watch) reader->poll_generations();
    return reader->poll();
  });
}

std::optional<Outcome> SearchController::poll() {
  auto batch = steps_.take();
  if (!batch) return std::nullopt;
  // A batch counts as a change only if it resets or carries records; an empty non-reset batch
  // leaves the catalog as it was.
  const bool changed = batch->reset || !batch->records.empty();
  apply(std::move(*batch));
  // While the index is incomplete the next step starts at once; once it is complete, reading waits
  // for an outside refresh call.
  if (!complete_) refresh();
  if (!changed) return Outcome::none();
  if (auto stale = take_stale_notice()) return Outcome::said(std::move(*stale));
  return Outcome::none();
}

void SearchController::apply(model::RecordIndexBatch batch) {
  if (batch.reset) {
    // A reset drops every record, and the empty keep list removes all items under the record
    // prefix.
    records_.clear();
    catalog_->remove_others(kRecordItemPrefix, {});
  }
  std::vector<search::SearchItem> items;
  items.reserve(batch.records.size());
  for (auto& record : batch.records) {
    items.push_back(record_item(record));
    // A record id seen again replaces the earlier record for that id.
    records_.insert_or_assign(record.record_id, std::move(record));
  }
  catalog_->publish(items);
  complete_ = batch.complete;
}

void SearchController::publish_places(const std::vector<places::Place>& places) {
  std::vector<search::SearchItem> items;
  for (const auto& place : places)
    items.push_back(place_item(place));
  publish_source(std::move(items), kPlaceItemPrefix);
}

void SearchController::publish_accounts(const std::vector<remote::RemoteAccount>& accounts) {
  std::vector<search::SearchItem> items;
  for (const auto& account : accounts)
    items.push_back(remote_account_item(account));
  publish_source(std::move(items), kRemoteAccountItemPrefix);
}

void SearchController::publish_source(std::vector<search::SearchItem> items,
                                      std::string_view prefix) {
  std::vector<std::string> ids;
  for (const auto& item : items)
    ids.push_back(item.id);
  std::sort(ids.begin(), ids.end());
  // Publishing before removing keeps items present in both rounds in the catalog throughout.
  catalog_->publish(items);
  catalog_->remove_others(prefix, ids);
}

std::expected<search::SearchPage, std::string> SearchController::query(std::string_view text,
                                                                       std::string_view cursor) {
  auto page = catalog_->query_page(text, cursor);
  if (!page) {
    if (page.error() == search::QueryError::StaleCursor) {
      // The refusal is remembered so that the next poll after a change can report it.
      stale_refused_ = true;
      return std::unexpected(std::string(kSearchNeedsRefresh));
    }
    return std::unexpected(std::string("invalid search cursor"));
  }
  // The next cursor is kept so that take_stale_notice can check it against the catalog.
  open_cursor_ = page->next_cursor;
  return std::move(*page);
}

std::optional<std::string> SearchController::take_stale_notice() {
  const bool changed_under_query = open_cursor_ && !catalog_->cursor_is_current(*open_cursor_);
  // exchange clears the refusal flag as it is read; both conditions are reset below, so the notice
  // is given only once.
  if (!changed_under_query && !std::exchange(stale_refused_, false)) return std::nullopt;
  open_cursor_.reset();
  stale_refused_ = false;
  return std::string(kSearchNeedsRefresh);
}

}  // namespace files::app
