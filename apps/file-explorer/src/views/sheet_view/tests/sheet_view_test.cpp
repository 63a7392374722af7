/*
 * Checks the sheet card's sizing and centring rules, that sheet_hit reports each part at the spots
 * the geometry places it, and that the status pill keeps its buttons in reading order inside its
 * right end and forgets them on clear.
 */
#include <gtest/gtest.h>

#include "views/sheet_view/sheet_view.h"

namespace files::views {
namespace {

using app::Sheet;

// The optional Empty Trash action alone decides whether these sheets get a bottom button row.
Sheet sheet_with(std::size_t details, bool action) {
  Sheet s{"Title", "Summary", std::vector<std::string>(details, "line"), std::nullopt};
  if (action) s.action = app::EmptyTrashAction{};
  return s;
}

TEST(SheetGeometry, HeightsAndWidths) {
  struct Case {
    std::size_t details;
    bool action;
    vask_ui::Size window;
    float width;
    float height;
  };
  // At 584 the window limit 584 − 32 equals the 552 content exactly; at 500 the limit, 468, takes
  // over.
  const Case cases[] = {
      {0, false, {1280, 800}, 648, 180},  // 143 < the 180 minimum
      {0, false, {1280, 200}, 648, 180},  // the minimum wins over H − 32 too
      {20, true, {1280, 800}, 648, 552},  // 116 + 27 × 14 + 58
      {20, true, {1280, 584}, 648, 552}, {20, true, {1280, 500}, 648, 468},  // H − 32
      {3, false, {300, 800}, 288, 197},  // 116 + 81; width clamp(300, 320, 680) − 32
  };
  for (const auto& c : cases) {
    auto g = SheetGeometry::compute(sheet_with(c.details, c.action), c.window);
    EXPECT_FLOAT_EQ(g.card.width(), c.width) << c.details << " " << c.window.height;
    EXPECT_FLOAT_EQ(g.card.height(), c.height) << c.details << " " << c.window.height;
    // Every card is centred horizontally whatever its clamped width.
    EXPECT_FLOAT_EQ(g.card.center().x, c.window.width / 2);
    EXPECT_EQ(g.confirm.has_value(), c.action);
  }
  // With only the confirm button in the row, it takes the row's whole width.
  auto g = SheetGeometry::compute(sheet_with(1, true), {1280, 800});
  EXPECT_EQ(*g.confirm,
            (vask_ui::Rect{g.card.x0 + 24, g.card.y1 - 50, g.card.x1 - 24, g.card.y1 - 14}));
  EXPECT_EQ(g.close_box,
            (vask_ui::Rect{g.card.x1 - 48, g.card.y0 + 6, g.card.x1 - 8, g.card.y0 + 46}));
}

TEST(SheetHit, ButtonsConfirmCloseAndCard) {
  Sheet sheet = sheet_with(3, true);
  // Only the labels and lines affect geometry; the commands are never run here.
  sheet.buttons.push_back({.label = "Revoke", .command = command::EmptyTrash{}, .line = 1});
  // Without a line, Share goes in the bottom row before the confirm button.
  sheet.buttons.push_back({.label = "Share", .command = command::EmptyTrash{}});
  // A button on a line that is not there is not drawn, so nothing of it can be hit.
  sheet.buttons.push_back({.label = "Gone", .command = command::EmptyTrash{}, .line = 9});
  const vask_ui::Size window{1280, 800};
  const auto g = SheetGeometry::compute(sheet, window);
  ASSERT_TRUE(g.confirm.has_value());
  EXPECT_TRUE(g.buttons[2].is_empty());
  for (std::size_t b : {0u, 1u}) {
    const SheetHit hit = sheet_hit(sheet, window, g.buttons[b].center());
    EXPECT_EQ(hit.part, SheetHit::Part::Button) << b;
    EXPECT_EQ(hit.button, b);
    EXPECT_EQ(hit.at, g.buttons[b]);
  }
  EXPECT_EQ(sheet_hit(sheet, window, g.confirm->center()).part, SheetHit::Part::Confirm);
  EXPECT_EQ(sheet_hit(sheet, window, g.close_box.center()).part, SheetHit::Part::Close);
  // One unit left of the card is outside it, which closes the sheet.
  EXPECT_EQ(sheet_hit(sheet, window, {g.card.x0 - 1, g.card.y0}).part, SheetHit::Part::Close);
  EXPECT_EQ(sheet_hit(sheet, window, g.line_box(0).center()).part, SheetHit::Part::Card);
}

TEST(StatusPill, ButtonsSitInTheRightEndInReadingOrder) {
  vask_ui::Theme th;
  const vask_ui::Rect root{0, 0, 900, 600};
  const auto plain = StatusPill::layout(th, root, "An offer", {});
  const auto offer = StatusPill::layout(th, root, "An offer", {"Accept", "Decline"});
  EXPECT_TRUE(plain.buttons.empty());
  EXPECT_FLOAT_EQ(plain.trailing, 0);
  // As high with buttons as without, wider by what the buttons take, in the corner.
  EXPECT_FLOAT_EQ(offer.pill.height(), plain.pill.height());
  EXPECT_FLOAT_EQ(offer.pill.width(), plain.pill.width() + offer.trailing);
  EXPECT_FLOAT_EQ(offer.pill.x1, root.x1 - th.pill_margin);
  ASSERT_EQ(offer.buttons.size(), 2u);
  // Accept ends before Decline starts, and Decline ends inside the pill's right edge.
  EXPECT_LT(offer.buttons[0].x1, offer.buttons[1].x0);
  EXPECT_LT(offer.buttons[1].x1, offer.pill.x1);
  // The 4-unit inset keeps the buttons strictly within the pill's height.
  EXPECT_GT(offer.buttons[0].y0, offer.pill.y0);
  EXPECT_LT(offer.buttons[0].y1, offer.pill.y1);

  StatusPill pill;
  EXPECT_FALSE(pill.drawn());
  // Before place there is no layout, so nothing can be hit.
  EXPECT_FALSE(pill.button_at(offer.buttons[1].center()));
  pill.place(offer);
  EXPECT_EQ(pill.drawn(), offer.pill);
  EXPECT_EQ(pill.button_at(offer.buttons[1].center()), 1u);
  EXPECT_EQ(pill.button_at(offer.buttons[0].center()), 0u);
  // Just inside the pill's left end is text, not a button.
  EXPECT_FALSE(pill.button_at({offer.pill.x0 + 1, offer.pill.center().y}));
  pill.clear();
  // clear drops the stored layout, so the earlier button spots no longer hit.
  EXPECT_FALSE(pill.button_at(offer.buttons[0].center()));
}

}  // namespace
}  // namespace files::views
