// Makes thumbnails of 256 pixels of generated 4000 x 3000 JPEG photos three ways on the same
// files: through ThumbnailService (as the explorer creates it, with a fresh disk cache), with
// vipsthumbnail (libvips-tools), and with a bare libjpeg-turbo DCT-scaling loop on as many
// threads as there are cores. The photos are written first and read once, so every run finds
// them in the page cache. Then a new process opens the filled disk cache and asks for the
// thumbnails one at a time: the cost of a warm hit.
//
//   thumbnail_bench [--dir /tmp] [--count 200] [--width 4000] [--height 3000] [--rounds 3]
//
// The photos live in a private folder under --dir, removed at the end.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bare_jpeg_loop.h"
#include "bench_result.h"
#include "bench_support.h"
#include "camera_photo.h"
#include "image_fixtures.h"
#include "temp_folder.h"
#include "thumbnail/service.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using files::bench::fixed;
using files::bench::median;
using thumbnail::cache::ThumbKey;

constexpr int kEdge = 256;
constexpr const char* kProgram = "thumbnail_bench";

struct Options {
  fs::path dir = "/tmp";
  int count = 200;
  int width = 4000;
  int height = 3000;
  int rounds = 3;
};

Options parse(int argc, char** argv) {
  Options o;
  files::bench::parse_options(
      argc, argv, kProgram,
      {{"--dir", [&](const std::string& v) { o.dir = v; }},
       {"--count", [&](const std::string& v) { o.count = std::max(1, std::stoi(v)); }},
       {"--width", [&](const std::string& v) { o.width = std::max(16, std::stoi(v)); }},
       {"--height", [&](const std::string& v) { o.height = std::max(16, std::stoi(v)); }},
       {"--rounds", [&](const std::string& v) { o.rounds = std::max(1, std::stoi(v)); }}});
  return o;
}

std::vector<fs::path> make_photos(const fs::path& folder, const Options& o) {
  fs::create_directories(folder);
  std::vector<fs::path> paths(static_cast<std::size_t>(o.count));
  std::atomic<int> next = 0;
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t) {
    pool.emplace_back([&] {
      for (int i = next++; i < o.count; i = next++) {
        const auto bytes = thumbnail::testing::jpeg(o.width, o.height,
                                                    files::bench::camera_photo(i), {.quality = 90});
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04d.jpg", i);
        paths[static_cast<std::size_t>(i)] = folder / name;
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
      }
    });
  }
  for (auto& thread : pool)
    thread.join();
  return paths;
}

ThumbKey key_of(const fs::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return ThumbKey::of_path_meta(path, st.st_mtim.tv_sec * 1000LL + st.st_mtim.tv_nsec / 1000000,
                                static_cast<std::uint64_t>(st.st_size), kEdge);
}

/// The explorer's service over `cache`, asked for every photo at once, as a grid of them would
/// on its first frame; returns when all are made.
void through_service(const std::vector<fs::path>& photos, const fs::path& cache) {
  fs::remove_all(cache);
  auto store = thumbnail::cache::CacheStore::open(cache, 512, 4096);
  if (!store) files::bench::fail(kProgram, sys::describe(store.error()));
  thumbnail::service::ThumbnailService service(*store, 4, kEdge, [] {});
  for (const auto& path : photos) {
    (void)service.request_file(key_of(path), thumbnail::category::Category::Image, path);
  }
  if (!service.block_until_idle(std::chrono::minutes(10))) files::bench::fail(kProgram, "stuck");
  for (const auto& path : photos) {
    const auto answer =
        service.request_file(key_of(path), thumbnail::category::Category::Image, path);
    if (answer.status != thumbnail::service::Status::Ready) {
      files::bench::fail(kProgram, "no thumbnail of " + path.string());
    }
  }
}

void with_vips(const std::vector<fs::path>& photos, const fs::path& out) {
  fs::remove_all(out);
  fs::create_directories(out);
  std::vector<std::string> args = {"vipsthumbnail", "-s", std::to_string(kEdge), "-o",
                                   (out / "%s.jpg").string()};
  for (const auto& path : photos)
    args.push_back(path.string());
  files::bench::run_tool(kProgram, args);
}

double seconds_of(const std::function<void()>& run) {
  const auto start = Clock::now();
  run();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

namespace {

/// The child process: a new service on the filled disk cache, asked for one photo at a time;
/// each request is timed until its thumbnail is in hand. Prints its own result line.
int warm_hits(const fs::path& cache, const fs::path& photos_dir) {
  std::vector<fs::path> photos;
  for (const auto& item : fs::directory_iterator(photos_dir))
    photos.push_back(item.path());
  std::sort(photos.begin(), photos.end());
  auto store = thumbnail::cache::CacheStore::open(cache, 512, 4096);
  if (!store) files::bench::fail(kProgram, sys::describe(store.error()));
  std::mutex lock;
  std::condition_variable woken;
  int wakes = 0;
  thumbnail::service::ThumbnailService service(*store, 4, kEdge, [&] {
    std::lock_guard guard(lock);
    ++wakes;
    woken.notify_all();
  });
  std::vector<double> latencies;
  for (const auto& path : photos) {
    const auto start = Clock::now();
    const ThumbKey key = key_of(path);
    for (;;) {
      std::unique_lock guard(lock);
      const int seen = wakes;
      guard.unlock();
      const auto answer = service.request_file(key, thumbnail::category::Category::Image, path);
      if (answer.status == thumbnail::service::Status::Ready) break;
      if (answer.status == thumbnail::service::Status::None) files::bench::fail(kProgram, "miss");
      guard.lock();
      woken.wait(guard, [&] { return wakes != seen; });
    }
    latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  const double typical = median(latencies);
  const double worst = *std::max_element(latencies.begin(), latencies.end());
  std::printf("warm hits: %zu thumbnails, median %.3f ms, slowest %.3f ms\n", latencies.size(),
              typical, worst);
  files::bench::print_result("thumbnail warm disk-cache hit, new process (median)",
                             fixed(typical, 3, " ms"), "-", "-", "<= 1 ms", typical <= 1.0);
  return 0;
}

struct Round {
  double ours, vips, bare;
};

Round one_round(int round, const std::vector<fs::path>& photos, const fs::path& work,
                unsigned cores) {
  Round r{};
  const std::vector<std::pair<double*, std::function<void()>>> runs = {
      {&r.ours, [&] { through_service(photos, work / "cache"); }},
      {&r.vips, [&] { with_vips(photos, work / "vips"); }},
      {&r.bare, [&] { files::bench::bare_jpeg_loop(photos, kEdge, cores); }}};
  // Each round starts with another contender, so none always runs on a freshly idle machine.
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const auto& [slot, run] = runs[(i + static_cast<std::size_t>(round)) % runs.size()];
    *slot = seconds_of(run);
  }
  std::printf("  round %d: service %.3f s, vipsthumbnail %.3f s, bare loop %.3f s\n", round + 1,
              r.ours, r.vips, r.bare);
  return r;
}

void report(const Options& o, const std::vector<Round>& rounds, unsigned cores) {
  std::vector<double> ours, vs_vips, vs_bare;
  for (const Round& r : rounds) {
    ours.push_back(r.ours);
    vs_vips.push_back(r.vips / r.ours);
    vs_bare.push_back(r.bare / r.ours);
  }
  const auto rate = [&](double seconds) { return fixed(o.count / seconds, 1, " /s"); };
  std::vector<double> vips, bare;
  for (const Round& r : rounds)
    vips.push_back(r.vips), bare.push_back(r.bare);
  const std::string what = std::to_string(o.count) + " JPEGs " + std::to_string(o.width) + "x" +
                           std::to_string(o.height) + " to 256 px";
  const double ratio_vips = median(vs_vips), ratio_bare = median(vs_bare);
  files::bench::print_result(what + " vs vipsthumbnail", rate(median(ours)),
                             rate(median(vips)) + " (vipsthumbnail)", fixed(ratio_vips, 2),
                             ">= 2.5x", ratio_vips >= 2.5);
  files::bench::print_result(
      what + " vs bare DCT-scaling loop", rate(median(ours)),
      rate(median(bare)) + " (libjpeg-turbo, " + std::to_string(cores) + " threads)",
      fixed(ratio_bare, 2), ">= 0.9x", ratio_bare >= 0.9);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc == 4 && std::string(argv[1]) == "--warm-hits") return warm_hits(argv[2], argv[3]);
  const Options o = parse(argc, argv);
  const files::testing::TempFolder fixture(o.dir);
  const fs::path& work = fixture.path();
  // The shared thumbnail cache is looked up as in the explorer, and found empty.
  ::setenv("XDG_CACHE_HOME", (work / "xdg-cache").c_str(), 1);
  std::printf("making %d photos of %dx%d in %s ...\n", o.count, o.width, o.height, work.c_str());
  const std::vector<fs::path> photos = make_photos(work / "photos", o);
  std::uintmax_t bytes = 0;
  for (const auto& p : photos)
    bytes += fs::file_size(p);
  std::printf("photos: %.1f MiB in all\n", bytes / 1048576.0);
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  files::bench::bare_jpeg_loop(photos, kEdge, cores);  // reads every file once: page cache warm
  std::vector<Round> rounds;
  for (int round = 0; round < o.rounds; ++round) {
    rounds.push_back(one_round(round, photos, work, cores));
  }
  report(o, rounds, cores);
  through_service(photos, work / "cache");  // the cache the new process finds
  files::bench::run_tool(kProgram, {"/proc/self/exe", "--warm-hits", (work / "cache").string(),
                                    (work / "photos").string()});
  return 0;
}
