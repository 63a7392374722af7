/*
 * Checks the per-account sync status file: AccountSyncReporter writes one status per account, and
 * AccountSyncStatusStore::open reads it back, answering Pending for an account it does not know or
 * when the file cannot be read.
 */
#include <gtest/gtest.h>

#include "accounts/sync_status.h"
#include "temp_folder.h"

namespace accounts {
namespace {

using status::AccountSyncStatus;
using status::AccountSyncStatusStore;

TEST(SyncStatusTest, UnknownAccountsArePendingAndReportsLandPerAccount) {
  files::testing::TempFolder folder;
  const auto file = folder / "state/vask/account-status.json";
  EXPECT_EQ(AccountSyncStatusStore::open(file).get("a"), AccountSyncStatus::Pending);
  const AccountSyncReporter reporter(file);
  // Pairs each reporter method, as a member pointer, with the status it should leave; the store is
  // reopened after each report, so the check reads what reached the file.
  struct Case {
    void (AccountSyncReporter::*report)(std::string_view) const;
    AccountSyncStatus status;
  } cases[] = {
      {&AccountSyncReporter::succeeded, AccountSyncStatus::Ready},
      {&AccountSyncReporter::failed, AccountSyncStatus::NeedsAttention},
      {&AccountSyncReporter::needs_authentication, AccountSyncStatus::NeedsSignIn},
      {&AccountSyncReporter::offline, AccountSyncStatus::Offline},
  };
  for (const Case& c : cases) {
    (reporter.*c.report)("a");
    EXPECT_EQ(AccountSyncStatusStore::open(file).get("a"), c.status);
  }
  // Reporting for b leaves a's last status, Offline, in place.
  reporter.succeeded("b");
  const auto store = AccountSyncStatusStore::open(file);
  EXPECT_EQ(store.get("a"), AccountSyncStatus::Offline);
  EXPECT_EQ(store.get("b"), AccountSyncStatus::Ready);
}

TEST(SyncStatusTest, AnUnreadableDocumentNamesNoStatus) {
  files::testing::TempFolder folder;
  // Malformed JSON, another schema_version and an unknown status word each make open answer
  // Pending for a.
  for (const char* document : {"{", R"({"schema_version": 2, "accounts": {"a": "ready"}})",
                               R"({"schema_version": 1, "accounts": {"a": "sleeping"}})"}) {
    const auto file = folder.file("status.json", document);
    EXPECT_EQ(AccountSyncStatusStore::open(file).get("a"), AccountSyncStatus::Pending) << document;
  }
  // A report replaces a broken document rather than failing.
  const auto file = folder.file("status.json", "{");
  AccountSyncReporter(file).succeeded("a");
  EXPECT_EQ(AccountSyncStatusStore::open(file).get("a"), AccountSyncStatus::Ready);
}

}  // namespace
}  // namespace accounts
