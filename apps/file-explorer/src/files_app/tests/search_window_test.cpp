#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "collab_types/attribute_names.h"
#include "window_fixture.h"

namespace files::app {
namespace {

using collab_types::Uuid;
using nlohmann::json;
namespace names = collab_types::attribute_names;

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
    char pattern[] = "/dev/shm/files-search-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    if (::setxattr(root_.c_str(), "user.probe", "1", 1, 0) != 0)
      GTEST_SKIP() << "no user attributes on /dev/shm here";
    std::filesystem::create_directories(root_ / "Reports");
  }
  void TearDown() override {
    window.reset();
    std::filesystem::remove_all(root_);
  }

  void touch(const std::string& relative) { std::ofstream(root_ / relative) << "x"; }

  /// Publishes the records (id number, path below the root) as one v3 page.
  void write_index(const std::vector<std::pair<unsigned, std::string>>& records, char revision) {
    json page_records = json::array();
    for (const auto& [n, path] : records)
      page_records.push_back(
          {{"record_id", record_id(n).to_string()}, {"path", path}, {"is_dir", false}});
    const std::string rev(64, revision);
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
    ASSERT_EQ(::setxattr(root_.c_str(), name.c_str(), value.data(), value.size(), 0), 0) << name;
  }

  void open() {
    WindowConfig config = local_config(config_dir_.path(), root_);
    config.record_index_roots = {root_};
    open_window(std::move(config));
    settle();
  }
  void settle() {
    window->settle_background();
    render();
  }
  std::vector<std::string> titles(std::string_view query) {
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
    vask_actions::ActionRequest request;
    request.action_id = "files.reveal-record";
    request.kind = vask_actions::OperationKind::Navigate;
    request.payload = json(id_text).dump();
    return window->perform_action(request);
  }
  std::string selected_name() const {
    const auto& state = window->state();
    auto selected = state.selection().selected();
    return selected.size() == 1 ? state.entries()[selected[0]].name : std::string("(none)");
  }

  std::filesystem::path root_;
  files::testing::TempFolder config_dir_;
};

TEST_F(SearchWindowTest, FindsIndexedRecordsAndRevealsThem) {
  touch("Reports/Müller Quarterly.pdf");
  touch("Reports/budget.ods");
  touch("gone.txt");
  write_index({{1, "/Reports/Müller Quarterly.pdf"}, {2, "/Reports/budget.ods"}, {3, "/gone.txt"}},
              'a');
  open();
  ASSERT_EQ(window->search().records().size(), 3u);

  auto page = window->search_page("muller", {});
  ASSERT_TRUE(page && page->items.size() == 1);
  const auto& item = page->items[0];
  EXPECT_EQ(item.title, "Müller Quarterly.pdf");
  EXPECT_EQ(item.action.action, "files.reveal-record");
  EXPECT_EQ(item.action.payload, record_id(1).to_string());
  EXPECT_EQ(item.subtitle, (root_ / "Reports").string() + " · record " + record_id(1).to_string());
  // The address a client invokes names a resource the window can look up.
  auto resource = window->lookup_action_resource("files.record:" + record_id(1).to_string());
  ASSERT_TRUE(resource);
  EXPECT_EQ(resource->actions.at(0).target(), "files.reveal-record");

  auto outcome = reveal(item.action.payload);
  EXPECT_TRUE(std::holds_alternative<vask_actions::ActionCompleted>(outcome));
  render();
  EXPECT_EQ(window->state().current_folder(), root_ / "Reports");
  EXPECT_EQ(selected_name(), "Müller Quarterly.pdf");

  struct Case {
    std::string id;
    std::string answer;
  };
  std::filesystem::remove(root_ / "gone.txt");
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

  std::filesystem::rename(root_ / "Reports/old-name.txt", root_ / "Reports/fresh-name.txt");
  write_index({{1, "/Reports/fresh-name.txt"}}, 'b');
  (void)window->perform(command::Refresh{});  // a folder load looks at the index again
  render();
  settle();
  EXPECT_TRUE(titles("old").empty());
  EXPECT_EQ(titles("fresh"), std::vector<std::string>{"fresh-name.txt"});
  EXPECT_EQ(window->search().records().at(record_id(1)).path, root_ / "Reports/fresh-name.txt");
}

TEST_F(SearchWindowTest, PlacesComeAndGoWithTheSidebar) {
  open();
  const auto favourite = root_ / "Reports";
  (void)window->perform(command::AddFavourite{favourite});
  render();
  ASSERT_EQ(titles("reports"), std::vector<std::string>{"Reports"});
  (void)window->perform(command::RemoveFavourite{favourite});
  render();
  EXPECT_TRUE(titles("reports").empty());
}

TEST_F(SearchWindowTest, PagingAcrossAChangeAsksForARefresh) {
  std::vector<std::pair<unsigned, std::string>> photos;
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

  auto again = window->search_page("photo", {});
  ASSERT_TRUE(again && again->next_cursor);
  (void)window->perform(command::AddFavourite{root_ / "Reports"});  // the catalog changes
  render();
  EXPECT_EQ(window->state().notice(), kSearchNeedsRefresh);
  auto stale = window->search_page("photo", *again->next_cursor);
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error(), kSearchNeedsRefresh);
}

}  // namespace
}  // namespace files::app
