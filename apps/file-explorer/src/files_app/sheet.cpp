/*
 * Maps each kind of sheet action to its label and description text ids, the explorer command it
 * issues and whether it loses data, and works out where a sheet's card and controls sit in a
 * window. Each of the four action functions visits the SheetAction variant with one lambda per
 * alternative, so a new alternative needs a case in every one of them. SheetGeometry::compute
 * sizes the card from the drawn detail lines and whether a button row exists, centres it, then
 * fills g.buttons in the same index order as sheet.buttons. Row buttons split the bottom row, and
 * line buttons sit at the end of their detail line, using the offsets line_box shares with the
 * height sum.
 */
#include "files_app/sheet.h"

#include <algorithm>

#include "sys/overloaded.h"

namespace files::app {

// Each case returns a string literal, so the returned view points at static storage and stays
// valid after the call.
std::string_view action_label_id(const SheetAction& action) {
  return std::visit(
      sys::Overloaded{
          [](const EvictionAction&) { return "files-destructive-eviction-confirm"; },
          [](const PermanentDeleteAction&) { return "files-permanent-delete-confirm"; },
          [](const EmptyTrashAction&) { return "files-empty-trash-confirm"; },
          [](const NearbyAcceptAction&) { return "files-nearby-choose-destination"; },
          [](const NearbyRetryAction&) { return "files-nearby-retry"; },
          [](const ApplySafeMerge&) { return "files-merge-apply-safe"; },
          [](const RemoteDeleteAction&) { return "files-remote-delete-confirm"; },
      },
      action);
}

// Permanent delete and empty trash share one loss description, since both remove items from the
// Trash for good.
std::string_view action_description_id(const SheetAction& action) {
  return std::visit(sys::Overloaded{
                        [](const EvictionAction&) { return "files-destructive-eviction-loss"; },
                        [](const PermanentDeleteAction&) { return "files-permanent-delete-loss"; },
                        [](const EmptyTrashAction&) { return "files-permanent-delete-loss"; },
                        [](const NearbyAcceptAction&) { return "files-nearby-consent-detail"; },
                        [](const NearbyRetryAction&) { return "files-nearby-retry-detail"; },
                        [](const ApplySafeMerge&) { return "files-merge-apply-safe-detail"; },
                        [](const RemoteDeleteAction&) { return "files-remote-delete-loss"; },
                    },
                    action);
}

// The explicit ExplorerCommand return type on every lambda is needed because std::visit requires
// all cases to return one type; each case returns a different command struct. Each case copies the
// data its command needs: paths, a transfer, a conflict with its version, or a remote path; empty
// trash needs none.
command::ExplorerCommand action_command(const SheetAction& action) {
  return std::visit(
      sys::Overloaded{
          [](const EvictionAction& a) -> command::ExplorerCommand {
            return command::ConfirmDestructiveEviction{a.paths};
          },
          [](const PermanentDeleteAction& a) -> command::ExplorerCommand {
            return command::PurgePaths{a.paths};
          },
          [](const EmptyTrashAction&) -> command::ExplorerCommand { return command::EmptyTrash{}; },
          [](const NearbyAcceptAction& a) -> command::ExplorerCommand {
            return command::ChooseNearbyDestination{a.transfer};
          },
          [](const NearbyRetryAction& a) -> command::ExplorerCommand {
            return command::RetryNearbyTransfer{a.transfer};
          },
          [](const ApplySafeMerge& a) -> command::ExplorerCommand {
            // The sheet action chooses only the conflict and the version; the strategy is always
            // Merge here.
            return command::ResolveConflict{a.conflict, collab_types::ConflictStrategy::Merge,
                                            a.version};
          },
          [](const RemoteDeleteAction& a) -> command::ExplorerCommand {
            return command::DeleteRemoteEntry{a.path};
          },
      },
      action);
}

bool action_destructive(const SheetAction& action) {
  // The confirmations ask before something is lost for good; the nearby sheets lose nothing,
  // and a merge keeps both versions in the history.
  return std::visit(sys::Overloaded{
                        [](const EvictionAction&) { return true; },
                        [](const PermanentDeleteAction&) { return true; },
                        [](const EmptyTrashAction&) { return true; },
                        [](const NearbyAcceptAction&) { return false; },
                        [](const NearbyRetryAction&) { return false; },
                        [](const ApplySafeMerge&) { return false; },
                        [](const RemoteDeleteAction&) { return true; },
                    },
                    action);
}

namespace {

// Width of a button placed at the end of a detail line; compute anchors it to the line box's right
// edge.
constexpr float kLineButtonWidth = 96;

// A row is needed for the confirm action or for any button not tied to a detail line; buttons with
// a line are drawn on that line instead.
bool has_button_row(const Sheet& sheet) {
  return sheet.action || std::any_of(sheet.buttons.begin(), sheet.buttons.end(),
                                     [](const SheetButton& b) { return !b.line; });
}

/// The bottom row split evenly between its buttons, the confirm button last.
void lay_out_button_row(const Sheet& sheet, SheetGeometry& g) {
  // A 36-unit band whose bottom is 14 above the card's bottom, inset 24 on each side.
  const vask_ui::Rect row{g.card.x0 + 24, g.card.y1 - 50, g.card.x1 - 24, g.card.y1 - 14};
  // Row buttons plus the confirm button. This runs only when has_button_row holds, so count is at
  // least 1 and the division below never divides by zero.
  const auto count =
      static_cast<float>(std::count_if(sheet.buttons.begin(), sheet.buttons.end(),
                                       [](const SheetButton& b) { return !b.line; }) +
                         (sheet.action ? 1 : 0));
  constexpr float kGap = 12;
  // Example: a 648-wide card gives a 600-wide row; with three buttons each is (600 - 2 * 12) / 3 =
  // 192 wide.
  const float width = (row.width() - kGap * (count - 1)) / count;
  float x = row.x0;
  // Hands out slots from left to right, moving x past each slot and its gap.
  const auto next = [&] {
    vask_ui::Rect r{x, row.y0, x + width, row.y1};
    x += width + kGap;
    return r;
  };
  // Row buttons keep their order from sheet.buttons; slots of line buttons are left for compute to
  // fill.
  for (std::size_t i = 0; i < sheet.buttons.size(); ++i) {
    if (!sheet.buttons[i].line) g.buttons[i] = next();
  }
  // Taken after all row buttons, so the confirm button lands rightmost.
  if (sheet.action) g.confirm = next();
}

}  // namespace

vask_ui::Rect SheetGeometry::line_box(std::size_t line) const {
  const float top = card.y0 + 88 + 27.0f * static_cast<float>(line);
  return {card.x0 + 24, top, card.x1 - 24, top + 27};
}

SheetGeometry SheetGeometry::compute(const Sheet& sheet, vask_ui::Size window) {
  // Without details the content is 143 tall; otherwise 116 plus 27 per drawn line, capped at
  // kMaxDrawnDetails. Example: 3 details give 197, and a button row adds 58 for 255.
  float content =
      sheet.details.empty()
          ? 143.0f
          : 116.0f + 27.0f * static_cast<float>(std::min(sheet.details.size(), kMaxDrawnDetails));
  if (has_button_row(sheet)) content += 58;
  // The window width is held to 320..680 before the 32 margin is taken off, so the card is 288 to
  // 648 wide.
  float width = std::clamp(window.width, 320.0f, 680.0f) - 32;
  // The card fits within the window height less 32, but is never shorter than 180.
  float height = std::max(std::min(content, window.height - 32), 180.0f);
  float left = (window.width - width) / 2;
  float top = (window.height - height) / 2;
  SheetGeometry g;
  g.card = vask_ui::Rect::from_xywh(left, top, width, height);
  // Sized to sheet.buttons so the indexes match; a button that gets no box keeps a default Rect.
  g.buttons.resize(sheet.buttons.size());
  if (has_button_row(sheet)) lay_out_button_row(sheet, g);
  for (std::size_t i = 0; i < sheet.buttons.size(); ++i) {
    const auto& line = sheet.buttons[i].line;
    // A line button whose line is past the details or past the drawn cap gets no box.
    if (!line || *line >= std::min(sheet.details.size(), kMaxDrawnDetails)) continue;
    // At the end of its line, centred on the text.
    const vask_ui::Rect box = g.line_box(*line);
    // 96 wide and 26 tall, from 4 above the line's top to 22 below it, inside the 27-tall line.
    g.buttons[i] = {box.x1 - kLineButtonWidth, box.y0 - 4, box.x1, box.y0 + 22};
  }
  // A 40-square close target, 8 from the card's right edge and 6 below its top; the 28-square icon
  // sits inset 6 inside it.
  g.close_box = {g.card.x1 - 48, g.card.y0 + 6, g.card.x1 - 8, g.card.y0 + 46};
  g.close_icon = {g.card.x1 - 42, g.card.y0 + 12, g.card.x1 - 14, g.card.y0 + 40};
  return g;
}

}  // namespace files::app
