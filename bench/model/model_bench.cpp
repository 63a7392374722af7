// Folder listing against its syscall floor, measured side by side in one run:
//   1. listing + hiding dot-files + Name sort of a 100,000-entry folder outside the workspace;
//   2. the same for a 10,000-file workspace folder whose files carry all seven attributes;
//   3. sorting 100,000 listed entries by Name.
// Usage: files_model_bench [base folder, default /dev/shm] [rounds, default 7]
#include <fcntl.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_result.h"
#include "collab_types/sample_documents.h"
#include "floor.h"
#include "folder_fixture.h"
#include "model/entry_sort.h"
#include "model/folder_listing.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using files::model::FileEntry;
using files::model::InWorkspace;
using Clock = std::chrono::steady_clock;

void die(const std::string& what) {
  std::fprintf(stderr, "files_model_bench: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

void touch(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) die("create " + path.string());
  ::close(fd);
}

void make_plain_fixture(const fs::path& dir, int count) {
  if (!files::bench::make_busy_folder(dir, count)) die("create the folder " + dir.string());
}

void make_workspace_fixture(const fs::path& dir, int count) {
  namespace samples = collab_types::testing;
  fs::create_directories(dir);
  const std::string record_id(16, '\x11');
  const std::string content_hash(32, '\x22');
  const std::string availability = samples::availability_json();
  const std::string share = samples::share_json(1);
  const std::string history = samples::history_json();
  const std::string metadata = samples::metadata_json();
  const std::pair<const char*, const std::string*> attributes[] = {
      {"user.vask.availability", &availability}, {"user.vask.share", &share},
      {"user.vask.history", &history},           {"user.vask.metadata", &metadata},
      {"user.vask.record-id", &record_id},       {"user.vask.content-hash", &content_hash}};
  for (int i = 0; i < count; ++i) {
    const fs::path path = dir / ("shared file " + std::to_string(i) + ".txt");
    touch(path);
    for (const auto& [name, value] : attributes) {
      if (::setxattr(path.c_str(), name, value->data(), value->size(), 0) != 0) die(name);
    }
    if (::setxattr(path.c_str(), "user.vask.sync", "local", 5, 0) != 0) die("user.vask.sync");
  }
}

// Wall time and this process's CPU time (user and system) of one run. Other builds on a
// shared machine stretch the wall time; the CPU time shows the work itself.
struct Times {
  double wall = 1e9;
  double cpu = 1e9;
};

double cpu_seconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

Times times_of(const std::function<void()>& run) {
  const auto start = Clock::now();
  const double cpu_start = cpu_seconds();
  run();
  return {std::chrono::duration<double>(Clock::now() - start).count(), cpu_seconds() - cpu_start};
}

void keep_best(Times& best, const Times& t) {
  best.wall = std::min(best.wall, t.wall);
  best.cpu = std::min(best.cpu, t.cpu);
}

struct Pair {
  Times ours;
  Times floor;
};

// Alternates the two measurements and keeps the best of each, so both see the same caches
// and the same background load.
Pair measure(
    int rounds, const std::function<void()>& ours, const std::function<void()>& floor,
    const std::function<void()>& between = [] {}) {
  Pair best;
  for (int r = 0; r < rounds; ++r) {
    keep_best(best.floor, times_of(floor));
    between();
    keep_best(best.ours, times_of(ours));
  }
  return best;
}

std::vector<FileEntry> list_hide_sort(const fs::path& dir, InWorkspace in_workspace) {
  // As the window lists a folder: without dot-files, by Name.
  auto listed = files::model::load_folder_entries(
      dir, [in_workspace](const fs::path&) { return in_workspace; }, files::model::ListingView{});
  if (!listed) {
    std::fprintf(stderr, "listing %s failed: %s\n", dir.c_str(), listed.error().c_str());
    std::exit(1);
  }
  return std::move(*listed);
}

// Printed at the end, so the floor's reads cannot be optimised away.
unsigned long floor_checksum = 0;

void floor_run(const fs::path& dir, int with_attributes) {
  unsigned long checksum = 0;
  if (floor_list_folder(dir.c_str(), with_attributes, &checksum) < 0) die("floor " + dir.string());
  floor_checksum += checksum;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path base = argc > 1 ? argv[1] : "/dev/shm";
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  const files::testing::TempFolder fixtures(base);
  const fs::path& root = fixtures.path();
  const fs::path plain = root / "plain";
  const fs::path workspace = root / "workspace";
  std::printf("fixtures in %s (%d rounds, best of each)\n", root.c_str(), rounds);
  make_plain_fixture(plain, 100000);
  make_workspace_fixture(workspace, 10000);

  // The window keeps the listed entries; releasing the previous list is not part of a listing,
  // so each result is moved out and dropped outside the timed region.
  std::vector<FileEntry> kept;
  auto keep = [&](std::vector<FileEntry> entries) { kept = std::move(entries); };
  const Pair plain_pair = measure(
      rounds, [&] { keep(list_hide_sort(plain, InWorkspace::No)); }, [&] { floor_run(plain, 0); },
      [&] { kept.clear(); });
  const std::size_t shown = kept.size();
  const Pair workspace_pair = measure(
      rounds, [&] { keep(list_hide_sort(workspace, InWorkspace::Yes)); },
      [&] { floor_run(workspace, 1); }, [&] { kept.clear(); });
  const auto with_state = std::count_if(kept.begin(), kept.end(), [](const FileEntry& e) {
    return e.availability && e.share && e.history && e.metadata && e.record_id && e.content_hash &&
           e.sync_state;
  });

  auto unsorted = files::model::list_folder(plain, InWorkspace::No);
  if (!unsorted) die("list " + plain.string());
  Times sort_best;
  for (int r = 0; r < rounds; ++r) {
    std::vector<FileEntry> copy = *unsorted;
    keep_best(sort_best, times_of([&] {
                files::model::sort_entries(copy, files::model::SortKey::Name,
                                           files::model::SortOrder::Ascending);
              }));
  }

  std::printf("%-52s %9s %9s %6s %9s %9s %6s  %s\n", "figure", "ours ms", "floor ms", "ratio",
              "ours cpu", "floor cpu", "ratio", "target");
  auto row = [](const char* figure, const Pair& p, double target) {
    const double wall = p.ours.wall / p.floor.wall;
    const double cpu = p.ours.cpu / p.floor.cpu;
    std::printf("%-52s %9.1f %9.1f %6.2f %9.1f %9.1f %6.2f  <= %.1fx %s\n", figure,
                p.ours.wall * 1e3, p.floor.wall * 1e3, wall, p.ours.cpu * 1e3, p.floor.cpu * 1e3,
                cpu, target, wall <= target ? "ok" : "MISSED");
    using files::bench::fixed;
    files::bench::print_result(figure, fixed(p.ours.wall * 1e3, 1, " ms"),
                               fixed(p.floor.wall * 1e3, 1, " ms (C floor)"), fixed(wall, 2),
                               "<= " + fixed(target, 1) + "x", wall <= target);
  };
  row("list+hide+sort 100,000 entries, outside workspace", plain_pair, 1.5);
  row("list+hide+sort 10,000 workspace files, 7 attributes", workspace_pair, 1.3);
  std::printf("%-52s %9.1f %9s %6s %9.1f %9s %6s  <= 40 ms %s\n", "sort 100,000 entries by Name",
              sort_best.wall * 1e3, "-", "-", sort_best.cpu * 1e3, "-", "-",
              sort_best.wall <= 0.040 ? "ok" : "MISSED");
  files::bench::print_result("sort 100,000 entries by Name",
                             files::bench::fixed(sort_best.wall * 1e3, 1, " ms"), "-", "-",
                             "<= 40 ms", sort_best.wall <= 0.040);
  std::printf(
      "(%zu entries shown of 100,000; %zu of 10,000 workspace files with all seven; "
      "floor checksum %lu)\n",
      shown, static_cast<std::size_t>(with_state), floor_checksum);
  return 0;
}
