/*
 * Drives a whole file window against a record index stored as extended attributes on a tmpfs
 * directory. The tests check search pages, the reveal action, the keyboard search field and
 * results for remote accounts. SearchWindowTest::SetUp creates the root, write_index publishes an
 * index header and one page as attributes, and open() starts the window and settles background
 * work so the index is loaded before any query. Queries go either through search_page, which pages
 * with cursors, or through key and text events sent to the search field. The field's answers
 * appear only after settle() polls the worker. SearchFieldTest reuses this setup with two files
 * already indexed and the window open.
 */
#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "collab_types/attribute_names.h"
#include "files_app/window_test_api.h"
#include "i18n/i18n.h"
#include "window_fixture.h"

namespace files::app {
namespace {

using collab_types::Uuid;
using nlohmann::json;
namespace names = collab_types::attribute_names;

// Gives each n a distinct id by setting only the first and last byte, leaving the others as Uuid's
// default; since n is cast to a byte, ids differ only while n stays below 256.
Uuid record_id(unsigned n) {
  Uuid out;
  out.bytes[0] = 0x42;
  out.bytes[15] = static_cast<std::uint8_t>(n);
  return out;
}

/// A workspace root on tmpfs (whose attributes hold a whole index page) with a v3 record
/// index, and a window that reads it.
class SearchWindowTest : public ::testing::Test, protected WindowDriver {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the path of the created
    // directory.
    char pattern[] = "/dev/shm/files-search-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    // A throwaway attribute probes whether this tmpfs accepts user attributes; if it does not,
    // every test in the fixture is skipped rather than failing later in write_index.
    if (::setxattr(root_.c_str(), "user.probe", "1", 1, 0) != 0)
      GTEST_SKIP() << "no user attributes on /dev/shm here";
    // Reports is the folder the tests put files in and the one they add as a favourite.
    std::filesystem::create_directories(root_ / "Reports");
  }
  void TearDown() override {
    // The window is released before its root is removed beneath it.
    window.reset();
    std::filesystem::remove_all(root_);
  }

  // Creates a small file; its content does not matter, only that the path exists for reveals to
  // find.
  void touch(const std::string& relative) { std::ofstream(root_ / relative) << "x"; }

  /// Publishes the records (id number, path below the root) as one v3 page.
  void write_index(const std::vector<std::pair<unsigned, std::string>>& records, char revision) {
    // Each record becomes an object with its id text, its path relative to the root, and is_dir
    // false.
    json page_records = json::array();
    for (const auto& [n, path] : records)
      page_records.push_back(
          {{"record_id", record_id(n).to_string()}, {"path", path}, {"is_dir", false}});
    // The revision is 64 copies of one character, so passing another character ('a' then 'b')
    // publishes a new revision whose page is stored under a different attribute name.
    const std::string rev(64, revision);
    // The header's initial_cursor names the single page; record_id(200) stays clear of the ids 1
    // to 25 that the tests use.
    const Uuid cursor = record_id(200);
    set(std::string(names::kRecordIndexV3), json{{"schema_version", 3},
                                                 {"revision", rev},
                                                 {"initial_cursor", cursor.to_string()},
                                                 {"page_entries", 32}}
                                                .dump());
    set(names::record_index_v3_page(rev, cursor),
        json{{"schema_version", 3}, {"revision", rev}, {"records", page_records}}.dump());
  }
  void set(const std::string& name, const std::string& value) {
    // On failure ASSERT_EQ returns only from this helper, not from the test; the attribute name is
    // streamed so the message shows which write failed.
    ASSERT_EQ(::setxattr(root_.c_str(), name.c_str(), value.data(), value.size(), 0), 0) << name;
  }

  void open() {
    WindowConfig config = local_config(config_dir_.path(), root_);
    // record_index_roots makes the window read this root's index; the settle that follows lets the
    // background load finish, so records exist before the first query.
    config.record_index_roots = {root_};
    open_window(std::move(config));
    settle();
  }
  void settle() {
    // Runs pending background work, then renders so the visible state reflects what that work
    // produced.
    inspect(*window).settle_background();
    render();
  }
  std::vector<std::string> titles(std::string_view query) {
    // A missing page is recorded as a failure but still yields an empty list, so callers can
    // compare without crashing.
    auto page = window->search_page(query, {});
    EXPECT_TRUE(page.has_value()) << query;
    std::vector<std::string> out;
    if (page) {
      for (const auto& item : page->items)
        out.push_back(item.title);
    }
    return out;
  }
  vask_actions::ActionOutcome reveal(const std::string& id_text) {
    // Invokes the reveal the way a client would, with the id as a JSON string payload; the text is
    // passed through unchecked so that malformed ids can be tried.
    vask_actions::ActionRequest request;
    request.action_id = "files.reveal-record";
    request.kind = vask_actions::OperationKind::Navigate;
    request.payload = json(id_text).dump();
    return window->perform_action(request);
  }
  std::string selected_name() const {
    const auto& state = window->state();
    auto selected = state.selection().selected();
    // Returns "(none)" when zero or several entries are selected, so only a single selection
    // yields a name.
    return selected.size() == 1 ? state.entries()[selected[0]].name : std::string("(none)");
  }

  std::filesystem::path root_;
  files::testing::TempFolder config_dir_;
};

TEST_F(SearchWindowTest, FindsIndexedRecordsAndRevealsThem) {
  touch("Reports/Müller Quarterly.pdf");
  touch("Reports/budget.ods");
  touch("gone.txt");
  // Three records: one with a non-ASCII name, one plain name, and one whose file is deleted later
  // so it becomes stale.
  write_index({{1, "/Reports/Müller Quarterly.pdf"}, {2, "/Reports/budget.ods"}, {3, "/gone.txt"}},
              'a');
  open();
  ASSERT_EQ(inspect(*window).search().records().size(), 3u);

  // The ASCII query muller must find Müller, so matching ignores the umlaut.
  auto page = window->search_page("muller", {});
  ASSERT_TRUE(page && page->items.size() == 1);
  const auto& item = page->items[0];
  EXPECT_EQ(item.title, "Müller Quarterly.pdf");
  EXPECT_EQ(item.action.action, "files.reveal-record");
  EXPECT_EQ(item.action.payload, record_id(1).to_string());
  // The subtitle is the absolute path of the containing folder, a separator, then the record id.
  EXPECT_EQ(item.subtitle, (root_ / "Reports").string() + " · record " + record_id(1).to_string());
  // The address a client invokes names a resource the window can look up.
  auto resource = window->lookup_action_resource("files.record:" + record_id(1).to_string());
  ASSERT_TRUE(resource);
  EXPECT_EQ(resource->actions.at(0).target(), "files.reveal-record");

  // The payload from the search item is fed straight back in, as a client would do after picking
  // the item.
  auto outcome = reveal(item.action.payload);
  EXPECT_TRUE(std::holds_alternative<vask_actions::ActionCompleted>(outcome));
  render();
  EXPECT_EQ(window->state().current_folder(), root_ / "Reports");
  EXPECT_EQ(selected_name(), "Müller Quarterly.pdf");

  struct Case {
    std::string id;
    std::string answer;
  };
  // Deleting the file after indexing leaves record 3 in the index but absent on disk.
  std::filesystem::remove(root_ / "gone.txt");
  // Three refusals: text that does not parse, a well-formed id missing from the index, and an
  // indexed id whose file is gone.
  const Case refusals[] = {
      {"not-a-uuid", "invalid collaborative record id"},
      {record_id(9).to_string(), "collaborative record is not indexed yet"},
      {record_id(3).to_string(), "collaborative record is no longer available"},
  };
  for (const auto& c : refusals) {
    auto refused = reveal(c.id);
    auto* failed = std::get_if<vask_actions::ActionFailed>(&refused);
    ASSERT_NE(failed, nullptr) << c.id;
    EXPECT_EQ(failed->text, c.answer) << c.id;
  }
}

TEST_F(SearchWindowTest, ARenamedRecordReplacesItsItem) {
  touch("Reports/old-name.txt");
  write_index({{1, "/Reports/old-name.txt"}}, 'a');
  open();
  ASSERT_EQ(titles("old"), std::vector<std::string>{"old-name.txt"});

  // The file is renamed on disk and revision 'b' is published for the same id 1, replacing
  // revision 'a'.
  std::filesystem::rename(root_ / "Reports/old-name.txt", root_ / "Reports/fresh-name.txt");
  write_index({{1, "/Reports/fresh-name.txt"}}, 'b');
  (void)window->perform(command::Refresh{});  // a folder load looks at the index again
  // Render applies the refresh; settle then lets the folder load re-read the index before the next
  // query.
  render();
  settle();
  EXPECT_TRUE(titles("old").empty());
  EXPECT_EQ(titles("fresh"), std::vector<std::string>{"fresh-name.txt"});
  // The record keeps its id and now maps to the new absolute path.
  EXPECT_EQ(inspect(*window).search().records().at(record_id(1)).path,
            root_ / "Reports/fresh-name.txt");
}

TEST_F(SearchWindowTest, PlacesComeAndGoWithTheSidebar) {
  open();
  const auto favourite = root_ / "Reports";
  (void)window->perform(command::AddFavourite{favourite});
  render();
  // Favourite places are searchable only while they are in the sidebar.
  ASSERT_EQ(titles("reports"), std::vector<std::string>{"Reports"});
  (void)window->perform(command::RemoveFavourite{favourite});
  render();
  EXPECT_TRUE(titles("reports").empty());
}

TEST_F(SearchWindowTest, PagingAcrossAChangeAsksForARefresh) {
  std::vector<std::pair<unsigned, std::string>> photos;
  // 25 records with zero-padded names; since the second page holds 5, the first page carries 20
  // items.
  for (unsigned n = 1; n <= 25; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/photo-%02u.jpg", n);
    photos.emplace_back(n, name);
  }
  write_index(photos, 'a');
  open();
  auto first = window->search_page("photo", {});
  ASSERT_TRUE(first && first->next_cursor);
  EXPECT_EQ(first->total, 25u);
  auto second = window->search_page("photo", *first->next_cursor);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->items.size(), 5u);

  // A fresh query opens a new cursor, and adding a favourite then changes the catalog while that
  // query is still open.
  auto again = window->search_page("photo", {});
  ASSERT_TRUE(again && again->next_cursor);
  (void)window->perform(command::AddFavourite{root_ / "Reports"});  // the catalog changes
  render();
  // Because a query is open, the change raises the refresh notice at once.
  EXPECT_EQ(window->state().notice(), kSearchNeedsRefresh);
  // Paging on with the old cursor is refused with the same message instead of mixing results from
  // two catalogs.
  auto stale = window->search_page("photo", *again->next_cursor);
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error(), kSearchNeedsRefresh);
}

TEST_F(SearchWindowTest, AnOlderCursorPagedAfterAChangeAsksForARefreshInTheWindow) {
  std::vector<std::pair<unsigned, std::string>> photos;
  for (unsigned n = 1; n <= 25; ++n)
    photos.emplace_back(n, "/photo-" + std::to_string(n) + ".jpg");
  write_index(photos, 'a');
  open();
  auto first = window->search_page("photo", {});
  ASSERT_TRUE(first && first->next_cursor);
  // The client read to the last page: no query is open any more.
  auto last = window->search_page("photo", *first->next_cursor);
  // 25 items fill exactly two pages, so the second page has no cursor and no query stays open.
  ASSERT_TRUE(last && !last->next_cursor);
  (void)window->perform(command::AddFavourite{root_ / "Reports"});  // the catalog changes
  render();
  // With no open query the change raises no notice.
  EXPECT_NE(window->state().notice(), kSearchNeedsRefresh);
  // Going back to the first query's second page finds the catalog changed under it.
  auto stale = window->search_page("photo", *first->next_cursor);
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error(), kSearchNeedsRefresh);
  // The notice appears only once the stale cursor is actually used.
  EXPECT_EQ(window->state().notice(), kSearchNeedsRefresh);
}

}  // namespace
}  // namespace files::app

namespace files::app {
namespace {

/// The search field, driven with keys as the window receives them.
class SearchFieldTest : public SearchWindowTest {
 protected:
  void SetUp() override {
    SearchWindowTest::SetUp();
    // When the base SetUp skipped, nothing else is set up, so no attributes are written.
    if (IsSkipped()) return;
    touch("Reports/Müller Quarterly.pdf");
    touch("Reports/budget.ods");
    write_index({{1, "/Reports/Müller Quarterly.pdf"}, {2, "/Reports/budget.ods"}}, 'a');
    open();
  }
  /// A key press per character, then the committed text, as the host delivers typing.
  void type_text(const std::string& text) {
    // Each character arrives as a key press followed by a text commit; one render afterwards makes
    // the state reflect the whole input.
    for (char c : text) {
      window->handle_event(vask_ui::KeyPress{Key::Character, std::string(1, c), {}});
      window->handle_event(vask_ui::TextCommit{std::string(1, c)});
    }
    render();
  }
  // The primary modifier with f opens the field.
  void open_field() { key(Key::Character, kPrimary, "f"); }
  const SearchFieldController& field() const { return inspect(*window).search_field(); }
  // Labels of the field's suggestion rows, in order.
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    for (const auto& row : field().field().suggestions())
      out.push_back(row.label);
    return out;
  }
};

TEST_F(SearchFieldTest, TypingAsksTheCatalogOnAWorkerAndEnterReveals) {
  open_field();
  ASSERT_TRUE(field().is_open());
  // The field appears as the last accessibility child: a combo box named by its translated label.
  const auto a11y = window->accessibility();
  ASSERT_FALSE(a11y.children.empty());
  EXPECT_EQ(a11y.children.back().role, vask_ui::AccessRole::ComboBox);
  EXPECT_EQ(a11y.children.back().name, i18n::t("files-search-field"));

  type_text("muller");
  // Keys go to the field, not to the file list's type-ahead or keyboard table.
  EXPECT_EQ(field().field().input().text(), "muller");
  // The list's selection stays empty, so typing reached neither type-ahead nor list shortcuts.
  EXPECT_TRUE(window->state().selection().selected().empty());
  // Nothing is shown until the worker's answer is taken by a background poll.
  EXPECT_TRUE(rows().empty());
  settle();
  ASSERT_EQ(rows(), std::vector<std::string>{"Müller Quarterly.pdf"});
  // The row detail uses the same folder and record format as a search page subtitle.
  EXPECT_EQ(field().field().suggestions()[0].detail,
            (root_ / "Reports").string() + " · record " + record_id(1).to_string());

  key(Key::Enter);  // no row highlighted: the best result
  EXPECT_FALSE(field().is_open());
  EXPECT_EQ(window->state().current_folder(), root_ / "Reports");
  EXPECT_EQ(selected_name(), "Müller Quarterly.pdf");
}

TEST_F(SearchFieldTest, OnlyTheAnswerToTheTextOnShowIsShown) {
  open_field();
  type_text("bu");
  settle();
  ASSERT_EQ(rows(), std::vector<std::string>{"budget.ods"});
  // Typing more while the answer to bu is shown starts a new query for budx.
  type_text("dx");
  // The answer to "bu" is on show; the one to "budx" is not taken yet.
  EXPECT_EQ(field().shown().text, "bu");
  settle();
  EXPECT_EQ(field().shown().text, "budx");
  // budx matches nothing, so the popup closes while the field itself stays open.
  EXPECT_TRUE(rows().empty());
  EXPECT_FALSE(field().field().is_popup_open());
  key(Key::Enter);  // nothing to choose: the field stays
  EXPECT_TRUE(field().is_open());

  // Letters typed while a query runs are asked once it ends; the last text wins.
  key(Key::Character, kPrimary, "a");  // the field's own select-all, not the list's
  // After select-all, typing mul replaces budx instead of extending it.
  type_text("mul");
  settle();
  EXPECT_EQ(field().shown().text, "mul");
  EXPECT_EQ(rows(), std::vector<std::string>{"Müller Quarterly.pdf"});
}

TEST_F(SearchFieldTest, EscapeOrAPressElsewhereCloses) {
  open_field();
  type_text("budget");
  settle();
  ASSERT_EQ(rows(), std::vector<std::string>{"budget.ods"});
  // Escape closes without navigating, so the current folder is still the root.
  key(Key::Escape);
  EXPECT_FALSE(field().is_open());
  EXPECT_EQ(window->state().current_folder(), root_);

  // Opening again keeps the text, selected, so typing replaces it.
  open_field();
  EXPECT_EQ(field().field().input().selected_text(), "budget");
  settle();
  ASSERT_EQ(rows(), std::vector<std::string>{"budget.ods"});
  // Down highlights the first row, so Enter reveals that row instead of the best result.
  key(Key::Down);
  key(Key::Enter);
  EXPECT_EQ(window->state().current_folder(), root_ / "Reports");
  EXPECT_EQ(selected_name(), "budget.ods");

  open_field();
  click(at("budget.ods"));  // the press closes the field and still selects
  EXPECT_FALSE(field().is_open());
  EXPECT_EQ(selected_name(), "budget.ods");
}

}  // namespace
}  // namespace files::app

namespace files::app {
namespace {

TEST_F(SearchFieldTest, RemoteAccountsAreFoundByNameAndProviderAndComeAndGo) {
  remote::RemoteAccount account;
  account.id = "team-cloud";
  account.label = "Team files";
  account.provider = remote::Provider::Nextcloud;
  // Accounts are injected through the inspect hook, and render makes them visible to search.
  inspect(*window).use_remote_accounts({account});
  render();

  // The provider name alone is enough to match, and it also becomes the subtitle.
  auto page = window->search_page("nextcloud", {});
  ASSERT_TRUE(page && page->items.size() == 1);
  EXPECT_EQ(page->items[0].title, "Team files");
  EXPECT_EQ(page->items[0].subtitle, "Nextcloud");
  EXPECT_EQ(page->items[0].action.action, "files.remote-account");

  // Chosen in the field, it shows the account's details, as its address does for a client.
  open_field();
  type_text("team");
  settle();
  ASSERT_EQ(rows(), std::vector<std::string>{"Team files"});
  // Enter on an account opens a sheet titled by the account's label instead of navigating.
  key(Key::Enter);
  ASSERT_TRUE(inspect(*window).sheet().has_value());
  EXPECT_EQ(inspect(*window).sheet()->summary, "Team files");
  key(Key::Escape);

  // An empty list removes the account from the results again.
  inspect(*window).use_remote_accounts({});
  render();
  EXPECT_TRUE(titles("nextcloud").empty());
}

}  // namespace
}  // namespace files::app
