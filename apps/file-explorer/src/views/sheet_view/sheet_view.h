#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vask_ui/canvas.h"
#include "vask_ui/geometry.h"
#include "vask_ui/theme.h"
#include "views/sheet_view/sheet.h"

/// How the window's modal sheet and its status pill look: where their parts lie, how they are
/// drawn and what lies under a point. Which sheet is open, the keyboard focus and the pill's
/// fading belong to their owner.
namespace files::views {

/// At most this many detail lines are drawn; all of them are read to assistive technology.
inline constexpr std::size_t kMaxDrawnDetails = 14;

struct SheetGeometry {
  vask_ui::Rect card;
  std::optional<vask_ui::Rect> confirm;
  /// Where each of the sheet's buttons is, in order; empty for one on a line that is not drawn.
  std::vector<vask_ui::Rect> buttons;
  vask_ui::Rect close_box;
  vask_ui::Rect close_icon;

  /// The card centred in a window of the given size (window units).
  static SheetGeometry compute(const app::Sheet& sheet, vask_ui::Size window);
  /// Where detail line `line` is drawn (its text starts 14 units in, after the bullet).
  vask_ui::Rect line_box(std::size_t line) const;
};

/// What of an open sheet lies under a point.
struct SheetHit {
  enum class Part : std::uint8_t {
    /// One of the sheet's own buttons: `button` is its index, `at` where it is drawn.
    Button,
    Confirm,
    /// Outside the card, or its close box.
    Close,
    /// The card itself, which does nothing.
    Card,
  };
  Part part = Part::Card;
  std::size_t button = 0;
  vask_ui::Rect at;
};
SheetHit sheet_hit(const app::Sheet& sheet, vask_ui::Size window, vask_ui::Point point);

/// The scrim over `root` and the card of `sheet` on it; `pointer` lights the button under it.
void draw_sheet(vask_ui::Canvas& canvas, const vask_ui::Theme& theme, vask_ui::Rect root,
                const app::Sheet& sheet, std::optional<vask_ui::Point> pointer);

/// The status pill in the bottom-right corner of the window, with the buttons a notice carries
/// (an offer's Accept and Decline) inside its right end. It remembers where it was last drawn.
class StatusPill {
 public:
  struct Layout {
    vask_ui::Rect pill;
    std::vector<vask_ui::Rect> buttons;
    /// The width the buttons take from the pill's text.
    float trailing = 0;
  };
  /// How the notice's buttons are drawn: the one under the pointer, the one a press began on and
  /// the one holding the keyboard.
  struct ButtonsLook {
    std::optional<vask_ui::Point> pointer;
    std::optional<std::size_t> pressed;
    std::optional<std::size_t> focused;
  };

  /// The pill for `text` in the bottom-right corner of `root`, with a button for each of
  /// `labels`; as high with buttons as without.
  static Layout layout(const vask_ui::Theme& theme, vask_ui::Rect root, std::string_view text,
                       const std::vector<std::string>& labels);
  /// How far the pill for `text` reaches up from the bottom edge of the window.
  static float room(std::string_view text, const vask_ui::Theme& theme);

  /// Nothing drawn this frame.
  void clear() { placed_.reset(); }
  /// This frame draws the pill at `layout`.
  void place(Layout layout) { placed_ = std::move(layout); }
  /// Draws the placed pill with `text`, faded to `alpha`, and its buttons with `labels`.
  void draw(vask_ui::Canvas& canvas, const vask_ui::Theme& theme, std::string_view text,
            float alpha, const std::vector<std::string>& labels, const ButtonsLook& look) const;

  /// Where the pill was last drawn, if it was.
  std::optional<vask_ui::Rect> drawn() const;
  /// Where its buttons were last drawn.
  const std::vector<vask_ui::Rect>& buttons() const;
  std::optional<std::size_t> button_at(vask_ui::Point point) const;

 private:
  std::optional<Layout> placed_;
};

}  // namespace files::views
