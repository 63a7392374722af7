/*
 * Works out where a modal sheet's card, detail lines, buttons and close box lie, then draws the
 * sheet and hit-tests points against that same geometry; it also lays out and draws the status
 * pill with its notice buttons. SheetGeometry::compute runs afresh in both draw_sheet and
 * sheet_hit, so a click is judged against exactly the rectangles drawn for the same sheet and
 * window size. A bottom row of buttons exists only when there is a confirm action or a button
 * without a line, while line buttons sit at the right end of their detail line. StatusPill keeps
 * the last Layout given to place, and draw, drawn, buttons and button_at all read it until clear.
 */
#include "views/sheet_view/sheet_view.h"

#include <algorithm>

#include "i18n/i18n.h"
#include "vask_ui/icons.h"
#include "vask_ui/status_bubble.h"
#include "vask_ui/text.h"
#include "vask_ui/widgets/button.h"

namespace files::views {

using vask_ui::Rect;

namespace {

// Both the width of a button at the end of a detail line and how far it reaches in from that
// line's right edge.
constexpr float kLineButtonWidth = 96;

// compute uses this both to add the row's 58 units of height and to decide whether to lay the row
// out at all.
bool has_button_row(const app::Sheet& sheet) {
  return sheet.action || std::any_of(sheet.buttons.begin(), sheet.buttons.end(),
                                     [](const app::SheetButton& b) { return !b.line; });
}

/// The bottom row split evenly between its buttons, the confirm button last.
void lay_out_button_row(const app::Sheet& sheet, SheetGeometry& g) {
  // The row is 36 units high, 14 above the card's bottom and inset 24 at each side, so a 648-wide
  // card gives a 600-wide row.
  const vask_ui::Rect row{g.card.x0 + 24, g.card.y1 - 50, g.card.x1 - 24, g.card.y1 - 14};
  const auto count =
      static_cast<float>(std::count_if(sheet.buttons.begin(), sheet.buttons.end(),
                                       [](const app::SheetButton& b) { return !b.line; }) +
                         (sheet.action ? 1 : 0));
  constexpr float kGap = 12;
  // count is at least 1 because the caller only lays out a row when has_button_row holds; one
  // line-less button plus confirm in a 600 row gives (600 − 12) / 2 = 294 each.
  const float width = (row.width() - kGap * (count - 1)) / count;
  float x = row.x0;
  const auto next = [&] {
    vask_ui::Rect r{x, row.y0, x + width, row.y1};
    x += width + kGap;
    return r;
  };
  // Buttons take slots in index order and confirm takes the last one, so it ends at the row's
  // right edge; line buttons are left for compute.
  for (std::size_t i = 0; i < sheet.buttons.size(); ++i) {
    if (!sheet.buttons[i].line) g.buttons[i] = next();
  }
  if (sheet.action) g.confirm = next();
}

}  // namespace

vask_ui::Rect SheetGeometry::line_box(std::size_t line) const {
  const float top = card.y0 + 88 + 27.0f * static_cast<float>(line);
  return {card.x0 + 24, top, card.x1 - 24, top + 27};
}

SheetGeometry SheetGeometry::compute(const app::Sheet& sheet, vask_ui::Size window) {
  // With no details one line's height is still reserved (143 = 116 + 27); more than
  // kMaxDrawnDetails lines count as that many, so 20 lines give 116 + 27 × 14 = 494.
  float content =
      sheet.details.empty()
          ? 143.0f
          : 116.0f + 27.0f * static_cast<float>(std::min(sheet.details.size(), kMaxDrawnDetails));
  if (has_button_row(sheet)) content += 58;
  // The window width is clamped to 320..680 before taking 32 off, so a 1280 window gives 648 and a
  // 300 window 288.
  float width = std::clamp(window.width, 320.0f, 680.0f) - 32;
  // The 180 minimum is applied last, so it wins even when the window leaves less than 212 of
  // height.
  float height = std::max(std::min(content, window.height - 32), 180.0f);
  float left = (window.width - width) / 2;
  float top = (window.height - height) / 2;
  SheetGeometry g;
  g.card = vask_ui::Rect::from_xywh(left, top, width, height);
  // Every button starts as an empty rect; one whose line is past the drawn lines keeps it, and
  // draw_sheet skips such entries.
  g.buttons.resize(sheet.buttons.size());
  if (has_button_row(sheet)) lay_out_button_row(sheet, g);
  for (std::size_t i = 0; i < sheet.buttons.size(); ++i) {
    const auto& line = sheet.buttons[i].line;
    // A line index past the drawn lines, such as 9 on a three-line sheet, leaves the button
    // undrawn.
    if (!line || *line >= std::min(sheet.details.size(), kMaxDrawnDetails)) continue;
    // At the end of its line, centred on the text.
    const vask_ui::Rect box = g.line_box(*line);
    // 96 wide and 26 high, from 4 above the line's top, flush with the line box's right edge.
    g.buttons[i] = {box.x1 - kLineButtonWidth, box.y0 - 4, box.x1, box.y0 + 22};
  }
  // A 40-unit square 6 in from the card's top-right corner, with the 28-unit icon inset 6 inside
  // it.
  g.close_box = {g.card.x1 - 48, g.card.y0 + 6, g.card.x1 - 8, g.card.y0 + 46};
  g.close_icon = {g.card.x1 - 42, g.card.y0 + 12, g.card.x1 - 14, g.card.y0 + 40};
  return g;
}

SheetHit sheet_hit(const app::Sheet& sheet, vask_ui::Size window, vask_ui::Point point) {
  const auto g = SheetGeometry::compute(sheet, window);
  // Sheet buttons are tested before confirm and the card, so a button inside the card reports as
  // itself.
  for (std::size_t i = 0; i < g.buttons.size(); ++i) {
    if (g.buttons[i].contains(point)) return {SheetHit::Part::Button, i, g.buttons[i]};
  }
  // A confirm hit leaves button and at at their defaults.
  if (g.confirm && g.confirm->contains(point) && sheet.action) return {SheetHit::Part::Confirm};
  // The close box lies inside the card, so it must be checked before falling through to Card.
  if (!g.card.contains(point) || g.close_box.contains(point)) return {SheetHit::Part::Close};
  return {SheetHit::Part::Card};
}

namespace {

/// The detail lines, each after its bullet and before the button at its end.
void draw_details(vask_ui::Canvas& canvas, const vask_ui::Theme& th, const app::Sheet& sheet,
                  const SheetGeometry& g) {
  vask_ui::TextStyle body{th.font_size, vask_ui::FontWeight::Regular};
  for (std::size_t i = 0; i < sheet.details.size() && i < kMaxDrawnDetails; ++i) {
    const Rect line = g.line_box(i);
    // A line with a button ends before it.
    float right = line.x1;
    for (std::size_t b = 0; b < sheet.buttons.size(); ++b) {
      // Text stops 8 short of any button placed on this line; lines without one run to the line
      // box's right edge.
      if (sheet.buttons[b].line == i) right = std::min(right, g.buttons[b].x0 - 8);
    }
    // A 5-unit bullet 5 below the line top; the text starts 14 in and is elided to the width left
    // up to right.
    canvas.fill_rounded_rect(Rect::from_xywh(line.x0, line.y0 + 5, 5, 5), 1, th.text_secondary);
    canvas.draw_text(vask_ui::elide_end(sheet.details[i], body, right - (line.x0 + 14)), body,
                     {line.x0 + 14, line.y0}, th.text);
  }
}

}  // namespace

void draw_sheet(vask_ui::Canvas& canvas, const vask_ui::Theme& th, Rect root,
                const app::Sheet& sheet, std::optional<vask_ui::Point> pointer) {
  const auto g = SheetGeometry::compute(sheet, root.size());
  // The scrim goes first so the card and everything after it lie over the dimmed window.
  canvas.fill_rect(root, th.scrim.with_alpha(0.72f));
  vask_ui::surface::draw_panel(canvas, g.card, vask_ui::chrome::shell::card(th));
  vask_ui::TextStyle title{th.font_size_title, vask_ui::FontWeight::Semibold};
  vask_ui::TextStyle body{th.font_size, vask_ui::FontWeight::Regular};
  const float x = g.card.x0, y = g.card.y0, w = g.card.width();
  // Eliding 80 short of the card width ends the title 56 before the right edge, 8 clear of the
  // close box.
  canvas.draw_text(vask_ui::elide_end(sheet.title, title, w - 80), title, {x + 24, y + 23},
                   th.text);
  canvas.draw_text(vask_ui::elide_end(sheet.summary, body, w - 48), body, {x + 24, y + 53},
                   th.text_secondary);
  draw_details(canvas, th, sheet, g);
  for (std::size_t b = 0; b < sheet.buttons.size(); ++b) {
    if (g.buttons[b].is_empty()) continue;
    vask_ui::ButtonLook look;
    look.label = sheet.buttons[b].label;
    look.hovered = pointer && g.buttons[b].contains(*pointer);
    vask_ui::draw_button(canvas, g.buttons[b], look, th);
  }
  if (sheet.action && g.confirm) {
    vask_ui::ButtonLook look;
    // The label comes from the action's message id; destructive actions use the destructive style,
    // all others the accent style.
    look.label = i18n::t(app::action_label_id(*sheet.action));
    look.style = app::action_destructive(*sheet.action) ? vask_ui::ButtonStyle::Destructive
                                                        : vask_ui::ButtonStyle::Accent;
    look.hovered = pointer && g.confirm->contains(*pointer);
    vask_ui::draw_button(canvas, *g.confirm, look, th);
  }
  // The hover backdrop is drawn before the icon so the icon stays on top.
  if (pointer && g.close_box.contains(*pointer)) canvas.fill_rounded_rect(g.close_box, 8, th.hover);
  vask_ui::icons::draw_icon(canvas, vask_ui::icons::Icon::Close, g.close_icon, th.text_secondary,
                            1.5f);
}

namespace {

/// The notice's buttons sit inside the pill's right end, this far apart and from its edges.
constexpr float kNoticeButtonGap = 4;

}  // namespace

StatusPill::Layout StatusPill::layout(const vask_ui::Theme& th, Rect root, std::string_view text,
                                      const std::vector<std::string>& labels) {
  Layout layout;
  std::vector<float> widths;
  for (const std::string& label : labels) {
    widths.push_back(vask_ui::button_size({.label = label}, th).width);
    // Each button reserves its width plus one gap; labels 80 and 90 wide give trailing 84 + 94 =
    // 178.
    layout.trailing += widths.back() + kNoticeButtonGap;
  }
  vask_ui::Size size = vask_ui::StatusBubble::pill_size(text, th.font_size);
  // The pill grows by trailing but never past the root's width less both margins, and never below
  // zero.
  size.width =
      std::min(size.width + layout.trailing, std::max(0.0f, root.width() - 2 * th.pill_margin));
  layout.pill = Rect{root.x1 - th.pill_margin - size.width, root.y1 - th.pill_margin - size.height,
                     root.x1 - th.pill_margin, root.y1 - th.pill_margin};
  // Laid out from the right end, then put back in reading order.
  float right = layout.pill.x1 - kNoticeButtonGap;
  for (auto width = widths.rbegin(); width != widths.rend(); ++width) {
    // Working from the right keeps a 4-unit gap to the edge and between buttons, with x0 held at
    // the pill's left edge if it was narrowed; with 80 and 90 the second spans x1 − 94 to x1 − 4
    // and the first x1 − 178 to x1 − 98.
    layout.buttons.push_back(Rect{std::max(layout.pill.x0, right - *width),
                                  layout.pill.y0 + kNoticeButtonGap, right,
                                  layout.pill.y1 - kNoticeButtonGap});
    right -= *width + kNoticeButtonGap;
  }
  // Reversed so buttons[i] matches labels[i], which draw and button_at rely on.
  std::ranges::reverse(layout.buttons);
  return layout;
}

float StatusPill::room(std::string_view text, const vask_ui::Theme& th) {
  // The pill's height does not depend on its text, so the room stays as the notice changes.
  return vask_ui::StatusBubble::pill_size(text, th.font_size).height + th.pill_margin;
}

void StatusPill::draw(vask_ui::Canvas& canvas, const vask_ui::Theme& th, std::string_view text,
                      float alpha, const std::vector<std::string>& labels,
                      const ButtonsLook& look) const {
  if (!placed_) return;
  vask_ui::StatusBubble::draw_pill(canvas, placed_->pill, text, th.font_size, th, alpha,
                                   placed_->trailing);
  const auto& buttons = placed_->buttons;
  // Stops at the shorter of the placed buttons and labels.
  for (std::size_t i = 0; i < buttons.size() && i < labels.size(); ++i) {
    vask_ui::ButtonLook button;
    button.label = labels[i];
    // The first button is the notice's answer; the others are its alternatives.
    button.style = i == 0 ? vask_ui::ButtonStyle::Accent : vask_ui::ButtonStyle::Standard;
    button.hovered = look.pointer && buttons[i].contains(*look.pointer);
    // pressed and focused hold indices; an empty optional matches no button.
    button.pressed = look.pressed == i;
    button.focus_ring = look.focused == i;
    vask_ui::draw_button(canvas, buttons[i], button, th);
  }
}

std::optional<Rect> StatusPill::drawn() const {
  if (!placed_) return std::nullopt;
  return placed_->pill;
}

const std::vector<Rect>& StatusPill::buttons() const {
  // The static empty list lets a reference be returned when nothing is placed.
  static const std::vector<Rect> kNone;
  return placed_ ? placed_->buttons : kNone;
}

std::optional<std::size_t> StatusPill::button_at(vask_ui::Point point) const {
  const auto& all = buttons();
  for (std::size_t i = 0; i < all.size(); ++i) {
    // The first button containing the point, in reading order; none when nothing is placed.
    if (all[i].contains(point)) return i;
  }
  return std::nullopt;
}

}  // namespace files::views
