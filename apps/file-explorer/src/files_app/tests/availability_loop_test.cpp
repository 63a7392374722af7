// The availability loop end to end: a real window on a mounted workspace, the window's menus
// and commands writing real control attributes, and the workspace simulator carrying them out
// (or refusing them inside the write) and republishing the states the window then lists.

#include <sys/xattr.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "files_app/file_explorer_widget.h"
#include "files_app/window_test_api.h"
#include "i18n/i18n.h"
#include "menu_test_support.h"
#include "sys/system_error.h"
#include "vask_ui/launch.h"
#include "vask_ui/regions.h"
#include "window_fixture.h"
#include "workspace_window_fixture.h"

namespace files::app {
namespace {

using collab_types::OfflinePolicy;
using test_support::ScratchFolder;
using R = workspace_sim::AvailabilitySetup::Residency;

// Builds the expected text of a counted message the way the window does, passing the number
// through i18n::count as the "count" argument; counted("files-keeping-offline", 1) is the notice
// for one pinned item.
std::string counted(std::string_view id, std::uint64_t n) {
  return i18n::t_args(id, {{"count", i18n::count(n)}});
}

// Drives a real window over the mounted workspace in ws. Items are created and given an
// availability state in the simulator, then selected, clicked, keyed and picked from menus, and
// results are read both from the window's listing and from what the workspace publishes.
class AvailabilityLoop : public WorkspaceWindowTest {
 protected:
  // Creates a file whose content is its name, or a folder when folder is true, and only then gives
  // the simulator its availability setup; a failing step is recorded against the name, and the
  // path is still returned so the test goes on.
  std::filesystem::path item(const std::string& name, const workspace_sim::AvailabilitySetup& setup,
                             bool folder = false) {
    auto path = ws->path(name);
    if (folder) {
      std::filesystem::create_directories(path);
    } else {
      EXPECT_TRUE(workspace_sim::write_through(path, "content of " + name));
    }
    EXPECT_TRUE(ws->workspace().set_availability(name, setup)) << name;
    return path;
  }

  void open(const std::filesystem::path& folder) {
    WindowConfig config = local_config(config_dir.path(), folder);
    // A path counts as inside the workspace when its string starts with the root's string; the
    // root is copied into the lambda, so the lambda does not refer back to ws.
    config.in_workspace = [root = ws->root()](const std::filesystem::path& p) {
      return p.string().starts_with(root.string());
    };
    config.workspace_roots = {ws->root()};
    open_window(std::move(config));
  }
  /// What the workspace publishes for an item now, read past the window's listing.
  collab_types::AvailabilityProjection published(const std::string& name) const {
    // Reads the attribute through the item's path in the mount, not through the window's entries,
    // so a test can tell what the workspace says from what the window last listed; a failed read
    // is flagged and yields a default projection.
    auto a = model::read_availability(ws->path(name));
    EXPECT_TRUE(a) << name;
    return a.value_or(collab_types::AvailabilityProjection{});
  }
  // Searches the current listing by name; a missing name is flagged and answers 0, so callers keep
  // running against the first row.
  std::size_t index_of(const std::string& name) const {
    const auto& entries = window->state().entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].name == name) return i;
    }
    ADD_FAILURE() << name << " is not listed";
    return 0;
  }
  const model::FileEntry& entry(const std::string& name) const {
    return window->state().entries().at(index_of(name));
  }
  // Replaces the selection with the named rows and makes the first name primary, so names must not
  // be empty.
  void select(std::initializer_list<std::string> names) {
    auto& selection = window->state().selection();
    selection.clear();
    for (const auto& name : names)
      selection.add(index_of(name));
    selection.set_primary(index_of(*names.begin()));
  }
  // Names come in the order selection().selected() yields, which is the order the tests' expected
  // vectors use.
  std::vector<std::string> selected_names() const {
    std::vector<std::string> out;
    for (std::size_t i : window->state().selection().selected())
      out.push_back(window->state().entries().at(i).name);
    return out;
  }
  // The pointer moves to the point before the press and release, so the window sees it there
  // first; the render afterwards lets menus and regions reflect the click before the next lookup.
  void press(vask_ui::Point p, vask_ui::PointerButton button) {
    window->handle_event(vask_ui::PointerMove{p, {}});
    window->handle_event(vask_ui::PointerPress{p, button, {}});
    window->handle_event(vask_ui::PointerRelease{p, button, {}});
    render();
  }
  void key(vask_ui::Key k) {
    window->handle_event(vask_ui::KeyPress{k, {}, {}});
    render();
  }
  // Row rectangles come from the regions recorded by the last render, so the window must be
  // rendered after the listing changes; a missing row is flagged and answers the origin point.
  vask_ui::Point row_of(const std::string& name) const {
    auto rect = vask_ui::regions::current().find(vask_ui::regions::file_row_id(name));
    EXPECT_TRUE(rect) << name;
    return rect ? rect->center() : vask_ui::Point{};
  }
  /// The labels of the open menu, separators as "---".
  std::vector<std::string> menu_labels() const {
    std::vector<std::string> out;
    const auto& menu = inspect(*window).menu();
    for (std::size_t i = 0; i < menu.size(); ++i)
      out.push_back(menu.entry(i).is_separator() ? "---" : menu.entry(i).label);
    return out;
  }
  /// Clicks the open menu's entry with this label.
  void choose(std::string_view id) {
    // Compares each entry's label with the translated id, clicks the centre of the first match and
    // stops; ASSERT and FAIL here return only from this helper.
    const auto& menu = inspect(*window).menu();
    ASSERT_TRUE(menu.is_open());
    for (std::size_t i = 0; i < menu.size(); ++i) {
      if (menu.entry(i).label == i18n::t(id)) {
        press(menu.item_rect(i).center(), vask_ui::PointerButton::Primary);
        return;
      }
    }
    FAIL() << id << " is not in the menu";
  }
};

// Sets up three files. a is resident with no durable replica, b has two replicas and c is partial
// with one. b is deleted behind the window after listing, so the three evict writes give a refusal
// (a), a real ENOENT (b) and a success (c).
TEST_F(AvailabilityLoop, FreeLocalSpaceWithARefusalAndAFailureThenTheConfirmation) {
  item("a-unverified.bin", {.residency = R::Resident});
  auto gone = item("b-gone.bin", {.residency = R::Resident, .durable_replicas = 2});
  item("c-backed-up.bin", {.residency = R::Partial, .durable_replicas = 1});
  open(ws->root());
  select({"a-unverified.bin", "b-gone.bin", "c-backed-up.bin"});
  // The second file disappears after it was listed: its write fails for real.
  std::filesystem::remove(gone);

  // The command counts as a change although one write failed and another was refused.
  EXPECT_TRUE(window->perform(command::FreeLocalSpace{}).changed);

  // Only b's failure is named, as its path, a colon and the system text of ENOENT.
  EXPECT_EQ(window->state().notice(),
            i18n::t_args("files-free-local-space-failed",
                         {{"errors", gone.string() + ": " + sys::system_error_text(ENOENT)}}));
  ASSERT_TRUE(inspect(*window).sheet());
  EXPECT_EQ(inspect(*window).sheet()->summary, counted("files-destructive-eviction-summary", 1));
  // The filesystem refused the unverified file with EBUSY inside the write and freed the
  // backed-up one; the silent re-list shows it and keeps the selection by path.
  EXPECT_TRUE(std::holds_alternative<collab_types::ResidencyNotResident>(
      entry("c-backed-up.bin").availability->residency));
  EXPECT_TRUE(std::holds_alternative<collab_types::ResidencyResident>(
      entry("a-unverified.bin").availability->residency));
  // b has vanished from the re-list, so two of the three selected names stay selected.
  EXPECT_EQ(selected_names(), (std::vector<std::string>{"a-unverified.bin", "c-backed-up.bin"}));

  // Enter confirms the sheet: the destructive request frees the refused file.
  render();
  key(vask_ui::Key::Enter);
  EXPECT_FALSE(inspect(*window).sheet());
  // The confirmation writes only the refused path, hence a count of 1.
  EXPECT_EQ(window->state().notice(), counted("files-destructive-eviction-started", 1));
  EXPECT_TRUE(std::holds_alternative<collab_types::ResidencyNotResident>(
      entry("a-unverified.bin").availability->residency));
  // Checked in what the workspace publishes as well, so the change is known to have reached the
  // workspace and not only the listing.
  EXPECT_TRUE(std::holds_alternative<collab_types::ResidencyNotResident>(
      published("a-unverified.bin").residency));
  EXPECT_TRUE(ws->workspace().content_reads().empty()) << "freeing space reads no content";
}

// The folder is resident and its only child is online-only. Pinning the folder through its context
// menu also fetches the child, which then reports its policy as inherited and refuses a direct
// unpin.
TEST_F(AvailabilityLoop, KeepOfflineFromTheContextMenuPinsAFolderAndItsContents) {
  auto folder = item("Sketches", {.residency = R::Resident}, true);
  item("Sketches/first.png", {.residency = R::NotResident});
  open(ws->root());

  // A secondary click on the row selects it alone and opens the context menu.
  press(row_of("Sketches"), vask_ui::PointerButton::Secondary);
  ASSERT_TRUE(inspect(*window).menu().is_open());
  EXPECT_EQ(selected_names(), (std::vector<std::string>{"Sketches"}));
  auto labels = menu_labels();
  EXPECT_EQ(std::count(labels.begin(), labels.end(), i18n::t("files-keep-offline")), 1);
  EXPECT_EQ(std::count(labels.begin(), labels.end(), i18n::t("files-free-local-space")), 0)
      << "a folder's local space is not freed as a whole";
  choose("files-keep-offline");

  EXPECT_FALSE(inspect(*window).menu().is_open());
  EXPECT_EQ(window->state().notice(), counted("files-keeping-offline", 1));
  EXPECT_EQ(entry("Sketches").availability->policy, OfflinePolicy::Pinned);

  // Inside, the file is kept offline by its parent (and was fetched for it): nothing to undo
  // on the file itself.
  window->navigate(folder);
  // The render after navigating lays out the new listing before rows are selected and keys sent.
  render();
  select({"first.png"});
  EXPECT_TRUE(std::holds_alternative<collab_types::ResidencyResident>(
      entry("first.png").availability->residency));
  // The Menu key opens the context menu for the current selection.
  key(vask_ui::Key::Menu);
  ASSERT_TRUE(inspect(*window).menu().is_open());
  labels = menu_labels();
  EXPECT_EQ(std::count(labels.begin(), labels.end(), i18n::t("files-pinned-by-parent")), 1);
  EXPECT_EQ(std::count(labels.begin(), labels.end(), i18n::t("files-use-automatic-storage")), 0);
  key(vask_ui::Key::Escape);
  EXPECT_FALSE(inspect(*window).menu().is_open());
  (void)window->perform(command::UseAutomaticStorage{});
  EXPECT_EQ(window->state().notice(), i18n::t("files-no-direct-pin"));
  EXPECT_TRUE(entry("first.png").availability->policy_inherited);
  EXPECT_TRUE(published("Sketches/first.png").policy_inherited) << "nothing was written";
}

// video.mp4 is online-only with a recorded error. A selection holding only the resident file finds
// nothing to retry, and adding the video counts just that one file.
TEST_F(AvailabilityLoop, RetryDownloadBringsAnOnlineOnlyFileHome) {
  item("video.mp4", {.residency = R::NotResident, .last_error = "timed out"});
  item("resident.txt", {.residency = R::Resident});
  open(ws->root());
  select({"resident.txt"});
  (void)window->perform(command::RetryDownload{});
  EXPECT_EQ(window->state().notice(), i18n::t("files-no-retryable-transfer"));

  select({"video.mp4", "resident.txt"});
  (void)window->perform(command::RetryDownload{});
  EXPECT_EQ(window->state().notice(), counted("files-retrying-transfers", 1));
  const auto& video = entry("video.mp4");
  // After the retry the simulator has fetched the file and cleared last_error, and the re-list
  // shows both.
  EXPECT_TRUE(
      std::holds_alternative<collab_types::ResidencyResident>(video.availability->residency));
  EXPECT_FALSE(video.availability->transfer.last_error);
}

TEST_F(AvailabilityLoop, ARefusedControlWriteIsReportedWithTheSystemText) {
  // Replaces the fixture's mount with one started under the "refuse-eacces" scenario, so control
  // writes fail with EACCES inside the write.
  ws = std::make_unique<workspace_sim::TestMount>(workspace_sim::Options{},
                                                  std::vector<std::string>{"refuse-eacces"});
  ASSERT_TRUE(ws->ok()) << ws->error();
  auto path = item("doc.txt", {.residency = R::Resident});
  open(ws->root());
  select({"doc.txt"});
  (void)window->perform(command::KeepOffline{});
  EXPECT_EQ(window->state().notice(),
            i18n::t_args("files-offline-policy-failed",
                         {{"errors", path.string() + ": " + sys::system_error_text(EACCES)}}));
  // The refused write leaves the policy as it was.
  EXPECT_EQ(entry("doc.txt").availability->policy, OfflinePolicy::Automatic);
}

// Runs XattrControlWriter in a plain scratch folder with no mount. The value is stored byte for
// byte, a symlink is written as itself and fails with EPERM, and a missing path fails with ENOENT.
TEST(XattrControlWriter, WritesTheExactBytesAndNeverFollowsALink) {
  ScratchFolder scratch;
  auto file = scratch.path() / "item";
  std::ofstream(file) << "x";
  auto link = scratch.path() / "link";
  std::filesystem::create_symlink(file, link);
  XattrControlWriter writer;

  ASSERT_TRUE(writer.write(file, "user.vask.availability-control", "evict-destructive"));
  char buffer[64];
  ssize_t size = ::lgetxattr(file.c_str(), "user.vask.availability-control", buffer, sizeof buffer);
  // 17 is exactly the length of evict-destructive.
  ASSERT_EQ(size, 17);  // no terminator
  EXPECT_EQ(std::string(buffer, 17), "evict-destructive");

  // The link itself cannot carry user attributes; its target must stay untouched.
  auto through_link = writer.write(link, "user.vask.pin", "pinned");
  ASSERT_FALSE(through_link);
  EXPECT_EQ(through_link.error().code, EPERM);
  EXPECT_EQ(through_link.error().text, sys::system_error_text(EPERM));
  // A negative result means the link's target got no pin attribute.
  EXPECT_LT(::lgetxattr(file.c_str(), "user.vask.pin", buffer, sizeof buffer), 0);

  auto missing = writer.write(scratch.path() / "missing", "user.vask.pin", "pinned");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, ENOENT);
}

}  // namespace
}  // namespace files::app
