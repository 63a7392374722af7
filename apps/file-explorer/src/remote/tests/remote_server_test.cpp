// Connecting, listing and every remote operation against real Apache and nginx servers on
// loopback, with the credentials in the desktop keyring (run under with_keyring.sh).
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

#include "accounts/account_store.h"
#include "accounts/sync_status.h"
#include "accounts/vault.h"
#include "dav_servers.h"
#include "i18n/i18n.h"
#include "remote/operations.h"
#include "temp_folder.h"

namespace files::remote {
namespace {

namespace fs = std::filesystem;
using accounts::status::AccountSyncStatus;
using files::testing::TempFolder;
using files::testing::dav::DavServer;
using files::testing::dav::Flavour;

/// The servers, the account store and the keyring, set up once for every case.
struct World {
  // One server per flavour. A flavour whose server did not start is absent from the map, and
  // `SetUp` then skips its cases.
  std::map<Flavour, std::unique_ptr<DavServer>> servers;
  // The last setup failure, shown as the skip reason. A later failure overwrites an earlier one.
  std::string why_not;
  // Holds the account store, the status file and the downloads folder named in `context`, for the
  // life of the static `World`.
  TempFolder folder;
  files::testing::dav::SilentServer silent;
  // Filled once in `SetUpTestSuite`. Cases that need another pace or downloads folder change a
  // copy, leaving this one shared.
  RemoteContext context;
  // Collected by `add` and saved to the account store in one call at the end of setup.
  std::vector<accounts::Account> accounts;

  // Only records the account with its server_url and username settings. Its password goes into the
  // vault separately, so an account can be left without one.
  void add(std::string id, std::string provider, std::string server_url,
           std::string user = std::string(files::testing::dav::kUser)) {
    accounts::Account account{.id = std::move(id), .provider = std::move(provider)};
    account.settings.emplace("server_url", std::move(server_url));
    account.settings.emplace("username", std::move(user));
    accounts.push_back(std::move(account));
  }
};

// A function-local static, so the servers, keyring entries and accounts set up once are shared by
// every case of both flavours.
World& world() {
  static World w;
  return w;
}

// The flavour's name goes first, so each server has its own accounts and its own statuses in the
// shared status file.
std::string id_of(Flavour flavour, std::string_view what) {
  return std::string(files::testing::dav::flavour_name(flavour)) + "-" + std::string(what);
}

class RemoteServerTest : public ::testing::TestWithParam<Flavour> {
 protected:
  static void SetUpTestSuite();
  // Destroys the servers when the suite ends rather than when the static `World` is destroyed.
  static void TearDownTestSuite() { world().servers.clear(); }

  void SetUp() override {
    auto found = world().servers.find(GetParam());
    // Covers both a missing keyring, where no server is started, and a server that failed to
    // start.
    if (found == world().servers.end()) GTEST_SKIP() << world().why_not;
    server = found->second.get();
  }

  // Positional fields: account id, operation, path relative to the account root, new name, and
  // whether the item is a folder. The shared context means statuses land in the one status file.
  RemoteResult run(RemoteOperation operation, std::string_view what, std::string path = "",
                   std::string name = "", bool is_folder = false) {
    return run_remote_operation(
        {id_of(GetParam(), what), operation, std::move(path), std::move(name), is_folder},
        world().context);
  }
  // On failure this records a test failure and returns an empty list, so the case can carry on and
  // report its other checks.
  std::vector<RemoteEntry> browse(std::string path = "", std::string_view what = "dav") {
    RemoteResult result = run(RemoteOperation::Browse, what, std::move(path));
    EXPECT_TRUE(result.outcome) << result.outcome.error().text();
    if (!result.outcome) return {};
    return std::get<RemoteListing>(*result.outcome).entries;
  }
  // Marks folders with "/" and sorts, so comparisons do not depend on the order the servers list
  // entries in.
  static std::vector<std::string> names(const std::vector<RemoteEntry>& entries) {
    std::vector<std::string> out;
    for (const RemoteEntry& entry : entries)
      out.push_back(entry.name + (entry.is_folder ? "/" : ""));
    std::sort(out.begin(), out.end());
    return out;
  }
  // Opens the status file afresh on each call, so it reads what the last operation wrote.
  AccountSyncStatus status(std::string_view what) const {
    return accounts::status::AccountSyncStatusStore::open(*world().context.status_file)
        .get(id_of(GetParam(), what));
  }
  // Records a failure if the operation succeeded. It then returns `Unavailable`, because there is
  // no error kind to read.
  static RemoteErrorKind error_of(const RemoteResult& result) {
    EXPECT_FALSE(result.outcome);
    return result.outcome ? RemoteErrorKind::Unavailable : result.outcome.error().kind;
  }

  DavServer* server = nullptr;
};

// Without the keyring nothing is set up and every case skips with the keyring's error. Otherwise
// each flavour's server gets accounts for each situation under test. Every account except
// no-credential gets the test password, and wrong-password gets a different one. Failures to store
// credentials or save the store are ignored here and would surface in the cases.
void RemoteServerTest::SetUpTestSuite() {
  World& w = world();
  auto vault = accounts::vault::SecretVault::open();
  if (!vault) {
    w.why_not = "no Secret Service: " + vault.error();
    return;
  }
  w.context.account_store = w.folder / "config/vask/accounts.json";
  w.context.status_file = w.folder / "state/vask/account-status.json";
  // The test PKI's CA, so TLS to the loopback servers can be verified.
  w.context.ca_file = files::testing::dav::test_pki()->ca_cert;
  // Short, so the silent server case reaches `Offline` quickly.
  w.context.connect_timeout = std::chrono::milliseconds(500);
  w.context.downloads = w.folder / "Downloads";
  const vask_net::SecretText password{std::string(files::testing::dav::kPassword)};
  for (Flavour flavour : {Flavour::Apache, Flavour::Nginx}) {
    auto started = DavServer::start(flavour);
    if (!started) {
      w.why_not = started.error();
      continue;
    }
    const DavServer& s = **started;
    w.add(id_of(flavour, "dav"), "webdav", s.dav_url());
    w.add(id_of(flavour, "cloud"), "nextcloud", s.nextcloud_server_url());
    // The same server URL with a trailing slash. The test
    // `NextcloudRootIsTheSameWithOrWithoutATrailingSlash` expects both to reach the same root.
    w.add(id_of(flavour, "cloud-slash"), "nextcloud", s.nextcloud_server_url() + "/");
    // A path on the same server whose answer the redirect case expects to be
    // `CrossOriginRedirect`.
    w.add(id_of(flavour, "moved"), "webdav", s.origin() + "/moved/");
    // An http URL and a URL with user info in it. Both must be refused before any request is sent.
    w.add(id_of(flavour, "plain-http"), "webdav",
          "http://127.0.0.1:" + std::to_string(s.port()) + "/dav/");
    w.add(id_of(flavour, "embedded"), "webdav",
          "https://alice:pw@127.0.0.1:" + std::to_string(s.port()) + "/dav/");
    w.add(id_of(flavour, "wrong-password"), "webdav", s.dav_url());
    w.add(id_of(flavour, "no-credential"), "webdav", s.dav_url());
    // Each canned account points at /canned/NAME, which `put_canned` fills with a fixed
    // multistatus.
    for (const char* canned : {"exact", "over", "foreign"})
      w.add(id_of(flavour, canned), "webdav", s.origin() + "/canned/" + canned);
    w.add(id_of(flavour, "drip"), "webdav", s.origin() + "/drip/");
    // wrong-password and no-credential are left out here: the first gets a bad password below, and
    // the second gets none at all.
    for (const char* what : {"dav", "cloud", "cloud-slash", "moved", "plain-http", "embedded",
                             "exact", "over", "foreign", "drip"}) {
      (void)vault->store(id_of(flavour, what), "test", password);
    }
    (void)vault->store(id_of(flavour, "wrong-password"), "test",
                       vask_net::SecretText(std::string("wrong")));
    // Only a started server enters the map, after its accounts are added.
    w.servers[flavour] = std::move(*started);
  }
  // Added once, outside the loop, since one silent server serves both flavours and only the Apache
  // run uses it.
  w.add("silent", "webdav", w.silent.origin() + "/dav/");
  (void)vault->store("silent", "test", password);
  (void)accounts::AccountStore::save(*w.context.account_store, w.accounts);
}

// A 200 response whose empty resourcetype makes the entry a file.
std::string canned_response(std::string_view href) {
  return "<D:response><D:href>" + std::string(href) +
         "</D:href><D:propstat><D:prop><D:resourcetype/></D:prop>"
         "<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>";
}

/// Puts a multistatus the server answers PROPFIND on /canned/NAME/ with, padded with spaces to
/// `size` bytes when given.
void put_canned(const DavServer& server, std::string_view name, std::string responses,
                std::size_t size = 0) {
  // Spaces go before the closing tag so the whole document is exactly `size` bytes. For example,
  // `kMaxListingBytes + 1` yields a document one byte over the bound. With `size` 0, or too small
  // to pad, nothing is added.
  std::string document =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:multistatus xmlns:D=\"DAV:\">" +
      std::move(responses);
  const std::string end = "</D:multistatus>";
  if (size > document.size() + end.size())
    document.append(size - document.size() - end.size(), ' ');
  document += end;
  // Written to index.html in the named folder. The server's own configuration decides that
  // PROPFIND on the folder answers with it.
  fs::create_directories(server.canned_dir() / name);
  std::ofstream(server.canned_dir() / name / "index.html", std::ios::binary) << document;
}

// A file's path runs from the account root, "browse/Report 2024.pdf", and its size is the 12 bytes
// of "twelve bytes". A successful browse leaves the account status `Ready`.
TEST_P(RemoteServerTest, BrowsesFoldersAsEachServerDescribesThem) {
  server->put_file("browse/Report 2024.pdf", "twelve bytes");
  server->put_folder("browse/Photos");
  server->put_file("browse/Photos/sea.jpg", "jpeg");
  const auto entries = browse("browse");
  EXPECT_EQ(names(entries), (std::vector<std::string>{"Photos/", "Report 2024.pdf"}));
  for (const RemoteEntry& entry : entries) {
    if (entry.is_folder) continue;
    EXPECT_EQ(entry.path, "browse/Report 2024.pdf");
    EXPECT_EQ(entry.size, 12u);
  }
  // One level down, through the folder's own path.
  EXPECT_EQ(names(browse("browse/Photos")), (std::vector<std::string>{"sea.jpg"}));
  EXPECT_EQ(status("dav"), AccountSyncStatus::Ready);
}

// Both accounts list the same folder. The access log shows the request went to the per-user files
// path under /cloud/, built from the account's username.
TEST_P(RemoteServerTest, NextcloudRootIsTheSameWithOrWithoutATrailingSlash) {
  server->put_file("nextcloud/notes.txt", "n");
  const auto plain = names(browse("nextcloud", "cloud"));
  EXPECT_EQ(plain, (std::vector<std::string>{"notes.txt"}));
  EXPECT_EQ(names(browse("nextcloud", "cloud-slash")), plain);
  EXPECT_NE(server->access_log().find("/cloud/remote.php/dav/files/alice/nextcloud/"),
            std::string::npos);
}

// The server holds all 600 files; the listing keeps only `kMaxListedEntries` of them.
TEST_P(RemoteServerTest, ListsTheFirst512Of600) {
  for (int i = 0; i < 600; ++i)
    server->put_file("many/file-" + std::to_string(i) + ".txt", "x");
  EXPECT_EQ(browse("many").size(), kMaxListedEntries);
}

// Each change returns `RemoteChanged` with its text and, where checked, a fresh listing of the
// parent folder. Rename and delete pass `is_folder` as true for the folder. The rename text says
// "file" even for a folder, as the expectations show.
TEST_P(RemoteServerTest, CreatesRenamesAndDeletes) {
  server->put_folder("changes");
  server->put_file("changes/taken.txt", "keep me");
  RemoteResult created = run(RemoteOperation::CreateFolder, "dav", "changes", "New Folder");
  ASSERT_TRUE(created.outcome) << created.outcome.error().text();
  const auto& made = std::get<RemoteChanged>(*created.outcome);
  EXPECT_EQ(made.text, "Created remote folder");
  ASSERT_TRUE(made.refreshed);
  EXPECT_EQ(names(*made.refreshed), (std::vector<std::string>{"New Folder/", "taken.txt"}));
  EXPECT_TRUE(fs::is_directory(server->root() / "changes/New Folder"));

  RemoteResult renamed =
      run(RemoteOperation::Rename, "dav", "changes/New Folder", "Plans", /*is_folder=*/true);
  ASSERT_TRUE(renamed.outcome) << renamed.outcome.error().text();
  EXPECT_EQ(std::get<RemoteChanged>(*renamed.outcome).text, "Renamed remote file");
  EXPECT_TRUE(fs::is_directory(server->root() / "changes/Plans"));

  RemoteResult deleted = run(RemoteOperation::Delete, "dav", "changes/Plans", "", true);
  ASSERT_TRUE(deleted.outcome) << deleted.outcome.error().text();
  EXPECT_EQ(std::get<RemoteChanged>(*deleted.outcome).text, "Deleted remote file");
  EXPECT_FALSE(fs::exists(server->root() / "changes/Plans"));
  EXPECT_EQ(names(*std::get<RemoteChanged>(*deleted.outcome).refreshed),
            (std::vector<std::string>{"taken.txt"}));
}

// The rename is refused with `Changed` rather than replacing b.txt. b.txt keeps its content and
// a.txt stays where it was.
TEST_P(RemoteServerTest, RenamingOntoATakenNameIsRefusedByTheServer) {
  server->put_file("clash/a.txt", "a");
  server->put_file("clash/b.txt", "b");
  RemoteResult result = run(RemoteOperation::Rename, "dav", "clash/a.txt", "b.txt");
  EXPECT_EQ(error_of(result), RemoteErrorKind::Changed);
  EXPECT_EQ(result.outcome.error().text(),
            "The remote file changed before this operation completed");
  std::ifstream b(server->root() / "clash/b.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(b), {}), "b");
  EXPECT_TRUE(fs::exists(server->root() / "clash/a.txt"));
}

// Reads the file in binary, so the non-text upload compares byte for byte.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST_P(RemoteServerTest, UploadsFilesAndNeverReplacesOneOnTheServer) {
  TempFolder local;
  // 3 MiB plus 7 bytes of varying values, so a chunk out of place or dropped would show in the
  // comparison.
  std::string big(3 * 1024 * 1024 + 7, '\0');
  for (std::size_t i = 0; i < big.size(); ++i)
    big[i] = static_cast<char>(i * 31 % 251);
  write_file(local / "report ü #1.txt", "quarterly");
  write_file(local / "big.bin", big);
  write_file(local / "new.txt", "new");
  write_file(local / "taken.txt", "local copy");
  server->put_file("up/taken.txt", "server copy");
  const std::string id = id_of(GetParam(), "dav");
  auto upload = [&](std::vector<fs::path> files, UploadProgress* progress = nullptr) {
    return run_remote_operation({.account_id = id,
                                 .operation = RemoteOperation::Upload,
                                 .path = "up",
                                 .local_files = std::move(files)},
                                world().context, progress);
  };

  // The bytes arrive under the files' own names, and the folder is listed again.
  UploadProgress progress;
  int moved = 0;
  // Counts progress notifications. The check below only asks for at least one.
  progress.moved = [&] { ++moved; };
  RemoteResult sent = upload({local / "report ü #1.txt", local / "big.bin"}, &progress);
  ASSERT_TRUE(sent.outcome) << sent.outcome.error().text();
  const auto& changed = std::get<RemoteChanged>(*sent.outcome);
  EXPECT_EQ(changed.text, "Uploaded 2 files");
  ASSERT_TRUE(changed.refreshed);
  EXPECT_EQ(names(*changed.refreshed),
            (std::vector<std::string>{"big.bin", "report ü #1.txt", "taken.txt"}));
  EXPECT_EQ(read_file(server->root() / "up/report ü #1.txt"), "quarterly");
  EXPECT_EQ(read_file(server->root() / "up/big.bin"), big);
  // Both counters equal the big file plus the 9 bytes of "quarterly". The file counter ends at 2
  // for the two files.
  EXPECT_EQ(progress.sent.load(), big.size() + 9);
  EXPECT_EQ(progress.total.load(), big.size() + 9);
  EXPECT_EQ(progress.file.load(), 2u);
  EXPECT_GE(moved, 1);

  // A name taken on the server is refused there, and the server's file stays as it was; what
  // went before it went up, and the text says so.
  RemoteResult clash = upload({local / "new.txt", local / "taken.txt"});
  // new.txt goes up first, then taken.txt is refused by the server. One file was sent before the
  // stop, so the text ends with "(1 uploaded before it)".
  EXPECT_EQ(error_of(clash), RemoteErrorKind::Changed);
  EXPECT_EQ(clash.outcome.error().text(),
            "“taken.txt” is already on the server; it was not replaced (1 uploaded before it)");
  EXPECT_EQ(read_file(server->root() / "up/taken.txt"), "server copy");
  EXPECT_EQ(read_file(server->root() / "up/new.txt"), "new");
  // No dot-named file is left in the server folder after the refused upload.
  for (const auto& item : fs::directory_iterator(server->root() / "up"))
    EXPECT_FALSE(item.path().filename().string().starts_with("."))
        << "left behind: " << item.path();
}

// Checking the files happens before any request. Even with a readable new.txt listed before the
// folder, nothing is sent.
TEST_P(RemoteServerTest, AnUploadOfAFolderOrAnUnreadableFileSendsNothing) {
  TempFolder local;
  write_file(local / "new.txt", "new");
  fs::create_directories(local / "sub");
  server->put_folder("up");
  auto upload = [&](std::vector<fs::path> files) {
    return run_remote_operation({.account_id = id_of(GetParam(), "dav"),
                                 .operation = RemoteOperation::Upload,
                                 .path = "up",
                                 .local_files = std::move(files)},
                                world().context);
  };
  // A folder or a file that cannot be read stops the upload before any request.
  const std::string before = server->settled_access_log();
  struct Refused {
    std::vector<fs::path> files;
    std::string text;
  };
  for (const Refused& r :
       {Refused{{local / "new.txt", local / "sub"},
                "Folders cannot be uploaded; “sub” is a folder"},
        Refused{{local / "gone.txt"}, "Could not read “gone.txt” to upload it"}}) {
    RemoteResult refused = upload(r.files);
    ASSERT_FALSE(refused.outcome);
    EXPECT_EQ(refused.outcome.error().text(), r.text);
  }
  EXPECT_EQ(server->settled_access_log(), before);
}

// Each bad name fails, and each path climbing above the account root fails as `InvalidResponse`,
// all without a request reaching the server.
TEST_P(RemoteServerTest, RefusesBadNamesAndPathsBeforeAnyRequest) {
  const std::string before = server->access_log();
  for (const char* name : {"..", ".", "", "a/b", "a\\b"}) {
    RemoteResult result = run(RemoteOperation::CreateFolder, "dav", "", name);
    EXPECT_FALSE(result.outcome) << name;
  }
  EXPECT_EQ(error_of(run(RemoteOperation::Browse, "dav", "a/../..")),
            RemoteErrorKind::InvalidResponse);
  EXPECT_EQ(error_of(run(RemoteOperation::Delete, "dav", "..")), RemoteErrorKind::InvalidResponse);
  EXPECT_EQ(server->access_log(), before);
}

// Both accounts are refused from their settings alone, and the account is marked `NeedsAttention`.
TEST_P(RemoteServerTest, RefusesPlainHttpAndEmbeddedCredentialsBeforeAnyRequest) {
  const std::string before = server->access_log();
  EXPECT_EQ(error_of(run(RemoteOperation::Browse, "plain-http")), RemoteErrorKind::NeedsAttention);
  EXPECT_EQ(error_of(run(RemoteOperation::Browse, "embedded")), RemoteErrorKind::NeedsAttention);
  EXPECT_EQ(server->access_log(), before);
  EXPECT_EQ(status("plain-http"), AccountSyncStatus::NeedsAttention);
}

// The request to /moved/ reaches this server, but the redirect to the other origin is not
// followed, so that origin's log stays empty.
TEST_P(RemoteServerTest, ARedirectToAnotherOriginSendsNoCredentialThere) {
  EXPECT_EQ(error_of(run(RemoteOperation::Browse, "moved")), RemoteErrorKind::CrossOriginRedirect);
  // The other origin saw nothing at all, so no credential either.
  EXPECT_EQ(server->other_access_log(), "");
  EXPECT_NE(server->access_log().find("/moved/"), std::string::npos);
}

// Both forms of redirect within the origin are followed. The entries are named from the location
// redirected to, "moved-here", not the path asked for.
TEST_P(RemoteServerTest, FollowsASameOriginRedirectWhetherItsLocationIsAWholeUrlOrAPath) {
  server->put_file("moved-here/note.txt", "here");
  for (const char* from : {"absolute-moved", "relative-moved"}) {
    RemoteResult result = run(RemoteOperation::Browse, "dav", from);
    ASSERT_TRUE(result.outcome) << from << ": " << result.outcome.error().text();
    const auto& entries = std::get<RemoteListing>(*result.outcome).entries;
    EXPECT_EQ(names(entries), (std::vector<std::string>{"note.txt"})) << from;
    // Named where the server said they are.
    EXPECT_EQ(entries.at(0).path, "moved-here/note.txt") << from;
  }
  EXPECT_EQ(server->other_access_log(), "");
}

// A copy of the context with a 1 s request deadline and a transfer that must keep 1024 bytes per
// second after a 1 s grace. Browse and download both end as `TooSlow` well under 6 s, and the
// account is set `Offline`. The downloads folder is removed first, so anything in it afterwards
// came from these attempts.
TEST_P(RemoteServerTest, ADrippingServerIsStoppedWhenThePaceRunsOutOrOnCancel) {
  if (GetParam() != Flavour::Nginx) GTEST_SKIP() << "the drip is served by nginx";
  using namespace std::chrono_literals;
  RemoteContext context = world().context;
  context.request_pace = {.deadline = 1s};
  context.transfer_pace = {.grace = 1s, .min_rate = 1024};
  fs::remove_all(context.downloads);
  for (RemoteOperation operation : {RemoteOperation::Browse, RemoteOperation::Download}) {
    const auto start = std::chrono::steady_clock::now();
    RemoteResult result =
        run_remote_operation({id_of(GetParam(), "drip"), operation, "slowly.bin"}, context);
    EXPECT_EQ(error_of(result), RemoteErrorKind::TooSlow) << operation_word(operation);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 6s) << operation_word(operation);
    EXPECT_EQ(status("drip"), AccountSyncStatus::Offline);
  }
  // The refused download left nothing, not even its hidden part.
  EXPECT_TRUE(fs::is_empty(context.downloads));

  // At the production pace a person stops it: the flag is set from another thread.
  vask_net::http::CancelFlag cancel{false};
  // Sets the flag after 300 ms from another thread, while the request runs at the shared context's
  // pace. The request passes only the account id, and the result must be `Cancelled` within 5 s.
  std::thread stopper([&] {
    std::this_thread::sleep_for(300ms);
    cancel = true;
  });
  const auto start = std::chrono::steady_clock::now();
  RemoteResult result =
      run_remote_operation({id_of(GetParam(), "drip")}, world().context, nullptr, &cancel);
  stopper.join();
  EXPECT_EQ(error_of(result), RemoteErrorKind::Cancelled);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

// A wrong password gets an answer from the server and sets `NeedsSignIn`. A missing credential
// fails as `SignIn` before any request, so the log does not change.
TEST_P(RemoteServerTest, SignInIsNeededForAWrongOrMissingCredential) {
  EXPECT_EQ(error_of(run(RemoteOperation::Browse, "wrong-password")), RemoteErrorKind::SignIn);
  EXPECT_EQ(status("wrong-password"), AccountSyncStatus::NeedsSignIn);
  const std::string before = server->access_log();
  EXPECT_EQ(error_of(run(RemoteOperation::Browse, "no-credential")), RemoteErrorKind::SignIn);
  EXPECT_EQ(server->access_log(), before);
}

// A file of exactly `kMaxDownloadBytes` is saved. Saving it again picks the free name "exact
// 2.bin". One byte more is refused as `TooLarge`, and the listing of downloads afterwards shows
// nothing else was left.
TEST_P(RemoteServerTest, DownloadsUpTo64MiBUnderAFreeName) {
  server->put_sized_file("big/exact.bin", kMaxDownloadBytes);
  server->put_sized_file("big/over.bin", kMaxDownloadBytes + 1);
  const fs::path downloads = world().context.downloads;
  fs::remove_all(downloads);
  RemoteResult first = run(RemoteOperation::Download, "dav", "big/exact.bin");
  ASSERT_TRUE(first.outcome) << first.outcome.error().text();
  EXPECT_EQ(std::get<RemoteDownloaded>(*first.outcome).local_path, downloads / "exact.bin");
  EXPECT_EQ(fs::file_size(downloads / "exact.bin"), kMaxDownloadBytes);
  RemoteResult second = run(RemoteOperation::Download, "dav", "big/exact.bin");
  ASSERT_TRUE(second.outcome);
  EXPECT_EQ(std::get<RemoteDownloaded>(*second.outcome).local_path, downloads / "exact 2.bin");

  EXPECT_EQ(error_of(run(RemoteOperation::Download, "dav", "big/over.bin")),
            RemoteErrorKind::TooLarge);
  // Nothing of the refused download is left behind, not even the hidden part.
  std::vector<std::string> left;
  for (const auto& item : fs::directory_iterator(downloads))
    left.push_back(item.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"exact 2.bin", "exact.bin"}));
}

// Registered a second time under LANG=de_DE.UTF-8: why a download was not saved reads in the
// user's language, the system's reason included, and the account is not blamed for it.
TEST_P(RemoteServerTest, ADownloadThatCannotBeSavedSaysWhyInTheUsersLanguage) {
  // A browse first makes the account `Ready`, so the check at the end shows the failed save did
  // not change the status.
  server->put_file("keep/notes.txt", "notes");
  ASSERT_EQ(names(browse("keep")), (std::vector<std::string>{"notes.txt"}));
  ASSERT_EQ(status("dav"), AccountSyncStatus::Ready);
  // A file where the downloads folder should be: no folder can be made there, not even as root.
  TempFolder local;
  write_file(local / "in-the-way", "a file");
  RemoteContext context = world().context;
  // The downloads folder would lie under a regular file, so creating it fails with `ENOTDIR`.
  context.downloads = local / "in-the-way" / "Downloads";
  RemoteResult result = run_remote_operation(
      {id_of(GetParam(), "dav"), RemoteOperation::Download, "keep/notes.txt"}, context);
  EXPECT_EQ(error_of(result), RemoteErrorKind::NotSaved);
  ASSERT_FALSE(result.outcome);
  ASSERT_TRUE(result.outcome.error().cause);
  EXPECT_EQ(result.outcome.error().cause->os_error, ENOTDIR);
  // The expected text follows the catalog's current locale, including the system's reason for the
  // failure.
  if (i18n::catalog().current_locale() == "de-DE") {
    EXPECT_EQ(result.outcome.error().text(),
              "Der Download konnte nicht gespeichert werden: Kein Ordner");
  } else {
    EXPECT_EQ(result.outcome.error().text(), "Could not save the download: Not a directory");
  }
  EXPECT_EQ(status("dav"), AccountSyncStatus::Ready);
}

// A document of exactly `kMaxListingBytes` lists, and one byte more is `TooLarge`. In the foreign
// listing, the other-origin href and the href outside the folder are skipped, leaving a.txt.
TEST_P(RemoteServerTest, CannedListingsAreBoundedAndForeignHrefsSkipped) {
  if (GetParam() != Flavour::Nginx) GTEST_SKIP() << "canned answers are served by nginx";
  put_canned(*server, "exact", canned_response("/canned/exact/a.txt"), kMaxListingBytes);
  put_canned(*server, "over", canned_response("/canned/over/a.txt"), kMaxListingBytes + 1);
  put_canned(*server, "foreign",
             canned_response("/canned/foreign/a.txt") +
                 canned_response(server->other_origin() + "/canned/foreign/b.txt") +
                 canned_response("/elsewhere/c.txt"));
  EXPECT_EQ(names(browse("", "exact")), (std::vector<std::string>{"a.txt"}));
  EXPECT_EQ(error_of(run(RemoteOperation::Browse, "over")), RemoteErrorKind::TooLarge);
  EXPECT_EQ(names(browse("", "foreign")), (std::vector<std::string>{"a.txt"}));
}

// The request gives the account id only, so it fails as `Offline` after the 500 ms connect
// timeout, and the account status is set to `Offline`.
TEST_P(RemoteServerTest, ASilentServerIsOfflineAfterTheConnectTimeout) {
  if (GetParam() != Flavour::Apache) GTEST_SKIP() << "one silent server is enough";
  RemoteResult result = run_remote_operation({"silent"}, world().context);
  ASSERT_FALSE(result.outcome);
  EXPECT_EQ(result.outcome.error().kind, RemoteErrorKind::Offline);
  EXPECT_EQ(
      accounts::status::AccountSyncStatusStore::open(*world().context.status_file).get("silent"),
      AccountSyncStatus::Offline);
}

// Cases are named by flavour, so a failure shows which server it came from.
INSTANTIATE_TEST_SUITE_P(Servers, RemoteServerTest,
                         ::testing::Values(Flavour::Apache, Flavour::Nginx), [](const auto& info) {
                           return std::string(files::testing::dav::flavour_name(info.param));
                         });

}  // namespace
}  // namespace files::remote
