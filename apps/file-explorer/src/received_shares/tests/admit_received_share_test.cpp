/*
 * Tests admit_received_share against a workspace simulator's received-file service reached through
 * a connected descriptor. Each test gets a temporary folder whose backing tree holds
 * Reports/report.txt. It also gets a one-day share link to that file and a running service. By
 * default the service answers with the workspace's own admission; when `scripted` is set it
 * answers with that response instead. The cases cover admitted and refused links, the longest
 * link, every broken or silent answer, the order in which the two environment variables are looked
 * up, and running out of descriptors.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "i18n/i18n.h"
#include "message_matcher.h"
#include "received_shares/received_share.h"
#include "scoped_env.h"
#include "temp_folder.h"
#include "workspace_sim/received_file_service.h"
#include "workspace_sim/workspace.h"

namespace files::received_shares {
namespace {

using namespace std::chrono_literals;
using namespace collab_messages;
using files::testing::is_message;
using files::testing::ScopedEnv;
using workspace_sim::FaultMode;

// One day in milliseconds: 24 × 60 × 60 × 1000 = 86,400,000, added to now_ms() to set the link's
// expiry.
constexpr std::uint64_t kDayMs = 86'400'000;

// Wall-clock milliseconds since the epoch, the unit the share request's expiry is given in.
std::uint64_t now_ms() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count());
}

// The received-file service as the desktop runtime hands it to the program: a connected
// descriptor named by VASK_SERVICE_FD_VASK_FS (or _FS), answered by the workspace simulator's
// records (not mounted here: the admission answers paths in the folder it would be mounted at).
struct AdmitTest : ::testing::Test {
  files::testing::TempFolder folder;
  std::filesystem::path dir = folder.path();
  std::unique_ptr<workspace_sim::Workspace> workspace;
  std::string link;
  // When set, the service answers with this response and never consults the workspace.
  std::optional<ReceivedResponse> scripted;
  std::unique_ptr<workspace_sim::ReceivedFileService> service;
  // Held as optionals so TearDown can restore the environment before the service and its
  // descriptor are destroyed.
  std::optional<ScopedEnv> vask_fs, fs;

  // The order matters: the workspace must exist before a link can be made, and the service must be
  // started before its client descriptor can be published.
  void SetUp() override {
    std::filesystem::create_directories(dir / "backing" / "Reports");
    std::ofstream(dir / "backing" / "Reports" / "report.txt") << "numbers\n";
    workspace_sim::Options options;
    options.mount_point = dir / "Workspace";
    auto opened = workspace_sim::Workspace::open(dir / "backing", options);
    ASSERT_TRUE(opened) << opened.error();
    workspace = std::move(*opened);
    link = make_link("Reports/report.txt");
    service = start_service();
    vask_fs.emplace("VASK_SERVICE_FD_VASK_FS", std::to_string(service->client_fd()).c_str());
    // VASK_SERVICE_FD_FS is given no value, so only the first variable names a service unless a
    // test sets it.
    fs.emplace("VASK_SERVICE_FD_FS", nullptr);
  }
  // Releases in reverse order of SetUp: the environment first, then the service, then the
  // workspace.
  void TearDown() override {
    vask_fs.reset();
    fs.reset();
    service.reset();
    workspace.reset();
  }
  /// A link of unlimited uses for a day.
  std::string make_link(std::string_view rel) {
    // The record id is copied only when the attribute is present and exactly the size of a UUID;
    // otherwise `record` keeps its default value.
    auto id = workspace->read_attribute(rel, "user.vask.record-id");
    collab_types::Uuid record;
    if (id && *id && (*id)->size() == record.bytes.size())
      std::copy((*id)->begin(), (*id)->end(), record.bytes.begin());
    auto made = workspace->handle_share(
        ShareLinkRequest{record, SharePermission::View, now_ms() + kDayMs, std::nullopt});
    EXPECT_TRUE(std::holds_alternative<ShareLink>(made));
    // On failure the EXPECT above has already recorded it, and an empty link is returned so the
    // test can go on.
    return std::holds_alternative<ShareLink>(made) ? std::get<ShareLink>(made).link : "";
  }
  std::unique_ptr<workspace_sim::ReceivedFileService> start_service() {
    auto started = workspace_sim::ReceivedFileService::start([this](const ReceivedRequest& r) {
      if (scripted) return *scripted;
      return workspace->admit_link(std::get<AdmitLinkRequest>(r.body).link);
    });
    EXPECT_TRUE(started);
    return started ? std::move(*started) : nullptr;
  }
  // Defaults to the fixture's link and a 5 s limit, well above anything a working service needs.
  ReceivedShareOutcome admit(std::optional<std::string> text = std::nullopt,
                             std::chrono::milliseconds limit = 5s) {
    return admit_received_share(text.value_or(link), wire_frame::deadline_after(limit));
  }
  // Turns an admission into the fixed text "(admitted)" so that both kinds of outcome compare as
  // strings in failure messages.
  std::string notice_of(const ReceivedShareOutcome& outcome) {
    return std::holds_alternative<Notice>(outcome) ? std::get<Notice>(outcome).text : "(admitted)";
  }
};

TEST_F(AdmitTest, AnAdmittedLinkNamesTheFolderOfTheItem) {
  const auto outcome = admit();
  // The item is Reports/report.txt, so the admission names its folder below the mount point and
  // reports it ready.
  EXPECT_EQ(outcome, ReceivedShareOutcome(Admitted{dir / "Workspace" / "Reports", true}));
  ASSERT_EQ(service->requests().size(), 1u);
  EXPECT_EQ(service->requests()[0], (ReceivedRequest{1, AdmitLinkRequest{link}}));
  // The runtime's descriptor stays open and serves the next call.
  EXPECT_NE(::fcntl(service->client_fd(), F_GETFD), -1);
  // A second call over the same descriptor gives the same outcome.
  EXPECT_EQ(admit(), outcome);
}

TEST_F(AdmitTest, WhatTheServiceAnswers) {
  // The grant id is the link's last path segment; revoking it makes the service refuse with
  // LinkRevoked, which appears as its code in the refused notice.
  const std::string grant_id = link.substr(link.rfind('/') + 1);
  workspace->handle_share(RevokeGrantRequest{*collab_types::Uuid::parse(grant_id)});
  EXPECT_EQ(notice_of(admit()),
            i18n::t_args("files-received-refused", {{"code", std::string("LinkRevoked")}}));
  EXPECT_EQ(notice_of(admit("vask://shared-file/unknown")),
            i18n::t_args("files-received-refused", {{"code", std::string("UnknownLink")}}));
  // Content not on this device yet: admitted, but the item is not there yet.
  std::ofstream(dir / "backing" / "remote.txt") << "far away\n";
  workspace->item_created("remote.txt");
  ASSERT_TRUE(workspace->set_availability(
      "remote.txt", {.residency = workspace_sim::AvailabilitySetup::Residency::NotResident}));
  // A non-resident item is still admitted, but only with the mount folder and ready false.
  EXPECT_EQ(admit(make_link("remote.txt")),
            ReceivedShareOutcome(Admitted{dir / "Workspace", false}));
  scripted = ReceivedResponse{.body = ShareAdmitted{true, {{}, "x", std::nullopt}}};
  // This scripted admission gives Admitted with no local path, though still ready.
  EXPECT_EQ(admit(), ReceivedShareOutcome(Admitted{std::nullopt, true}));
  scripted = ReceivedResponse{.body = RetryQueued{}};
  // RetryQueued is not an answer to an admission request, so it becomes the wrong-response notice.
  EXPECT_EQ(notice_of(admit()), i18n::t("files-received-wrong-response"));
}

TEST_F(AdmitTest, ALinkOf16384BytesReachesTheServiceWhole) {
  const std::string longest = "vask://" + std::string(kMaxShareLinkBytes - 7, 'x');
  admit(longest);
  ASSERT_EQ(service->requests().size(), 1u);
  EXPECT_EQ(std::get<AdmitLinkRequest>(service->requests()[0].body).link, longest);
}

// Every broken answer is one notice, and none waits for the time limit (5 s here); a service
// closing the connection takes it away for later calls, so each case gets a fresh service.
TEST_F(AdmitTest, EveryBrokenAnswerHasItsNotice) {
  struct Case {
    FaultMode fault;
    const char* id;
  };
  const Case cases[] = {
      {FaultMode::OversizeFrame, "files-received-response-too-large"},
      {FaultMode::EmptyFrame, "files-received-response-too-large"},
      {FaultMode::CloseMidFrame, "files-received-response-truncated"},
      {FaultMode::CloseBeforeAnswer, "files-received-no-response"},
      {FaultMode::TrailingByte, "files-received-response-invalid"},
  };
  for (const Case& c : cases) {
    // Assigning to `service` destroys the previous service, so a connection closed by an earlier
    // fault cannot affect this case.
    service = start_service();
    service->set_fault(c.fault);
    // Overrides the fixture's descriptor for this iteration only.
    ScopedEnv env("VASK_SERVICE_FD_VASK_FS", std::to_string(service->client_fd()).c_str());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(notice_of(admit()), i18n::t(c.id)) << workspace_sim::fault_mode_name(c.fault);
    // Two seconds is well under the 5 s limit, so a case that waited for the deadline would fail
    // here.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
  }
}

TEST_F(AdmitTest, ASilentServiceIsBoundedByTheTimeLimit) {
  service->set_fault(FaultMode::Silent);
  const auto started = std::chrono::steady_clock::now();
  // A 300 ms limit: the notice may come no earlier than the deadline and not much later.
  EXPECT_EQ(notice_of(admit(std::nullopt, 300ms)), i18n::t("files-received-no-response"));
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_GE(took, 300ms);
  EXPECT_LT(took, 2s);
}

TEST_F(AdmitTest, TheServiceIsFoundAsVaskFsThenAsFs) {
  auto other = start_service();
  std::ofstream(dir / "plain") << "x";
  // A descriptor open on a regular file, for the case where the variable names something that is
  // not a service connection.
  const int plain = ::open((dir / "plain").c_str(), O_RDONLY | O_CLOEXEC);
  struct Case {
    const char* name;
    std::optional<std::string> vask_fs_value, fs_value;
    std::string notice;  // empty: admitted
    workspace_sim::ReceivedFileService* reached;
  };
  const std::string ours = std::to_string(service->client_fd());
  const std::string theirs = std::to_string(other->client_fd());
  // "1000000" names no open descriptor, so the lookup falls through to VASK_SERVICE_FD_FS; a
  // regular file is refused without falling through.
  const Case cases[] = {
      {"only fs", std::nullopt, theirs, "", other.get()},
      {"vask-fs first", ours, theirs, "", service.get()},
      {"vask-fs not a descriptor: fs", "1000000", theirs, "", other.get()},
      {"neither", std::nullopt, std::nullopt, i18n::t("files-received-not-available"), nullptr},
      {"a regular file is not usable", std::to_string(plain), std::nullopt,
       i18n::t("files-received-fd-invalid"), nullptr},
  };
  for (const Case& c : cases) {
    ScopedEnv a("VASK_SERVICE_FD_VASK_FS", c.vask_fs_value ? c.vask_fs_value->c_str() : nullptr);
    ScopedEnv b("VASK_SERVICE_FD_FS", c.fs_value ? c.fs_value->c_str() : nullptr);
    // Counting requests before and after shows which of the two services the call actually
    // reached.
    const std::size_t before = c.reached ? c.reached->requests().size() : 0;
    const auto outcome = admit();
    EXPECT_EQ(c.notice.empty() ? "(admitted)" : c.notice, notice_of(outcome)) << c.name;
    if (c.reached) {
      EXPECT_EQ(c.reached->requests().size(), before + 1) << c.name;
    }
  }
  ::close(plain);
}

// With the descriptor table full, the runtime or the duplicate cannot be made. The limit is
// set just above the descriptors in use, so the call gets exactly as far as each case says.
TEST_F(AdmitTest, RunningOutOfDescriptors) {
  // The saved limits are restored right after each call, before the next assertion, so a failure
  // cannot leave the test process starved of descriptors.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  // F_DUPFD returns the lowest free descriptor; closing it at once frees it again. For example,
  // with 0–9 in use it returns 10. A limit of 10 then allows no new descriptor at all, while a
  // limit of 11 allows exactly one more.
  const int lowest_free = ::fcntl(0, F_DUPFD, 0);
  ::close(lowest_free);
  struct Case {
    rlim_t limit;
    const char* id;
    const char* error;
  };
  const Case cases[] = {
      {static_cast<rlim_t>(lowest_free), "files-received-runtime-failed", "Too many open files"},
      {static_cast<rlim_t>(lowest_free + 1), "files-received-fd-clone-failed", ""},
  };
  for (const Case& c : cases) {
    rlimit tight = saved;
    tight.rlim_cur = c.limit;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    const auto outcome = admit();
    ::setrlimit(RLIMIT_NOFILE, &saved);
    // The first case expects the system's EMFILE text in the notice; the second passes an empty
    // error text.
    EXPECT_TRUE(is_message(notice_of(outcome), c.id, c.error)) << notice_of(outcome);
  }
}

}  // namespace
}  // namespace files::received_shares
