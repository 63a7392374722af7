// Remote accounts against real servers on loopback: how long listing a folder of 512 entries
// takes (connect, PROPFIND, parse) against listing the same 512 files on the local disk, and
// the window's frames while a server stalls before answering against its frames with no server
// traffic at all.
//
//   files_remote_bench [--rounds N] [--frames N]
//
// Runs Apache and nginx (tests/support/dav_servers) with the credential in the desktop keyring:
// start it under tests/support/with_keyring.sh. Frames are rendered offscreen at 1280 × 800.

#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "accounts/account_store.h"
#include "accounts/vault.h"
#include "bench_result.h"
#include "bench_support.h"
#include "dav_servers.h"
#include "files_app/file_explorer_widget.h"
#include "files_app/window_test_api.h"
#include "model/folder_listing.h"
#include "remote/operations.h"
#include "temp_folder.h"
#include "vask_ui/launch.h"

namespace {

namespace fs = std::filesystem;
namespace dav = files::testing::dav;
using files::bench::fail;
using files::bench::fixed;
using files::bench::median;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kProgram = "files_remote_bench";
// Each server gets this many files under list/, and every listing, remote or local, must return
// exactly this many or the run fails.
constexpr std::size_t kEntries = 512;
// A remote listing passes with a median of at most 50 ms; the longest frame while the slow server
// stalls passes at 16 ms or less.
constexpr double kListingTargetMs = 50;
constexpr double kFrameTargetMs = 16;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Returns 0 for an empty list; the durations given are never negative, so starting from 0 loses
// nothing.
double max_of(const std::vector<double>& values) {
  double out = 0;
  for (double v : values)
    out = std::max(out, v);
  return out;
}

/// The accounts the benchmark browses: one per server, and nginx's stalling location.
struct World {
  files::testing::TempFolder folder;
  files::remote::RemoteContext context;
  // Owns the started servers, which keep running as long as the World lives; the accounts written
  // in set_up point at their URLs.
  std::vector<std::unique_ptr<dav::DavServer>> servers;
};

void add_account(std::vector<accounts::Account>& store, accounts::vault::SecretVault& vault,
                 const std::string& id, const std::string& url) {
  // The account id doubles as its display name, and the shared test password goes into the keyring
  // under that id; a failed store ends the run.
  accounts::Account account{.id = id, .provider = "webdav", .name = id};
  account.settings.emplace("server_url", url);
  account.settings.emplace("username", std::string(dav::kUser));
  store.push_back(std::move(account));
  if (!vault.store(id, "bench", vask_net::SecretText{std::string(dav::kPassword)}))
    fail(kProgram, "cannot store the test credential in the keyring");
}

void set_up(World& w) {
  auto vault = accounts::vault::SecretVault::open();
  if (!vault) fail(kProgram, "no Secret Service (run under with_keyring.sh): " + vault.error());
  // The account list and the status file live in the temporary folder, and the CA file is the test
  // PKI's CA certificate.
  w.context.account_store = w.folder / "accounts.json";
  w.context.status_file = w.folder / "account-status.json";
  w.context.ca_file = dav::test_pki()->ca_cert;
  w.context.downloads = w.folder / "Downloads";
  std::vector<accounts::Account> store;
  // For each flavour a server is started and given 512 one-byte files under list/, and an account
  // named after the flavour points at its DAV URL; nginx also gets the "slow" account on its
  // /slow/ location, which the frame test browses.
  for (dav::Flavour flavour : {dav::Flavour::Apache, dav::Flavour::Nginx}) {
    auto started = dav::DavServer::start(flavour);
    if (!started) fail(kProgram, "cannot start a server: " + started.error());
    for (std::size_t i = 0; i < kEntries; ++i)
      (*started)->put_file("list/entry-" + std::to_string(i) + ".txt", "x");
    add_account(store, *vault, std::string(dav::flavour_name(flavour)), (*started)->dav_url());
    if (flavour == dav::Flavour::Nginx)
      add_account(store, *vault, "slow", (*started)->origin() + "/slow/");
    w.servers.push_back(std::move(*started));
  }
  // The accounts are written once, after both servers are up, to the store path the context names.
  if (!accounts::AccountStore::save(*w.context.account_store, store))
    fail(kProgram, "cannot write the account store");
}

void listing(World& w, int rounds) {
  for (const auto& server : w.servers) {
    const std::string id(dav::flavour_name(server->flavour()));
    // The local baseline lists the server's own list folder on disk, which holds the same 512
    // files the remote Browse returns.
    const fs::path local = server->root() / "list";
    std::vector<double> remote_ms, local_ms;
    for (int i = 0; i < rounds; ++i) {
      auto start = Clock::now();
      // Each round calls run_remote_operation anew, and the time covers the whole call.
      auto result = files::remote::run_remote_operation(
          {.account_id = id, .operation = files::remote::RemoteOperation::Browse, .path = "list"},
          w.context);
      remote_ms.push_back(ms_since(start));
      // A failed operation or a short listing ends the run, so no median is taken over broken
      // results.
      if (!result.outcome) fail(kProgram, id + ": " + result.outcome.error().text());
      const auto& entries = std::get<files::remote::RemoteListing>(*result.outcome).entries;
      if (entries.size() != kEntries) fail(kProgram, id + ": the listing is short");
      start = Clock::now();
      auto on_disk = files::model::load_folder_entries(
          local, [](const fs::path&) { return files::model::InWorkspace::No; },
          files::model::ListingView{});
      local_ms.push_back(ms_since(start));
      if (!on_disk || on_disk->size() != kEntries) fail(kProgram, "the local listing is short");
    }
    const double ours = median(remote_ms);
    const double base = median(local_ms);
    // The ratio printed is remote over local, but only the absolute 50 ms target decides pass or
    // fail.
    files::bench::print_result("remote listing, 512 entries, " + id + " on loopback",
                               fixed(ours, 2, " ms"),
                               fixed(base, 2, " ms (same 512 files listed on disk)"),
                               fixed(ours / base, 1), "<= 50 ms", ours <= kListingTargetMs);
  }
}

/// One frame as the host draws it: results taken, sync, layout, draw.
double frame(files::app::FileExplorerWidget& window, vask_ui::ShotFrame& shot) {
  const auto start = Clock::now();
  window.poll_background();
  shot.sync_and_layout(window);
  shot.draw(window);
  return ms_since(start);
}

void frames_while_stalled(World& w, int frames) {
  files::app::WindowConfig config;
  config.config_dir = w.folder / "config";
  // Idle frames show the first server's list folder straight from disk, 512 entries, so they cost
  // what an ordinary folder view costs.
  config.start_folder = w.servers.front()->root() / "list";
  config.in_workspace = [](const fs::path&) { return false; };
  config.remote = w.context;
  files::app::FileExplorerWidget window(std::move(config));
  vask_ui::ShotFrame shot({1280, 800}, vask_ui::Theme::screenshot());
  window.focus_changed(true);
  frame(window, shot);
  frame(window, shot);  // warm the text cache, as a real session's second frame would be

  // Baseline: frames with no remote traffic, taken after the two warm-up frames.
  std::vector<double> idle;
  for (int i = 0; i < frames; ++i)
    idle.push_back(frame(window, shot));

  // The stalling server answers only after a few seconds; the window draws all along.
  if (!window.perform(files::command::BrowseRemote{"slow", ""}).ok())
    fail(kProgram, "the slow browse did not start");
  std::vector<double> stalled;
  const auto started = Clock::now();
  // Draws frames for as long as the remote view is shown and busy. The 16 ms sleep paces them like
  // a display would, and after 60 s the run fails instead of hanging.
  while (inspect(window).showing_remote() && inspect(window).remote_view().shown().busy) {
    stalled.push_back(frame(window, shot));
    ::usleep(16'000);
    if (ms_since(started) > 60'000) fail(kProgram, "the slow server never answered");
  }
  const double waited = ms_since(started);
  // A wait shorter than half the server's configured delay means the stall never happened, so the
  // figures would measure nothing and the run fails.
  if (waited < 1000 * dav::DavServer::kSlowSeconds / 2.0)
    fail(kProgram, "the slow server answered at once; nothing was measured");

  // Finds the first longest stalled frame by index; printing it with the first frame's time tells
  // a cost at the start of the browse from one that comes later.
  std::size_t worst_at = 0;
  for (std::size_t i = 0; i < stalled.size(); ++i)
    if (stalled[i] > stalled[worst_at]) worst_at = i;
  std::fprintf(stderr, "longest stalled frame: #%zu of %zu (%.2f ms); first: %.2f ms\n", worst_at,
               stalled.size(), stalled[worst_at], stalled.front());
  // The longest stalled frame is set against the longest idle frame, but only the 16 ms target
  // decides pass.
  const double worst = max_of(stalled);
  const double worst_idle = max_of(idle);
  files::bench::print_result("longest frame while a server stalls " + fixed(waited / 1000, 1) +
                                 " s (" + std::to_string(stalled.size()) + " frames)",
                             fixed(worst, 2, " ms"),
                             fixed(worst_idle, 2, " ms (longest of frames with no traffic)"),
                             fixed(worst / worst_idle, 2), "<= 16 ms", worst <= kFrameTargetMs);
  // Reported for comparison only: the target column is a dash and the result always passes.
  files::bench::print_result("median frame while a server stalls", fixed(median(stalled), 2, " ms"),
                             fixed(median(idle), 2, " ms (median with no traffic)"),
                             fixed(median(stalled) / median(idle), 2), "-", true);
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  // Overwrite 0 keeps a platform the caller already set and falls back to offscreen otherwise.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int rounds = 21;
  int frames = 120;
  files::bench::parse_options(argc, argv, kProgram,
                              {{"--rounds", [&](const std::string& v) { rounds = std::stoi(v); }},
                               {"--frames", [&](const std::string& v) { frames = std::stoi(v); }}});
  World world;
  set_up(world);
  // At least one listing round and five frames, whatever the options say, so the medians and
  // maxima have samples.
  listing(world, std::max(1, rounds));
  frames_while_stalled(world, std::max(5, frames));
  return 0;
}
