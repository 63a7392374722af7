/*
 * Tests the drawing side of the UI library: icon geometry, names and extension lookup, offscreen
 * rendering, busy/wait scopes, and image pixel lifetime. RecordingCanvas stands in for a real
 * canvas so an icon's strokes can be checked as numbers. It ignores every call except stroke_path,
 * whose point bounds it keeps. The ShotFrame test calls sync_and_layout before draw and checks the
 * widget hooks in that order. BusyLog turns busy_started, draw and busy_finished into a string, so
 * the nesting of BusyScope and WaitScope can be compared as text.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "temp_folder.h"
#include "vask_ui/frame.h"
#include "vask_ui/icons.h"
#include "vask_ui/image_encode.h"
#include "vask_ui/launch.h"

namespace vask_ui {
namespace {

/// Records what a widget draws, so drawing code can be checked as data.
class RecordingCanvas final : public Canvas {
 public:
  std::vector<std::pair<const Path*, Rect>> strokes;
  // One bounding box per stroke_path call, in call order; the icon test expects exactly one per
  // icon.
  std::vector<Rect> path_bounds;

  // A scale of 1 keeps recorded coordinates in the same units as the box the test passes in.
  float scale_factor() const override { return 1; }
  void fill_rect(Rect, Color) override {}
  void fill_rounded_rect(Rect, float, Color) override {}
  void stroke_rounded_rect(Rect, float, Color, float) override {}
  void fill_path(const Path&, Color) override {}
  void stroke_path(const Path& path, Color, float, LineCap) override {
    // Starts inverted (min edges at +1e9, max edges at -1e9) so the first point sets both edges. A
    // path with no points stays inverted, giving a negative width that fails the size check.
    Rect b{1e9f, 1e9f, -1e9f, -1e9f};
    for (const auto& e : path.elements()) {
      // How many entries of e.p hold points for this verb: Close none, Quad a control and an end
      // point, Cubic two controls and an end point, any other verb one. Control points are
      // counted, so the box encloses the whole curve and can only be larger than what is drawn.
      int points = e.verb == Path::Verb::Close   ? 0
                   : e.verb == Path::Verb::Quad  ? 2
                   : e.verb == Path::Verb::Cubic ? 3
                                                 : 1;
      for (int i = 0; i < points; ++i) {
        b.x0 = std::min(b.x0, e.p[i].x);
        b.y0 = std::min(b.y0, e.p[i].y);
        b.x1 = std::max(b.x1, e.p[i].x);
        b.y1 = std::max(b.y1, e.p[i].y);
      }
    }
    path_bounds.push_back(b);
  }
  void draw_shadow(Rect, float, Color, float, Point) override {}
  void draw_image(const Image&, Rect, Rect, float) override {}
  void draw_text(std::string_view, const TextStyle&, Point, Color) override {}
  void push_clip(Rect) override {}
  void push_clip_rounded(Rect, float) override {}
  void pop_clip() override {}
  void push_translate(float, float) override {}
  void pop_translate() override {}
};

// Every icon from 0 through kLastIcon is drawn into a 32x32 box placed at (100, 50), so an icon
// drawn at the origin or at a fixed size falls outside it.
TEST(Icons, EveryIconStaysInsideItsBox) {
  const Rect box{100, 50, 132, 82};
  for (int i = 0; i <= static_cast<int>(icons::kLastIcon); ++i) {
    RecordingCanvas canvas;
    icons::draw_icon(canvas, static_cast<icons::Icon>(i), box, Color::rgb(0));
    // ASSERT ends the whole test on failure, before path_bounds[0] is read from an empty vector.
    ASSERT_EQ(canvas.path_bounds.size(), 1u) << "icon " << i;
    Rect b = canvas.path_bounds[0];
    EXPECT_GE(b.x0, box.x0) << "icon " << i;
    EXPECT_GE(b.y0, box.y0) << "icon " << i;
    EXPECT_LE(b.x1, box.x1) << "icon " << i;
    EXPECT_LE(b.y1, box.y1) << "icon " << i;
    // Something of substance: at least half the box along its longer side.
    EXPECT_GE(std::max(b.width(), b.height()), box.width() / 2) << "icon " << i;
  }
}

// Every icon's name must map back to that icon. The enumerator's own spelling "Folder" is not
// accepted, so icon names are spelled differently from the enumerators.
TEST(Icons, NamesReadBackAsTheirIcons) {
  for (int i = 0; i <= static_cast<int>(icons::kLastIcon); ++i) {
    const auto icon = static_cast<icons::Icon>(i);
    EXPECT_EQ(icons::icon_named(icons::icon_name(icon)), icon) << icons::icon_name(icon);
  }
  EXPECT_FALSE(icons::icon_named("").has_value());
  EXPECT_FALSE(icons::icon_named("Folder").has_value());
}

// Extensions match regardless of case ("JPG", "Jpeg"), and only the last extension counts
// ("tar.gz" picks the archive icon by ".gz"). A directory gets Folder whatever its name, and a
// leading-dot name or a name without a dot gets the plain File icon.
TEST(Icons, ChosenByExtensionCaseInsensitively) {
  using icons::Icon;
  EXPECT_EQ(icons::icon_for_path("/x/photo.JPG", false), Icon::FileImage);
  EXPECT_EQ(icons::icon_for_path("/x/archive.tar.gz", false), Icon::FileArchive);
  EXPECT_EQ(icons::icon_for_path("/x/photo.jpg", true), Icon::Folder);
  EXPECT_EQ(icons::icon_for_path("/x/.bashrc", false), Icon::File);
  EXPECT_EQ(icons::icon_for_path("/x/README", false), Icon::File);
  EXPECT_EQ(icons::icon_for_path("/x/budget.ods", false), Icon::FileSpreadsheet);
  EXPECT_EQ(icons::icon_for_name("Holiday.Jpeg", false), Icon::FileImage);
}

// name_extension must agree with std::filesystem::path::extension on each edge case, e.g.
// ".bashrc" gives "", "name." gives "." and "archive.tar.gz" gives ".gz".
TEST(Icons, NameExtensionReadsNamesAsFilesystemPathsDo) {
  for (const char* name : {"", ".", "..", "a", "a.b", ".bashrc", ".a.b", "archive.tar.gz", "name.",
                           "..x", "a..", "no dot here", "caf\xc3\xa9.txt"}) {
    EXPECT_EQ(icons::name_extension(name), std::filesystem::path(name).extension().native())
        << '"' << name << '"';
  }
}

/// A widget that paints one coloured square, to check the offscreen frame end to end.
class Square final : public Widget {
 public:
  // Lets the test see that sync_and_layout calls sync exactly once.
  int syncs = 0;
  LayoutNode build_layout(Size) override {
    // 10 points of padding on every side puts the 20x20 child at the content's top-left corner,
    // laid out as (10, 10)-(30, 30).
    LayoutNode root{.id = 0, .style = {.padding = Insets::all(10)}};
    root.add({.id = 1, .style = {.width = Dimension::points(20), .height = Dimension::points(20)}});
    return root;
  }
  void sync(const FrameContext&) override { ++syncs; }
  // Keeps the child's laid-out rectangle, looked up by its id 1, for draw.
  void apply_layout(const LayoutResult& layout) override { square_ = layout.rect(1); }
  void draw(Canvas& canvas) override { canvas.fill_rect(square_, Color::rgb(0xFF0000)); }
  Rect square_;
};

// In a 64x48 frame the red square is 20 x 20 = 400 pixels, so an expected count of 400 means
// nothing else differs from the background. write_png returns a value on success and reports
// failure for a folder that does not exist rather than throwing.
TEST(ShotFrame, RendersTheWidgetOffscreenAndWritesAPng) {
  ShotFrame frame(Size{64, 48}, Theme::screenshot());
  Square square;
  frame.sync_and_layout(square);
  EXPECT_EQ(square.syncs, 1);
  EXPECT_EQ(square.square_, (Rect{10, 10, 30, 30}));
  frame.draw(square);
  EXPECT_EQ(frame.count_pixels_unlike_corner(), 400u);
  const files::testing::TempFolder folder;
  auto out = folder / "shot.png";
  ASSERT_TRUE(frame.write_png(out).has_value());
  EXPECT_GT(std::filesystem::file_size(out), 60u);
  EXPECT_FALSE(frame.write_png("/nonexistent-dir/x.png").has_value());
}

/// Writes down when the window's thread is said to start and stop working for it.
struct BusyLog final : Widget {
  LayoutNode build_layout(Size) override { return LayoutNode{.id = 0}; }
  void apply_layout(const LayoutResult&) override {}
  void busy_started() override { log += '['; }
  void busy_finished() override { log += ']'; }
  void draw(Canvas&) override { log += 'd'; }
  std::string log;
};

// The expected strings are traced from the hooks. With a wait inside an event, BusyScope writes
// '[', WaitScope writes ']', the draw writes "[d]", leaving the wait writes '[', then '.' is added
// and leaving the event writes ']', giving "[][d][.]".
TEST(BusyScope, NestedScopesFoldIntoTheOutermostAndAWaitLiftsThem) {
  ShotFrame frame(Size{64, 48}, Theme::screenshot());
  BusyLog root;
  frame.draw(root);
  EXPECT_EQ(root.log, "[d]") << "a frame drawn on its own is busy while it draws";
  root.log.clear();
  {
    const frame::BusyScope event(root);
    frame.draw(root);
    frame.draw(root);
    root.log += '.';
  }
  EXPECT_EQ(root.log, "[dd.]") << "the frames drawn while handling an event add no scope";
  root.log.clear();
  {
    const frame::BusyScope event(root);
    {
      const frame::WaitScope nested_loop(root);
      frame.draw(root);  // an event handled in the nested loop
    }
    root.log += '.';
  }
  EXPECT_EQ(root.log, "[][d][.]") << "a nested loop waits unbusy, then the event goes on";
  root.log.clear();
  try {
    const frame::BusyScope event(root);
    throw std::runtime_error("handler failed");
  } catch (const std::runtime_error&) {
  }
  frame.draw(root);
  // "[]" is the scope that ended through the exception; "[d]" is the later draw, which began a
  // fresh span.
  EXPECT_EQ(root.log, "[][d]") << "a scope left by an exception ends, and the next one starts";
}

// wrap_premultiplied_rgba keeps the vector alive through the shared_ptr passed as its keeper
// instead of owning a copy, while from_rgba builds its own Image. Every alpha is 0 or 255, so
// premultiplied and straight bytes are identical and both encode to the same PNG.
TEST(Image, WrappedPixelsAreSharedUntilTheLastCopyGoes) {
  // Opaque red, clear, opaque blue, opaque white: premultiplied and straight are the same.
  auto pixels = std::make_shared<std::vector<std::uint8_t>>(
      std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255});
  std::weak_ptr<std::vector<std::uint8_t>> watch = pixels;
  auto wrapped = std::make_unique<Image>(Image::wrap_premultiplied_rgba(2, 2, *pixels, pixels));
  const Image copied = Image::from_rgba(2, 2, *pixels);
  // From here only the wrapped Image holds a reference, which the weak_ptr can observe.
  pixels.reset();
  ASSERT_EQ(wrapped->width(), 2);
  EXPECT_EQ(encode_image(*wrapped, ImageFormat::Png), encode_image(copied, ImageFormat::Png));
  // The copy shares the keeper, so destroying the original leaves the pixels alive.
  Image copy = *wrapped;
  wrapped.reset();
  EXPECT_FALSE(watch.expired()) << "a copy still draws the pixels";
  // Assigning an empty Image drops the last reference, so the weak_ptr expires.
  copy = Image();
  EXPECT_TRUE(watch.expired());
  // A 3x3 image needs 36 bytes; 8 bytes with no keeper yields a null Image.
  EXPECT_TRUE(
      Image::wrap_premultiplied_rgba(3, 3, std::vector<std::uint8_t>(8), nullptr).is_null());
}

}  // namespace
}  // namespace vask_ui
