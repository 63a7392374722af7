// Frame cost of the explorer window on a huge folder, the cost of a silent re-check of an
// unchanged folder against listing it, and the frames of a grid of photos scrolled while their
// thumbnails are made.
//
//   files_frame_bench [fixture-parent] [frames] [photos]
//
// Builds its fixtures under the parent (default /dev/shm), renders offscreen at 1280 × 800 with
// the view scrolled to the middle, and prints the median frame (sync + layout + draw) in list and
// grid view, then the re-check ratio, then the scroll through `photos` photos (default 1,000).

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_result.h"
#include "bench_support.h"
#include "files_app/file_explorer_widget.h"
#include "files_app/window_test_api.h"
#include "model/entry_sort.h"
#include "model/folder_listing.h"
#include "photo_scroll.h"
#include "vask_ui/launch.h"
#include "vask_ui/widgets/scrollable.h"

namespace {

using files::bench::median;

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void make_folder(const std::filesystem::path& dir, std::size_t count) {
  std::filesystem::create_directories(dir);
  const char* extensions[] = {".txt", ".pdf", ".png", ".mp3", ".zip", ".cpp", ""};
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = "item-" + std::to_string(i * 7919 % count) + extensions[i % 7];
    int fd = ::open((dir / name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
  }
}

double frame_median(files::app::FileExplorerWidget& window, files::model::ViewMode mode,
                    int frames) {
  (void)window.perform(files::command::SetViewMode{mode});
  vask_ui::ShotFrame frame({1280, 800}, vask_ui::Theme::screenshot());
  frame.sync_and_layout(window);
  frame.draw(window);
  float middle = inspect(window).content_rect().height() / 2;
  vask_ui::ScrollMemory::shared().set(files::app::FileExplorerWidget::kScrollKey, middle);
  frame.sync_and_layout(window);
  frame.draw(window);  // warm the text cache, as a second frame of a real session would be
  std::vector<double> samples;
  for (int i = 0; i < frames; ++i) {
    auto start = Clock::now();
    frame.sync_and_layout(window);
    frame.draw(window);
    samples.push_back(ms_since(start));
  }
  return median(samples);
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::filesystem::path parent = argc > 1 ? argv[1] : "/dev/shm";
  int frames = argc > 2 ? std::max(5, std::atoi(argv[2])) : 41;
  int photos = argc > 3 ? std::max(16, std::atoi(argv[3])) : 1000;
  auto base = parent / ("files-frame-bench-" + std::to_string(::getpid()));
  auto huge = base / "huge";
  auto medium = base / "medium";
  make_folder(huge, 100000);
  make_folder(medium, 25000);
  auto not_in_workspace = [](const std::filesystem::path&) { return false; };

  files::app::WindowConfig config;
  config.config_dir = base / "config";
  config.start_folder = huge;
  config.in_workspace = not_in_workspace;
  files::app::FileExplorerWidget window(std::move(config));
  double list = frame_median(window, files::model::ViewMode::List, frames);
  double grid = frame_median(window, files::model::ViewMode::Grid, frames);

  // The re-check of an unchanged folder against the listing it repeats (listing, hiding, sort).
  files::app::ExplorerState state(base / "config", not_in_workspace);
  auto t0 = Clock::now();
  state.open_initial(medium, t0);
  std::vector<double> recheck, listing;
  for (int i = 0; i < 9; ++i) {
    auto start = Clock::now();
    {
      auto entries = files::model::load_folder_entries(
          medium, [](const std::filesystem::path&) { return files::model::InWorkspace::No; },
          files::model::ListingView{});
    }  // a listing is freed too: the re-check frees the copy it compared, within its time
    listing.push_back(ms_since(start));
    start = Clock::now();
    state.recheck(Clock::now() + std::chrono::hours(1), false, false);
    recheck.push_back(ms_since(start));
  }
  std::filesystem::remove_all(base);

  std::printf("%-52s %10s %10s %8s %8s\n", "figure", "value", "baseline", "ratio", "target");
  std::printf("%-52s %8.2fms %10s %8s %8s\n", "frame, 100,000 entries, list, scrolled to middle",
              list, "-", "-", "8 ms");
  std::printf("%-52s %8.2fms %10s %8s %8s\n", "frame, 100,000 entries, grid, scrolled to middle",
              grid, "-", "-", "12 ms");
  std::printf("%-52s %8.2fms %8.2fms %8.2f %8s\n", "silent re-check of 25,000 unchanged entries",
              median(recheck), median(listing), median(recheck) / median(listing), "1.2x");
  using files::bench::fixed;
  files::bench::print_result("frame, 100,000 entries, list, scrolled to middle",
                             fixed(list, 2, " ms"), "-", "-", "<= 8 ms", list <= 8);
  files::bench::print_result("frame, 100,000 entries, grid, scrolled to middle",
                             fixed(grid, 2, " ms"), "-", "-", "<= 12 ms", grid <= 12);
  const double recheck_ratio = median(recheck) / median(listing);
  files::bench::print_result("silent re-check of 25,000 unchanged entries",
                             fixed(median(recheck), 2, " ms"),
                             fixed(median(listing), 2, " ms (list+hide+sort)"),
                             fixed(recheck_ratio, 2), "<= 1.2x", recheck_ratio <= 1.2);

  files::bench::photo_scroll(base, photos);
  std::filesystem::remove_all(base);
  return 0;
}
