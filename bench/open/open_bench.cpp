// Opening a huge folder end to end against the system calls it cannot avoid, in one run:
// the real program is started on a folder of 100,000 entries and renders its first frame
// headless (screenshot mode), and again on an empty folder; the difference is what the folder
// costs. The floor is readdir and one fstatat per entry in plain C on the same folder.
//
//   files_open_bench --program PATH [--dir /dev/shm] [--entries 100000] [--rounds 7]
//
// Also prints the peak resident memory and the page faults of both runs: memory churn costs
// wall time directly here (a page fault is about 11 µs on these machines).

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_result.h"
#include "bench_support.h"
#include "floor.h"
#include "folder_fixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr std::string_view kName = "files_open_bench";

struct Run {
  double ms = 0;
  double cpu_ms = 0;  // user and system time of the whole process
  double peak_mib = 0;
  long page_faults = 0;
};

double cpu_ms_of(const rusage& usage) {
  auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

/// One start of the program on `folder`, timed from the spawn to the line that says the frame
/// is written (what comes after it, the frame check and tearing down, is no user's wait).
Run open_once(const std::string& program, const fs::path& folder, const fs::path& scratch) {
  const std::string out = (scratch / "frame.png").string();
  std::vector<std::string> args = {program,  "--screenshot", "grid",
                                   "--size", "1280x800",     "--out",
                                   out,      "--path",       folder.string()};
  std::vector<char*> argv;
  for (auto& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) files::bench::fail(kName, "pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
    files::bench::fail(kName, "cannot start " + program);
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  // The frame is on disk when the program says so.
  char buffer[256];
  ssize_t got = 0;
  while ((got = ::read(pipe_fds[0], buffer, sizeof buffer)) < 0 && errno == EINTR) {
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  while (got > 0)
    got = ::read(pipe_fds[0], buffer, sizeof buffer);
  ::close(pipe_fds[0]);
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    files::bench::fail(kName, program + " failed on " + folder.string());
  }
  return {ms, cpu_ms_of(usage), static_cast<double>(usage.ru_maxrss) / 1024.0, usage.ru_minflt};
}

struct FloorRun {
  double ms = 0;
  double cpu_ms = 0;
};

FloorRun floor_once(const fs::path& folder) {
  rusage before{}, after{};
  ::getrusage(RUSAGE_SELF, &before);
  const auto start = Clock::now();
  unsigned long checksum = 0;
  if (floor_list_folder(folder.c_str(), 0, &checksum) < 0) files::bench::fail(kName, "floor");
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  ::getrusage(RUSAGE_SELF, &after);
  return {ms, cpu_ms_of(after) - cpu_ms_of(before)};
}

struct Medians {
  Run big, empty;
  FloorRun floor;
};

/// Alternates the three measurements, so all of them see the same caches and load.
Medians measure(const std::string& program, const fs::path& big, const fs::path& empty,
                const fs::path& scratch, int rounds) {
  std::vector<double> big_ms, empty_ms, floor_ms, big_cpu, empty_cpu, floor_cpu;
  Medians m;
  for (int r = 0; r < rounds; ++r) {
    const FloorRun f = floor_once(big);
    floor_ms.push_back(f.ms);
    floor_cpu.push_back(f.cpu_ms);
    Run e = open_once(program, empty, scratch);
    Run b = open_once(program, big, scratch);
    empty_ms.push_back(e.ms);
    big_ms.push_back(b.ms);
    empty_cpu.push_back(e.cpu_ms);
    big_cpu.push_back(b.cpu_ms);
    m.empty = e;
    m.big = b;
  }
  m.big.ms = files::bench::median(big_ms);
  m.empty.ms = files::bench::median(empty_ms);
  m.big.cpu_ms = files::bench::median(big_cpu);
  m.empty.cpu_ms = files::bench::median(empty_cpu);
  m.floor = {files::bench::median(floor_ms), files::bench::median(floor_cpu)};
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  std::string program;
  fs::path dir = "/dev/shm";
  int entries = 100000;
  int rounds = 7;
  files::bench::parse_options(argc, argv, kName,
                              {{"--program", [&](const std::string& v) { program = v; }},
                               {"--dir", [&](const std::string& v) { dir = v; }},
                               {"--entries", [&](const std::string& v) { entries = std::stoi(v); }},
                               {"--rounds", [&](const std::string& v) { rounds = std::stoi(v); }}});
  if (program.empty()) files::bench::fail(kName, "--program PATH is required");
  const fs::path scratch = dir / ("files-open-bench-" + std::to_string(::getpid()));
  const fs::path big = scratch / "big";
  const fs::path empty = scratch / "empty";
  fs::create_directories(empty);
  if (!files::bench::make_busy_folder(big, entries)) files::bench::fail(kName, "fixture");
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("VASK_WORKSPACE_ROOTS", "", 1);

  const Medians m = measure(program, big, empty, scratch, rounds);
  const double folder_ms = m.big.ms - m.empty.ms;
  const double ratio = folder_ms / m.floor.ms;
  const double folder_cpu = m.big.cpu_ms - m.empty.cpu_ms;
  const double cpu_ratio = folder_cpu / m.floor.cpu_ms;
  const std::string n = std::to_string(entries);
  files::bench::print_result(
      "open a folder of " + n + " entries, first frame (start-up subtracted)",
      files::bench::fixed(folder_ms, 1, " ms"), files::bench::fixed(m.floor.ms, 1, " ms"),
      files::bench::fixed(ratio, 2), "<= 1.5x floor", ratio <= 1.5);
  // Processor time is less disturbed by other work on a shared machine than wall time.
  files::bench::print_result("same, processor time (user + system)",
                             files::bench::fixed(folder_cpu, 1, " ms"),
                             files::bench::fixed(m.floor.cpu_ms, 1, " ms"),
                             files::bench::fixed(cpu_ratio, 2), "<= 1.5x floor", cpu_ratio <= 1.5);
  std::printf("open %s entries: %.1f ms, empty folder: %.1f ms, floor: %.1f ms\n", n.c_str(),
              m.big.ms, m.empty.ms, m.floor.ms);
  std::printf("peak RSS: %.1f MiB (empty folder %.1f MiB), %.0f bytes per entry\n", m.big.peak_mib,
              m.empty.peak_mib, (m.big.peak_mib - m.empty.peak_mib) * 1048576.0 / entries);
  std::printf("page faults: %ld (empty folder %ld), %ld more\n", m.big.page_faults,
              m.empty.page_faults, m.big.page_faults - m.empty.page_faults);
  fs::remove_all(scratch);
  return 0;
}
