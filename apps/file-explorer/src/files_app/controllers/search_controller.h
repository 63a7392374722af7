#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/explorer_command.h"
#include "files_app/outcome.h"
#include "files_app/window_context.h"
#include "model/record_index_reader.h"
#include "places_sidebar/places.h"
#include "remote/account_view.h"
#include "vask_ui/background.h"
#include "vask_ui/search.h"

/// Collaborative search: the record index is read a page at a time on a worker, its records and
/// the sidebar's places are published into the search catalog, queries are answered from the
/// catalog, and a chosen record is revealed.
namespace files::app {

/// Indexed records by id, as the record index last delivered them.
using RecordDirectory = std::map<collab_types::Uuid, model::IndexedRecord>;

/// The notice shown when an open query's pages no longer fit the catalog.
inline constexpr std::string_view kSearchNeedsRefresh =
    "Collaborative search needs a refresh to continue.";

class SearchController {
 public:
  /// `reveal` opens the folder holding a path with that item selected.
  explicit SearchController(WindowContext& window);

  Outcome handle(const command::RevealRecord& c);

  /// Starts the next step of the record index unless one is running; once the index is read
  /// to the end, a step first looks whether a root's index changed. Called on folder loads
  /// and re-checks.
  void refresh();
  /// Takes one finished step and publishes its records; reading goes on at once until the
  /// index is complete. A query refused meanwhile as stale is told in the outcome.
  std::optional<Outcome> poll();
  /// Publishes the places (unchanged ones cost a comparison) and drops the places that went.
  void publish_places(const std::vector<places::Place>& places);
  /// The same for the remote accounts.
  void publish_accounts(const std::vector<remote::RemoteAccount>& accounts);
  /// One page for a client; a cursor from before a catalog change is refused with the
  /// refresh notice.
  std::expected<vask_ui::search::SearchPage, std::string> query(std::string_view text,
                                                                std::string_view cursor);
  /// The refresh notice, once, when the catalog changed under the last query that has more
  /// pages, or a query was refused for a cursor from before a change.
  std::optional<std::string> take_stale_notice();

  const RecordDirectory& records() const { return records_; }
  const vask_ui::search::SearchCatalog& catalog() const { return *catalog_; }
  /// The catalog for readers on other threads (it takes its own read lock).
  std::shared_ptr<const vask_ui::search::SearchCatalog> shared_catalog() const { return catalog_; }
  bool reading() const { return steps_.busy(); }
  /// Waits for the running step (tests and screenshot mode only).
  void wait_idle() const { steps_.wait_idle(); }

 private:
  void apply(model::RecordIndexBatch batch);
  /// Publishes one source's items and drops that source's items that are not among them.
  void publish_source(std::vector<vask_ui::search::SearchItem> items, std::string_view prefix);

  std::shared_ptr<model::RecordIndexReader> reader_;
  std::shared_ptr<vask_ui::search::SearchCatalog> catalog_ =
      std::make_shared<vask_ui::search::SearchCatalog>();
  vask_ui::background::BackgroundJobs<model::RecordIndexBatch> steps_;
  WindowContext& window_;
  RecordDirectory records_;
  bool complete_ = false;
  std::optional<std::string> open_cursor_;
  /// A client paged with a cursor from before a catalog change.
  bool stale_refused_ = false;
};

}  // namespace files::app
