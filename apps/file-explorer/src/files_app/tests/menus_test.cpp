/*
 * Checks the menu builders from `Facts` alone, with no window: context, view, sort, template,
 * nearby device and destination menus. Each menu is turned into rows of label and command text and
 * compared with an expected sequence built from translation ids by `row` and `sep`, with
 * `folder_tail` supplying the folder part shared by the ordinary context menus. The `MenuTest`
 * fixture holds a folder, a file and a zip entry, and `select` sets the selection and focus
 * together, as the builders read both. The last test fills the context menu widget to check that
 * commands survive and that separators are only drawn between entries.
 */
#include "files_app/menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "i18n/i18n.h"
#include "menu_test_support.h"

namespace files::app {
namespace {

using collab_types::OfflinePolicy;
using collab_types::TransferPhase;
using test_support::describe;
using test_support::Row;
using test_support::rows;
using vask_ui::CheckState;

// Matches a separator because `rows` gives both an empty label and an empty command.
Row sep() {
  return {"", ""};
}
Row row(std::string_view id, std::string command) {
  // Labels go through `i18n::t`, so the expectations follow the active locale just as the builders
  // do.
  return {i18n::t(id), std::move(command)};
}

/// The folder part of every ordinary context menu, after the selection block.
std::vector<Row> folder_tail(bool new_file) {
  // The tail opens with a separator and New Folder; callers that already list New Folder skip
  // these two rows.
  std::vector<Row> out{sep(), row("files-menu-new-folder", "NewFolder")};
  // New File is offered only when there are templates; it opens the templates submenu instead of
  // creating a file.
  if (new_file) out.push_back(row("files-menu-new-file", "OpenTemplateMenu"));
  for (Row r : {sep(), row("files-menu-show-hidden", "ToggleHidden"), sep(),
                row("files-menu-sort-name", "SetSortKey(name)"),
                row("files-menu-sort-size", "SetSortKey(size)"),
                row("files-menu-sort-type", "SetSortKey(type)"),
                row("files-menu-sort-date", "SetSortKey(date)"), sep(),
                row("files-menu-open-terminal", "OpenTerminal")})
    out.push_back(r);
  return out;
}

class MenuTest : public ::testing::Test {
 protected:
  Facts facts;
  model::FileEntry photos = test_support::folder_entry("/home/u/Photos");
  model::FileEntry notes = test_support::file_entry("/home/u/notes.txt");
  model::FileEntry bundle = test_support::file_entry("/home/u/bundle.zip");

  // The first selected entry becomes the focused one, and none is focused on an empty selection.
  void select(std::initializer_list<const model::FileEntry*> entries) {
    facts.selected = entries;
    facts.focused = facts.selected.empty() ? nullptr : facts.selected.front();
  }

  // /home/u is the folder the favourite cases compare against.
  void SetUp() override { facts.folder = "/home/u"; }
};

TEST_F(MenuTest, EmptySpaceInAnOrdinaryFolder) {
  // With no templates the menu is exactly the tail without New File.
  EXPECT_EQ(rows(build_context_menu(facts)), folder_tail(false));
  facts.templates = {"/t/Letter.odt"};
  EXPECT_EQ(rows(build_context_menu(facts)), folder_tail(true));
}

TEST_F(MenuTest, OneFolderSelectedOffersAddToFavouritesEvenWhenAlreadyOne) {
  select({&photos});
  facts.favourites = {{"/home/u/Photos", false}};
  // A clipboard size above zero is what brings Paste into the menu.
  facts.clipboard_size = 2;
  std::vector<Row> expected{
      row("files-menu-open", "OpenEntry(/home/u/Photos)"),
      row("files-menu-rename", "BeginRename"),
      sep(),
      row("files-menu-cut", "CutSelection"),
      row("files-menu-copy", "CopySelection"),
      row("files-menu-send-nearby", "SendNearby"),
      row("files-archive-compress", "CompressSelection"),
      sep(),
      row("files-menu-properties", "ShowProperties"),
      row("files-menu-paste", "Paste"),
      sep(),
      row("files-menu-new-folder", "NewFolder"),
      sep(),
      row("files-menu-move-trash", "DeleteSelection"),
      sep(),
      row("files-menu-add-favourite", "AddFavourite(/home/u/Photos)"),
  };
  std::vector<Row> rest = folder_tail(false);
  // `begin() + 2` skips the tail's separator and New Folder, which `expected` already holds after
  // Paste.
  expected.insert(expected.end(), rest.begin() + 2, rest.end());
  EXPECT_EQ(rows(build_context_menu(facts)), expected);
}

TEST_F(MenuTest, TwoFilesSelectedHaveNoSendNearbyNorProperties) {
  select({&notes, &bundle});
  auto menu = rows(build_context_menu(facts));
  // Extract Here is expected here because the selection includes bundle.zip.
  std::vector<Row> head(menu.begin(), menu.begin() + 8);
  EXPECT_EQ(head, (std::vector<Row>{
                      row("files-menu-open", "OpenEntry(/home/u/notes.txt)"),
                      row("files-menu-rename", "BeginRename"),
                      sep(),
                      row("files-menu-cut", "CutSelection"),
                      row("files-menu-copy", "CopySelection"),
                      row("files-archive-extract-here", "ExtractSelectedArchive"),
                      row("files-archive-compress", "CompressSelection"),
                      sep(),
                  }));
  // No Properties, no favourite entry: Move to Trash follows the folder entries directly.
  EXPECT_EQ(menu[8], sep());
  // Index 8 onwards: separator, New Folder, separator, Move to Trash, separator, then the tail's
  // hidden-files row.
  EXPECT_EQ(menu[9], row("files-menu-new-folder", "NewFolder"));
  EXPECT_EQ(menu[10], sep());
  EXPECT_EQ(menu[11], row("files-menu-move-trash", "DeleteSelection"));
  EXPECT_EQ(menu[12], sep());
  EXPECT_EQ(menu[13], row("files-menu-show-hidden", "ToggleHidden"));
}

TEST_F(MenuTest, OpenIsInactiveWithoutAFocusedEntry) {
  select({&notes});
  // The selection stays while focus is cleared, so only Open depends on the focus.
  facts.focused = nullptr;
  auto menu = build_context_menu(facts);
  EXPECT_EQ(menu[0].label, i18n::t("files-menu-open"));
  // The label stays but the command is empty, which draws the entry inactive.
  EXPECT_FALSE(menu[0].command.has_value());
}

TEST_F(MenuTest, InsideAZipOnlyOpenAndExtract) {
  facts.folder = "/home/u/trip.zip/Photos";
  facts.archive = "/home/u/trip.zip";
  EXPECT_EQ(rows(build_context_menu(facts)),
            (std::vector<Row>{row("files-archive-extract", "ExtractArchive(/home/u/trip.zip)")}));
  model::FileEntry member = test_support::file_entry("/home/u/trip.zip/Photos/a.jpg");
  select({&member});
  EXPECT_EQ(
      rows(build_context_menu(facts)),
      (std::vector<Row>{row("files-menu-open", "OpenEntry(/home/u/trip.zip/Photos/a.jpg)"), sep(),
                        row("files-archive-extract", "ExtractArchive(/home/u/trip.zip)")}));
  // The view menu: the compact toolbar's controls (when compact), then Extract, and no more.
  EXPECT_EQ(rows(build_view_menu(facts)),
            (std::vector<Row>{row("files-archive-extract", "ExtractArchive(/home/u/trip.zip)")}));
  // Compact mode puts the list, grid and sort controls ahead of Extract.
  facts.toolbar_compact = true;
  EXPECT_EQ(rows(build_view_menu(facts)),
            (std::vector<Row>{row("files-view-list", "SetViewMode(list)"),
                              row("files-view-grid", "SetViewMode(grid)"), sep(),
                              row("files-sort-by", "OpenSortMenu"), sep(),
                              row("files-archive-extract", "ExtractArchive(/home/u/trip.zip)")}));
}

TEST_F(MenuTest, TrashMenus) {
  facts.in_trash = true;
  EXPECT_EQ(rows(build_context_menu(facts)),
            (std::vector<Row>{sep(), row("files-menu-empty-trash", "ConfirmEmptyTrash")}));
  select({&notes});
  EXPECT_EQ(rows(build_context_menu(facts)),
            (std::vector<Row>{row("files-menu-open", "OpenEntry(/home/u/notes.txt)"), sep(),
                              row("files-menu-restore", "RestoreSelection"),
                              row("files-menu-delete-permanently", "DeleteSelection"), sep(),
                              row("files-menu-empty-trash", "ConfirmEmptyTrash")}));
}

TEST_F(MenuTest, FavouriteRemovalForTheFolderOnView) {
  struct Case {
    FavouriteFact favourite;
    bool removable;
  };
  const Case cases[] = {
      {{"/home/u/", false}, true},  // the same folder, written with a trailing slash
      {{"/home/u", true}, false},   // the Home favourite is not removed from here
      {{"/home/u/Photos", false}, false},
  };
  for (const Case& c : cases) {
    facts.favourites = {c.favourite};
    auto menu = rows(build_context_menu(facts));
    Row remove = row("files-menu-remove-favourite", "RemoveFavourite(/home/u)");
    // Removal appears at most once, and only in the first case.
    EXPECT_EQ(std::count(menu.begin(), menu.end(), remove), c.removable ? 1 : 0)
        << c.favourite.path;
    if (c.removable) {
      auto at = std::find(menu.begin(), menu.end(), remove);
      // The remove entry always follows a separator.
      EXPECT_EQ(*(at - 1), sep());
    }
  }
  // A single selected folder offers adding it instead.
  facts.favourites = {{"/home/u", false}};
  // With a single folder selected, the remove entry for the folder on view goes away.
  select({&photos});
  auto menu = rows(build_context_menu(facts));
  EXPECT_EQ(std::count(menu.begin(), menu.end(),
                       row("files-menu-remove-favourite", "RemoveFavourite(/home/u)")),
            0);
}

TEST_F(MenuTest, HiddenFilesLabelFollowsTheSetting) {
  facts.show_hidden = true;
  auto menu = rows(build_context_menu(facts));
  // Index 3 is the hidden-files row (separator, New Folder, separator, then this row); while
  // hidden files are shown, the context menu changes its label to Hide.
  EXPECT_EQ(menu[3], row("files-menu-hide-hidden", "ToggleHidden"));
  auto view = build_view_menu(facts);
  // The view menu keeps the Show label and shows the setting with a tick instead.
  auto hidden = std::find_if(view.begin(), view.end(), [](const MenuEntry& e) {
    return e.label == i18n::t("files-menu-show-hidden");
  });
  ASSERT_NE(hidden, view.end());
  EXPECT_EQ(hidden->check, CheckState::Ticked);
}

TEST_F(MenuTest, AvailabilityRows) {
  using test_support::with_availability;
  auto automatic =
      with_availability(test_support::file_entry("/w/a.txt"), OfflinePolicy::Automatic);
  auto pinned = with_availability(test_support::file_entry("/w/p.txt"), OfflinePolicy::Pinned);
  auto inherited =
      with_availability(test_support::file_entry("/w/i.txt"), OfflinePolicy::Pinned, true);
  auto online_only =
      with_availability(test_support::file_entry("/w/o.txt"), OfflinePolicy::Automatic, false,
                        collab_types::ResidencyNotResident{});
  auto busy =
      with_availability(test_support::file_entry("/w/b.txt"), OfflinePolicy::Automatic, false,
                        collab_types::ResidencyPartial{3}, TransferPhase::Downloading);
  auto plain = test_support::file_entry("/w/plain.txt");
  struct Case {
    const char* what;
    std::vector<const model::FileEntry*> selection;
    std::vector<Row> rows;
  };
  const Row keep = row("files-keep-offline", "KeepOffline");
  const Row automatic_row = row("files-use-automatic-storage", "UseAutomaticStorage");
  // An empty command makes this an inactive note rather than an action.
  const Row by_parent = row("files-pinned-by-parent", "");
  const Row free = row("files-free-local-space", "FreeLocalSpace");
  const Row retry = row("files-retry-download", "RetryDownload");
  // Each case lists exactly the availability rows expected for its selection, e.g. a pinned and an
  // automatic file together offer Keep Offline, Use Automatic Storage and Free Local Space.
  const Case cases[] = {
      {"mixed pinned and automatic", {&pinned, &automatic}, {keep, automatic_row, free}},
      {"pinned by parent only", {&inherited}, {by_parent}},
      {"a direct pin wins over one by parent", {&inherited, &pinned}, {automatic_row}},
      {"online only", {&online_only}, {keep, retry}},
      {"downloading", {&busy}, {keep}},
      {"no projection", {&plain}, {}},
  };
  for (const Case& c : cases) {
    facts.selected = c.selection;
    facts.focused = c.selection.front();
    auto menu = rows(build_context_menu(facts));
    // The availability rows sit between the separator after Compress and Properties (or the
    // folder part for several items).
    auto start =
        std::find(menu.begin(), menu.end(), row("files-archive-compress", "CompressSelection")) + 2;
    // The block ends at Properties for one item, or at the separator before the folder part for
    // several.
    auto end = std::find_if(start, menu.end(), [](const Row& r) {
      return r == row("files-menu-properties", "ShowProperties") || r == sep();
    });
    EXPECT_EQ(std::vector<Row>(start, end), c.rows) << c.what;
  }
}

TEST_F(MenuTest, SingleCollaborativeEntryOffersItsAvailabilitySheet) {
  auto automatic = test_support::with_availability(test_support::file_entry("/w/a.txt"),
                                                   OfflinePolicy::Automatic);
  select({&automatic});
  auto menu = rows(build_context_menu(facts));
  auto properties =
      std::find(menu.begin(), menu.end(), row("files-menu-properties", "ShowProperties"));
  ASSERT_NE(properties, menu.end());
  // The availability sheet entry comes right after Properties.
  EXPECT_EQ(*(properties + 1), row("files-availability-title-short", "ShowAvailability"));
}

TEST_F(MenuTest, ViewMenuAtFullWidthStartsWithNewFolder) {
  facts.templates = {"/t/Letter.odt"};
  EXPECT_EQ(rows(build_view_menu(facts)),
            (std::vector<Row>{row("files-menu-new-folder", "NewFolder"),
                              row("files-menu-new-file", "OpenTemplateMenu"), sep(),
                              row("files-menu-show-hidden", "ToggleHidden"), sep(),
                              row("files-menu-open-terminal", "OpenTerminal"), sep(),
                              row("files-shortcuts-title", "ShowShortcuts")}));
}

TEST_F(MenuTest, ViewMenuUndoRowOnlyWithAnUndoRecord) {
  const Row undo = row("files-undo-move-trash", "UndoTrash");
  auto without = rows(build_view_menu(facts));
  EXPECT_EQ(std::count(without.begin(), without.end(), undo), 0);
  facts.trash_undo_available = true;
  auto with = rows(build_view_menu(facts));
  // Without templates, New Folder is entry 0, so the undo row sits after the first separator.
  EXPECT_EQ(with[1], sep());
  EXPECT_EQ(with[2], undo);
}

TEST_F(MenuTest, CompactViewMenuRepeatsTheHiddenToolbarControls) {
  facts.toolbar_compact = true;
  facts.forward_available = true;
  facts.view_mode = model::ViewMode::Grid;
  facts.in_trash = true;
  auto menu = build_view_menu(facts);
  // Forward leads because the compact toolbar hides it and `forward_available` is set; Empty Trash
  // appears because `in_trash` is set.
  EXPECT_EQ(rows(menu), (std::vector<Row>{
                            row("files-forward", "GoForward"),
                            sep(),
                            row("files-view-list", "SetViewMode(list)"),
                            row("files-view-grid", "SetViewMode(grid)"),
                            sep(),
                            row("files-sort-by", "OpenSortMenu"),
                            sep(),
                            row("files-menu-new-folder", "NewFolder"),
                            sep(),
                            row("files-menu-show-hidden", "ToggleHidden"),
                            sep(),
                            row("files-menu-empty-trash", "ConfirmEmptyTrash"),
                            sep(),
                            row("files-menu-open-terminal", "OpenTerminal"),
                            sep(),
                            row("files-shortcuts-title", "ShowShortcuts"),
                        }));
  // A plain command has no check state; the list and grid rows are ticked to match the Grid view
  // mode.
  EXPECT_EQ(menu[0].check, CheckState::None);
  EXPECT_EQ(menu[2].check, CheckState::Unticked);
  EXPECT_EQ(menu[3].check, CheckState::Ticked);
  EXPECT_EQ(menu[9].check, CheckState::Unticked);  // hidden files are not shown
}

TEST(SortMenu, TicksTheKeyAndTheDirection) {
  using model::SortKey;
  using model::SortOrder;
  // The key and the direction are ticked separately.
  auto menu = build_sort_menu(SortKey::Modified, SortOrder::Descending);
  EXPECT_EQ(
      rows(menu),
      (std::vector<Row>{
          row("files-sort-name", "SetSortKey(name)"), row("files-sort-size", "SetSortKey(size)"),
          row("files-sort-type", "SetSortKey(type)"), row("files-sort-date", "SetSortKey(date)"),
          sep(), row("files-sort-ascending", "SetSortDirection(ascending)"),
          row("files-sort-descending", "SetSortDirection(descending)")}));
  std::vector<CheckState> checks;
  for (const auto& e : menu)
    checks.push_back(e.check);
  using enum CheckState;
  // The tick for Modified sits at index 3 (the "date" row), Descending at 6, and the separator at
  // 4 has no check state.
  EXPECT_EQ(checks, (std::vector<CheckState>{Unticked, Unticked, Unticked, Ticked, None, Unticked,
                                             Ticked}));
  auto by_type = build_sort_menu(SortKey::Type, SortOrder::Ascending);
  // Type is index 2 and Ascending index 5.
  EXPECT_EQ(by_type[2].check, Ticked);
  EXPECT_EQ(by_type[5].check, Ticked);
  EXPECT_EQ(by_type[6].check, Unticked);
}

TEST(TemplateMenu, OneEntryPerTemplateInListOrder) {
  // Labels drop only the last extension, so "notes.tar.gz" becomes "notes.tar" and "README" stays
  // as it is; the order follows the list given.
  auto menu = build_template_menu({"/t/Letter.odt", "/t/notes.tar.gz", "/t/README"});
  EXPECT_EQ(rows(menu), (std::vector<Row>{
                            {i18n::t_args("files-new-from-template", {{"name", "Letter"}}),
                             "NewFromTemplate(/t/Letter.odt)"},
                            {i18n::t_args("files-new-from-template", {{"name", "notes.tar"}}),
                             "NewFromTemplate(/t/notes.tar.gz)"},
                            {i18n::t_args("files-new-from-template", {{"name", "README"}}),
                             "NewFromTemplate(/t/README)"},
                        }));
  // No templates give an empty menu.
  EXPECT_TRUE(build_template_menu({}).empty());
}

TEST(NearbyMenus, TheChooserSendsTheEntryToEachDevice) {
  collab_types::Uuid phone, tablet;
  phone.bytes.fill(1);
  tablet.bytes.fill(2);
  // Both rows carry the same path command; only the device inside it tells them apart, hence the
  // check on `menu[1]`.
  const Menu menu = build_device_menu(
      {{phone, "Ada's phone", true}, {tablet, "Ada's tablet", true}}, "/w/report.pdf");
  EXPECT_EQ(rows(menu),
            (std::vector<Row>{{"Send to Ada's phone", "SendNearbyTo(/w/report.pdf)"},
                              {"Send to Ada's tablet", "SendNearbyTo(/w/report.pdf)"}}));
  EXPECT_EQ(std::get<command::SendNearbyTo>(*menu[1].command).device, tablet);
}

TEST(NearbyMenus, AnOfferIsSavedIntoADestinationOnceOrForTheSessionOrDeclined) {
  runtime_collab::NearbyTransferStatus offer;
  offer.transfer_id.bytes.fill(0xa1);
  offer.approved_destinations = {{{}, "Workspace", "/w"}, {{}, "Documents", "/w/Documents"}};
  // Each destination gives two rows, one to save once and one to keep using it for the session,
  // followed by a separator and Decline.
  const Menu menu = build_destination_menu(offer);
  EXPECT_EQ(rows(menu),
            (std::vector<Row>{
                {"Save to Workspace", "AcceptNearbyTransfer"},
                {"Save to Workspace and use it for this session", "AcceptNearbyTransfer"},
                {"Save to Documents", "AcceptNearbyTransfer"},
                {"Save to Documents and use it for this session", "AcceptNearbyTransfer"},
                sep(),
                {"Decline", "DeclineNearbyTransfer"},
            }));
  // Row 3 is the second Documents row, so it must carry `remember` and that destination's path.
  const auto& kept = std::get<command::AcceptNearbyTransfer>(*menu[3].command);
  EXPECT_EQ(kept.transfer, offer.transfer_id);
  EXPECT_EQ(kept.destination, "/w/Documents");
  EXPECT_TRUE(kept.remember);
  EXPECT_FALSE(std::get<command::AcceptNearbyTransfer>(*menu[2].command).remember);
  EXPECT_EQ(std::get<command::DeclineNearbyTransfer>(*menu[5].command).transfer, offer.transfer_id);
}

TEST(MenuWidget, FilledEntriesKeepTheirCommands) {
  vask_ui::ContextMenu<command::ExplorerCommand> widget;
  Menu menu = build_sort_menu(model::SortKey::Name, model::SortOrder::Ascending);
  // Filling copies labels, checks and commands into the widget entry by entry.
  fill_context_menu(widget, menu);
  ASSERT_EQ(widget.size(), menu.size());
  // Index 4 is the separator between the keys and the directions.
  EXPECT_TRUE(widget.entry(4).is_separator());
  EXPECT_EQ(widget.entry(0).check, CheckState::Ticked);
  ASSERT_TRUE(widget.command(6).has_value());
  EXPECT_EQ(describe(*widget.command(6)), "SetSortDirection(descending)");
  // Separators are drawn only between entries.
  Facts trash;
  trash.in_trash = true;
  // The trash menu is built as a separator then Empty Trash; only Empty Trash is drawn, so a
  // leading separator is dropped.
  fill_context_menu(widget, build_context_menu(trash));
  ASSERT_EQ(widget.size(), 1u);
  EXPECT_EQ(widget.entry(0).label, i18n::t("files-menu-empty-trash"));
  Facts folder;
  model::FileEntry a = test_support::file_entry("/a"), b = test_support::file_entry("/b");
  folder.selected = {&a, &b};
  Menu built = build_context_menu(folder);
  fill_context_menu(widget, built);
  std::size_t drawn_separators = 0;
  for (std::size_t i = 0; i < widget.size(); ++i) {
    if (!widget.entry(i).is_separator()) continue;
    ++drawn_separators;
    // No drawn separator is first or last, and none follows another separator.
    ASSERT_GT(i, 0u);
    ASSERT_LT(i + 1, widget.size());
    EXPECT_FALSE(widget.entry(i - 1).is_separator());
  }
  // Fewer separators are drawn than were built, so at least one was dropped.
  EXPECT_LT(drawn_separators,
            static_cast<std::size_t>(std::count_if(
                built.begin(), built.end(), [](const MenuEntry& e) { return e.is_separator(); })));
  // Refilling replaces everything.
  fill_context_menu(widget, build_favourite_menu("/f"));
  // Filling again replaces every earlier entry instead of appending.
  ASSERT_EQ(widget.size(), 1u);
  EXPECT_EQ(describe(*widget.command(0)), "RemoveFavourite(/f)");
}

}  // namespace
}  // namespace files::app
