// Previews in the real window: the thumbnail service started as the program starts it, the
// window woken when previews are ready, the views without a usable cache folder, and an
// online-only workspace image that shows its embedded thumbnail without its content being read.

#include <poll.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "files_app/window_test_api.h"
#include "image_fixtures.h"
#include "vask_ui/background.h"
#include "vask_ui/regions.h"
#include "window_fixture.h"
#include "workspace_sim/scenarios.h"
#include "workspace_sim/test_mount.h"

namespace files::app {
namespace {

namespace tt = thumbnail::testing;
using Json = nlohmann::json;

constexpr auto kPatience = std::chrono::seconds(20);

class ThumbnailWindow : public ::testing::Test, protected WindowDriver {
 protected:
  void write_photo(const std::string& name, tt::Rgba colour) {
    const tt::Bytes bytes = tt::jpeg(800, 600, tt::solid(colour));
    folder.file(name, std::string(bytes.begin(), bytes.end()));
  }
  void open(ThumbnailFolders folders, model::ViewMode mode = model::ViewMode::Grid) {
    WindowConfig config = local_config(config_dir.path(), folder.path());
    config.thumbnail_folders = std::move(folders);
    show(std::move(config), mode);
  }
  /// Opens the window in `mode`, so that its first frame is the first to ask for previews.
  void show(WindowConfig config, model::ViewMode mode = model::ViewMode::Grid) {
    window = std::make_unique<FileExplorerWidget>(std::move(config));
    (void)window->perform(command::SetViewMode{mode});
    frame = std::make_unique<vask_ui::ShotFrame>(vask_ui::Size{1000, 700},
                                                 vask_ui::Theme::screenshot());
    render();
  }
  ThumbnailFolders usable_folders() const { return {cache.path() / "app", cache.path() / "tmp"}; }
  std::size_t pending() const {
    return Json::parse(window->observation_json())["thumbnail_pending"].get<std::size_t>();
  }
  /// Does what the host does: draws the next frame when the window asks for one, else sleeps
  /// until a worker wakes the window, lets it poll, and draws a frame when the poll asks for
  /// one. Returns the previews of the last frame once `wanted` are drawn or nothing more wakes
  /// the window.
  std::size_t run_until_drawn(std::size_t wanted) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (inspect(*window).previews_drawn() < wanted &&
           std::chrono::steady_clock::now() < deadline) {
      if (window->needs_animation_frame()) {
        render();
        continue;
      }
      pollfd woken{vask_ui::background::wake_fd(), POLLIN, 0};
      if (::poll(&woken, 1, 1000) <= 0) continue;
      vask_ui::background::drain_wakes();
      window->poll_background();
      if (window->needs_redraw()) render();
    }
    return inspect(*window).previews_drawn();
  }

  TempFolder folder;
  TempFolder config_dir;
  TempFolder cache;
};

TEST_F(ThumbnailWindow, PhotosShowTheirPreviewsWhenTheServiceWakesTheWindow) {
  write_photo("beach.jpg", tt::kBlue);
  write_photo("forest.jpg", tt::kGreen);
  write_photo("roses.jpg", tt::kRed);
  folder.file("notes.txt", "no preview for text");
  folder.folder("Albums");
  open(usable_folders());
  EXPECT_EQ(inspect(*window).previews_drawn(), 0u) << "the first frame asks and draws type tiles";

  EXPECT_EQ(run_until_drawn(3), 3u);
  ASSERT_TRUE(inspect(*window).settle_thumbnails(kPatience));
  EXPECT_EQ(pending(), 0u);
  EXPECT_TRUE(std::filesystem::is_directory(cache.path() / "app" / "thumbnails"));

  // Nothing finished since: a poll asks for no frame, so an idle window stays asleep.
  render();
  window->poll_background();
  EXPECT_FALSE(window->needs_redraw());

  // The list draws the same previews, small: painted anew at that size, over a frame or two
  // when a busy machine runs out of the frame's time for new ones.
  (void)window->perform(command::SetViewMode{model::ViewMode::List});
  render();
  for (int frame = 0; frame < 3 && inspect(*window).previews_put_off() > 0; ++frame)
    render();
  EXPECT_EQ(inspect(*window).previews_drawn(), 3u);
}

// Files that give no preview are asked once: were they asked again on every frame, each
// failure would wake the window, which would draw, ask and fail again, and never rest.
TEST_F(ThumbnailWindow, FilesWithoutAPreviewLeaveTheWindowAsleepOnceAsked) {
  write_photo("good.jpg", tt::kBlue);
  const tt::Bytes whole = tt::jpeg(800, 600, tt::solid(tt::kRed));
  const auto as_text = [](const tt::Bytes& b) { return std::string(b.begin(), b.end()); };
  folder.file("truncated.jpg", as_text(tt::Bytes(whole.begin(), whole.begin() + 200)));
  folder.file("huge.png", as_text(tt::png_claiming(50000, 50000)));
  folder.file("garbage.pdf", "%PDF-1.4 not really");
  folder.file("empty.epub", "");
  open(usable_folders());
  EXPECT_EQ(run_until_drawn(1), 1u);
  ASSERT_TRUE(inspect(*window).settle_thumbnails(kPatience));
  vask_ui::background::drain_wakes();  // the wakes of the failures, taken by the settle's poll
  render();
  for (int frame = 0; frame < 5; ++frame) {
    render();
    pollfd woken{vask_ui::background::wake_fd(), POLLIN, 0};
    EXPECT_EQ(::poll(&woken, 1, 50), 0) << "frame " << frame << " woke the window";
    EXPECT_EQ(pending(), 0u) << "frame " << frame << " asked for a preview again";
    window->poll_background();
    EXPECT_FALSE(window->needs_redraw()) << "frame " << frame;
  }
  EXPECT_EQ(inspect(*window).previews_drawn(), 1u);
}

// A screenful of previews ready at once is painted a few per frame, and the window asks for
// frames until every one is painted, then rests.
TEST_F(ThumbnailWindow, ReadyPreviewsArePaintedAFewPerFrameUntilAllAreShown) {
  constexpr std::size_t kPhotos = 2 * views::FileView::kNewPreviewsPerFrame + 1;
  for (std::size_t i = 0; i < kPhotos; ++i)
    write_photo("photo-" + std::to_string(i) + ".jpg", i % 2 ? tt::kBlue : tt::kGreen);
  open(usable_folders());
  ASSERT_TRUE(inspect(*window).settle_thumbnails(kPatience));
  window->poll_background();
  std::size_t painted = 0;
  int frames = 0;
  do {
    render();
    ++frames;
    EXPECT_LE(inspect(*window).previews_painted(), views::FileView::kNewPreviewsPerFrame)
        << "frame " << frames;
    painted += inspect(*window).previews_painted();
    // A slow machine may paint as few as one a frame (the view's time for new ones runs out).
    ASSERT_LE(frames, static_cast<int>(kPhotos)) << "the window never stops asking for frames";
  } while (window->needs_animation_frame());
  EXPECT_GT(frames, 1) << "all were painted in one frame";
  EXPECT_EQ(painted, kPhotos);
  EXPECT_EQ(inspect(*window).previews_drawn(), kPhotos);
  EXPECT_EQ(inspect(*window).previews_put_off(), 0u);
  EXPECT_FALSE(window->needs_redraw());

  // Painted once: the next frame copies them all.
  render();
  EXPECT_EQ(inspect(*window).previews_painted(), 0u);
  EXPECT_EQ(inspect(*window).previews_drawn(), kPhotos);
}

/// The smallest rectangle around the pixels of a drawn item's tile that `matches` picks out.
std::optional<vask_ui::Rect> drawn_extent(const vask_ui::ShotFrame& frame, vask_ui::Rect tile,
                                          const std::function<bool(vask_ui::Color)>& matches) {
  std::optional<vask_ui::Rect> extent;
  for (int y = static_cast<int>(tile.y0); y < static_cast<int>(tile.y1); ++y) {
    for (int x = static_cast<int>(tile.x0); x < static_cast<int>(tile.x1); ++x) {
      if (!matches(frame.pixel(x, y))) continue;
      const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
      extent = extent ? vask_ui::Rect{std::min(extent->x0, fx), std::min(extent->y0, fy),
                                      std::max(extent->x1, fx + 1), std::max(extent->y1, fy + 1)}
                      : vask_ui::Rect{fx, fy, fx + 1, fy + 1};
    }
  }
  return extent;
}

// A page is shown whole, so its title at the top shows; a photo still fills its square.
TEST_F(ThumbnailWindow, DocumentPagesAreShownWholeAndPhotosFillTheirSquare) {
  // A portrait page, white but for a red title band across its top tenth.
  const std::string page = tt::pdf_drawing(
      200, 400, tt::pdf_fill(tt::kWhite, 0, 0, 200, 400) + tt::pdf_fill(tt::kRed, 0, 360, 200, 40));
  folder.file("report.pdf", page);
  write_photo("beach.jpg", tt::kBlue);  // landscape, 4 : 3
  for (model::ViewMode mode : {model::ViewMode::Grid, model::ViewMode::List}) {
    SCOPED_TRACE(mode == model::ViewMode::Grid ? "grid" : "list");
    open(usable_folders(), mode);
    ASSERT_EQ(run_until_drawn(2), 2u);
    for (int pass = 0; pass < 3 && inspect(*window).previews_put_off() > 0; ++pass)
      render();
    const auto tile_of = [](const char* name) {
      return vask_ui::regions::current().find(vask_ui::regions::file_row_id(name));
    };
    const auto pdf_tile = tile_of("report.pdf"), photo_tile = tile_of("beach.jpg");
    ASSERT_TRUE(pdf_tile && photo_tile);
    const auto photo = drawn_extent(
        *frame, *photo_tile, [](vask_ui::Color c) { return c.b > 200 && c.r < 60 && c.g < 60; });
    ASSERT_TRUE(photo) << "the photo's preview is drawn";
    EXPECT_NEAR(photo->width(), photo->height(), 1.5f) << "the photo fills its square";
    const auto title = drawn_extent(
        *frame, *pdf_tile, [](vask_ui::Color c) { return c.r > 220 && c.g < 60 && c.b < 60; });
    ASSERT_TRUE(title) << "the top of the page is cropped away";
    // The page keeps its proportions: half as wide as it is tall, so half the square's width.
    EXPECT_NEAR(title->width(), photo->width() / 2, 2.0f);
  }
}

TEST_F(ThumbnailWindow, WithoutAWritableCacheOrTemporaryFolderTheViewsShowTypeTiles) {
  write_photo("beach.jpg", tt::kBlue);
  folder.file("notes.txt", "text");
  // A file where the folders should be: nothing can be made below it, not even by root.
  const auto blocked = cache.file("not-a-folder");
  for (model::ViewMode mode : {model::ViewMode::Grid, model::ViewMode::List}) {
    open({blocked / "app", blocked / "tmp"}, mode);
    EXPECT_TRUE(inspect(*window).settle_thumbnails(kPatience));
    render();
    const Json snapshot = Json::parse(window->observation_json());
    EXPECT_EQ(snapshot["entry_count"], 2);
    EXPECT_EQ(snapshot["ready"], true);
    EXPECT_EQ(snapshot["thumbnail_pending"], 0);
    EXPECT_EQ(inspect(*window).previews_drawn(), 0u);
  }
}

class ThumbnailWorkspace : public ::testing::Test, protected WindowDriver {
 protected:
  void SetUp() override {
    WORKSPACE_SIM_REQUIRE_FUSE();
    ws = std::make_unique<workspace_sim::TestMount>(workspace_sim::Options{},
                                                    std::vector<std::string>{"online-only-image"});
    ASSERT_TRUE(ws->ok()) << ws->error();
  }
  void TearDown() override {
    window.reset();  // the window and its thumbnail workers let go of the mount first
    ws.reset();
  }

  std::unique_ptr<workspace_sim::TestMount> ws;
  TempFolder config_dir;
  TempFolder cache;
};

TEST_F(ThumbnailWorkspace, AnOnlineOnlyImageShowsItsEmbeddedThumbnailWithoutItsContentBeingRead) {
  const auto photo = ws->path(workspace_sim::scenario_items::kOnlineImage);
  WindowConfig config = local_config(config_dir.path(), photo.parent_path());
  config.in_workspace = [root = ws->root()](const std::filesystem::path& p) {
    return p.native().starts_with(root.native());
  };
  config.workspace_roots = {ws->root()};
  config.thumbnail_folders = ThumbnailFolders{cache.path() / "app", cache.path() / "tmp"};
  open_window(std::move(config));
  ASSERT_EQ(window->state().entries().size(), 1u);
  ASSERT_TRUE(inspect(*window).settle_thumbnails(kPatience));
  render();

  EXPECT_EQ(inspect(*window).previews_drawn(), 1u);
  EXPECT_TRUE(ws->workspace().content_reads().empty())
      << "the preview came from the embedded thumbnail; the content was neither read nor fetched";
}

}  // namespace
}  // namespace files::app
