#include "photo_scroll.h"

#include <poll.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_result.h"
#include "bench_support.h"
#include "camera_photo.h"
#include "files_app/file_explorer_widget.h"
#include "files_app/window_test_api.h"
#include "vask_ui/background.h"
#include "vask_ui/frame.h"
#include "vask_ui/launch.h"
#include "vask_ui/widgets/scrollable.h"

namespace files::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kDistinct = 8;
constexpr int kWidth = 4000, kHeight = 3000;
constexpr auto kFramePeriod = std::chrono::microseconds(16667);
// A brisk fling: a screenful of tiles in about a third of a second.
constexpr float kStep = 48;
constexpr int kMaxPasses = 12;

void make_photos(const fs::path& folder, int count) {
  fs::create_directories(folder / "originals");
  std::vector<std::thread> pool;
  for (int seed = 0; seed < kDistinct; ++seed) {
    pool.emplace_back([&, seed] {
      const auto bytes = thumbnail::testing::jpeg(kWidth, kHeight, camera_photo(seed));
      std::ofstream(folder / "originals" / ("photo-" + std::to_string(seed) + ".jpg"),
                    std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    });
  }
  for (auto& thread : pool)
    thread.join();
  fs::create_directories(folder / "grid");
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%04d.jpg", i);
    fs::create_hard_link(folder / "originals" / ("photo-" + std::to_string(i % kDistinct) + ".jpg"),
                         folder / "grid" / name);
  }
}

struct Scroll {
  std::vector<double> frames;     // ms, the warm-up frame left out
  std::vector<double> on_cpu;     // ms the window's thread ran during each of them
  std::vector<double> run_queue;  // ms it was ready to run but another thread had the processor
  std::vector<double> stolen;     // ms the virtual machine's host kept its processors (all of them)
  std::vector<long> faults;       // pages the thread touched that the kernel had to map first
  double seconds = 0;
};

/// The window's thread as the scheduler counts it: time run and time spent ready to run while
/// another thread had the processor, in ms; and, on a virtual machine, the time its host did
/// not run this machine's processors (counted in 10 ms steps; the thread's run time includes
/// it). Each is 0 where the kernel does not keep it.
struct ThreadTimes {
  double ran = 0, queued = 0, stolen = 0;
  long faults = 0;

  static ThreadTimes now() {
    ThreadTimes times;
    timespec cpu{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    times.ran = static_cast<double>(cpu.tv_sec) * 1e3 + static_cast<double>(cpu.tv_nsec) / 1e6;
    std::ifstream stats("/proc/thread-self/schedstat");
    unsigned long long ran_ns = 0, queued_ns = 0;
    if (stats >> ran_ns >> queued_ns) times.queued = static_cast<double>(queued_ns) / 1e6;
    rusage usage{};
    if (::getrusage(RUSAGE_THREAD, &usage) == 0) times.faults = usage.ru_minflt + usage.ru_majflt;
    std::ifstream machine("/proc/stat");
    std::string cpu_label;
    unsigned long long ticks[8] = {};
    if (machine >> cpu_label && cpu_label == "cpu" &&
        machine >> ticks[0] >> ticks[1] >> ticks[2] >> ticks[3] >> ticks[4] >> ticks[5] >>
            ticks[6] >> ticks[7]) {
      times.stolen =
          static_cast<double>(ticks[7]) * 1e3 / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    return times;
  }
};

/// What the host does between frames: when a worker woke the window, it polls.
void take_wakes(app::FileExplorerWidget& window) {
  pollfd woken{vask_ui::background::wake_fd(), POLLIN, 0};
  if (::poll(&woken, 1, 0) <= 0) return;
  vask_ui::background::drain_wakes();
  window.poll_background();
}

/// A window on the photos in grid view, drawn once (the warm-up frame, not counted).
struct ScrolledWindow {
  explicit ScrolledWindow(app::WindowConfig config) : window(std::move(config)) {
    (void)window.perform(command::SetViewMode{model::ViewMode::Grid});
    vask_ui::ScrollMemory::shared().set(app::FileExplorerWidget::kScrollKey, 0);
    frame.sync_and_layout(window);
    frame.draw(window);
  }
  app::FileExplorerWidget window;
  vask_ui::ShotFrame frame{{1280, 800}, vask_ui::Theme::screenshot()};
};

/// Scrolls down and up again at 60 frames a second: at least two passes, and on until the
/// thumbnails are made (or `frames` frames when given).
Scroll scroll(ScrolledWindow& shown, std::optional<std::size_t> frames) {
  app::FileExplorerWidget& window = shown.window;
  const float bottom = std::max(
      0.0f, inspect(window).content_rect().height() - inspect(window).viewport_rect().height());
  Scroll out;
  float y = 0, direction = 1;
  int passes = 0;
  const auto start = Clock::now();
  auto next = start;
  for (;;) {
    const bool enough = frames ? out.frames.size() >= *frames
                               : (passes >= 2 && inspect(window).thumbnail_pending() == 0);
    if (enough || passes >= kMaxPasses) break;
    next += kFramePeriod;
    std::this_thread::sleep_until(next);
    // As the window's host: busy from the wake until the frame is done.
    const vask_ui::frame::BusyScope busy(window);
    const auto begin = Clock::now();
    const ThreadTimes times_begin = ThreadTimes::now();
    take_wakes(window);
    y += direction * kStep;
    if (y >= bottom || y <= 0) {
      y = std::clamp(y, 0.0f, bottom);
      direction = -direction;
      ++passes;
    }
    vask_ui::ScrollMemory::shared().set(app::FileExplorerWidget::kScrollKey, y);
    shown.frame.sync_and_layout(window);
    shown.frame.draw(window);
    // Read before the clock, so that the parts of a frame add up to it.
    const ThreadTimes times_end = ThreadTimes::now();
    out.frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    out.on_cpu.push_back(times_end.ran - times_begin.ran);
    out.run_queue.push_back(times_end.queued - times_begin.queued);
    out.stolen.push_back(times_end.stolen - times_begin.stolen);
    out.faults.push_back(times_end.faults - times_begin.faults);
  }
  out.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return out;
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()))];
}

}  // namespace

void photo_scroll(const fs::path& base, int count) {
  const fs::path folder = base / "photos";
  std::printf("making %d photos (%d distinct, %dx%d) ...\n", count, kDistinct, kWidth, kHeight);
  make_photos(folder, count);
  app::WindowConfig config;
  config.config_dir = base / "config";
  config.start_folder = folder / "grid";
  config.in_workspace = [](const fs::path&) { return false; };
  app::WindowConfig with_thumbnails = config;
  with_thumbnails.thumbnail_folders = app::ThumbnailFolders{base / "cache", base / "tmp"};

  ScrolledWindow previewing(std::move(with_thumbnails));
  const Scroll loading = scroll(previewing, std::nullopt);
  const Scroll made = scroll(previewing, loading.frames.size());
  ScrolledWindow plain(std::move(config));
  const Scroll tiles = scroll(plain, loading.frames.size());
  std::printf(
      "  previews made: median %.2f ms (on the processor %.2f), p99 %.2f ms, slowest %.2f ms\n",
      median(made.frames), median(made.on_cpu), percentile(made.frames, 0.99),
      *std::max_element(made.frames.begin(), made.frames.end()));
  const double slowest = *std::max_element(loading.frames.begin(), loading.frames.end());
  const double baseline = *std::max_element(tiles.frames.begin(), tiles.frames.end());
  const double p99 = percentile(loading.frames, 0.99), p99_tiles = percentile(tiles.frames, 0.99);
  const auto over =
      std::count_if(loading.frames.begin(), loading.frames.end(), [](double ms) { return ms > 8; });
  std::printf("scrolled %zu frames in %.1f s while the thumbnails were made; %ld over 8 ms\n",
              loading.frames.size(), loading.seconds, static_cast<long>(over));
  // A frame can run long because a virtual machine's host did not run this machine's
  // processors meanwhile (the thread seems to run on), because the window's thread worked that
  // long, because it was ready but another thread of this machine had the processor, or for the
  // rest: it slept on a lock or a file.
  for (const Scroll* pass : {&loading, &tiles}) {
    long host = 0, working = 0, queued = 0, other = 0;
    double all_queued = 0;
    for (std::size_t i = 0; i < pass->frames.size(); ++i) {
      all_queued += pass->run_queue[i];
      if (pass->frames[i] <= 8) continue;
      const double rest = pass->frames[i] - pass->on_cpu[i] - pass->run_queue[i];
      if (pass->stolen[i] > 0)
        ++host;
      else if (pass->on_cpu[i] >= std::max(pass->run_queue[i], rest))
        ++working;
      else if (pass->run_queue[i] >= rest)
        ++queued;
      else
        ++other;
    }
    std::printf(
        "  %s: frames over 8 ms with the host holding the processors: %ld, mostly working: %ld, "
        "mostly ready behind another thread: %ld, mostly asleep: %ld; ready behind another "
        "thread %.1f ms in all\n",
        pass == &loading ? "with thumbnails" : "type tiles only", host, working, queued, other,
        all_queued);
  }
  std::vector<double> faults(loading.faults.begin(), loading.faults.end());
  std::printf("  with thumbnails: page faults a frame: median %.0f, most %.0f\n", median(faults),
              *std::max_element(faults.begin(), faults.end()));
  int listed = 0;
  for (std::size_t i = 0; i < loading.frames.size() && listed < 12; ++i) {
    if (loading.frames[i] <= 8) continue;
    ++listed;
    std::printf(
        "    frame %zu: %.2f ms = ran %.2f + ready %.2f + asleep %.2f; host held %.0f ms; "
        "%ld page faults\n",
        i, loading.frames[i], loading.on_cpu[i], loading.run_queue[i],
        loading.frames[i] - loading.on_cpu[i] - loading.run_queue[i], loading.stolen[i],
        loading.faults[i]);
  }
  std::printf(
      "  with thumbnails: median %.2f ms (on the processor %.2f), p99 %.2f ms, slowest %.2f ms\n",
      median(loading.frames), median(loading.on_cpu), p99, slowest);
  std::printf(
      "  type tiles only: median %.2f ms (on the processor %.2f), p99 %.2f ms, slowest %.2f ms\n",
      median(tiles.frames), median(tiles.on_cpu), p99_tiles, baseline);
  const std::string what = "scroll " + std::to_string(count) + " photos while thumbnails load";
  print_result(what + ", slowest frame", fixed(slowest, 2, " ms"),
               fixed(baseline, 2, " ms (type tiles)"), fixed(slowest / baseline, 2), "<= 8 ms",
               slowest <= 8);
  print_result(what + ", 99th percentile frame", fixed(p99, 2, " ms"),
               fixed(p99_tiles, 2, " ms (type tiles)"), fixed(p99 / p99_tiles, 2), "<= 8 ms",
               p99 <= 8);
}

}  // namespace files::bench
