/*
 * Checks how AccountStore reads its JSON document: settings keep their JSON type, some records are
 * silently left out, some whole documents are refused, a save and load round trip goes through a
 * file, and load enforces a size limit.
 */
#include <gtest/gtest.h>

#include "accounts/account_store.h"
#include "temp_folder.h"

namespace accounts {
namespace {

TEST(AccountStoreTest, ReadsAccountsWithTheirSettingsAsTyped) {
  // The first record omits enabled and is expected to be enabled; the second puts a number where
  // text is expected.
  auto store = AccountStore::parse(R"({"schema_version": 1, "accounts": [
      {"id": "personal", "provider": "nextcloud", "name": "Personal cloud",
       "server_url": "https://cloud.example.org", "username": "alice", "use_files": true},
      {"id": "odd", "provider": "webdav", "enabled": false, "server_url": 42}]})");
  ASSERT_TRUE(store) << store.error();
  ASSERT_EQ(store->accounts().size(), 2u);
  const Account* personal = store->get("personal");
  ASSERT_NE(personal, nullptr);
  EXPECT_EQ(personal->label(), "Personal cloud");
  EXPECT_TRUE(personal->enabled);
  EXPECT_EQ(personal->text_setting("server_url"), "https://cloud.example.org");
  EXPECT_EQ(personal->flag_setting("use_files"), true);
  const Account* odd = store->get("odd");
  ASSERT_NE(odd, nullptr);
  EXPECT_FALSE(odd->enabled);
  // With no name, the label falls back to the id.
  EXPECT_EQ(odd->label(), "odd");
  // Present, but not text: a reader can tell it from a missing one.
  EXPECT_TRUE(odd->has_setting("server_url"));
  EXPECT_FALSE(odd->text_setting("server_url"));
  EXPECT_EQ(store->get("missing"), nullptr);
}

TEST(AccountStoreTest, LeavesOutRecordsItCannotTrust) {
  // Record-level faults drop one record and keep the rest: a password field, a missing or empty
  // id, a nested-object setting, a non-object entry, and a repeated id, where the first record
  // with that id is the one kept.
  auto store = AccountStore::parse(R"({"schema_version": 1, "accounts": [
      {"id": "a", "provider": "webdav", "password": "never here"},
      {"provider": "webdav"},
      {"id": "", "provider": "webdav"},
      {"id": "b", "provider": "webdav", "server_url": {"nested": 1}},
      "not a record",
      {"id": "c", "provider": "webdav"},
      {"id": "c", "provider": "nextcloud"}]})");
  ASSERT_TRUE(store) << store.error();
  ASSERT_EQ(store->accounts().size(), 1u);
  EXPECT_EQ(store->accounts()[0].id, "c");
  EXPECT_EQ(store->accounts()[0].provider, "webdav");
}

TEST(AccountStoreTest, RefusesDocumentsOfAnotherShape) {
  // Unlike the record faults above, each of these fails the whole parse: no text, a non-object top
  // level, a missing or other schema_version, accounts not an array, an unknown top-level key, or
  // a key repeated inside a record.
  for (const char* document : {
           "",
           "[]",
           R"({"accounts": []})",
           R"({"schema_version": 2, "accounts": []})",
           R"({"schema_version": 1, "accounts": {}})",
           R"({"schema_version": 1, "accounts": [], "extra": 1})",
           R"({"schema_version": 1, "accounts": [{"id": "a", "id": "b", "provider": "webdav"}]})",
       }) {
    EXPECT_FALSE(AccountStore::parse(document)) << document;
  }
}

TEST(AccountStoreTest, SavesAndLoadsAgainAndAMissingFileHasNoAccounts) {
  files::testing::TempFolder folder;
  const auto file = folder / "vask/accounts.json";
  // A file that does not exist yet loads as a store with no accounts, not as an error.
  auto empty = AccountStore::load(file);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->accounts().empty());
  Account account{.id = "w", .provider = "webdav", .name = "Work", .enabled = false};
  account.settings.emplace("server_url", std::string("https://dav.example.org/"));
  account.settings.emplace("use_files", false);
  ASSERT_TRUE(AccountStore::save(file, {account}));
  auto loaded = AccountStore::load(file);
  ASSERT_TRUE(loaded) << loaded.error();
  ASSERT_EQ(loaded->accounts().size(), 1u);
  const Account& back = loaded->accounts()[0];
  EXPECT_EQ(back.label(), "Work");
  EXPECT_FALSE(back.enabled);
  EXPECT_EQ(back.text_setting("server_url"), "https://dav.example.org/");
  EXPECT_EQ(back.flag_setting("use_files"), false);
}

TEST(AccountStoreTest, RefusesAnOversizedFile) {
  files::testing::TempFolder folder;
  // The file is one byte larger than kMaxBytes allows.
  const auto file = folder.file("accounts.json", std::string(AccountStore::kMaxBytes + 1, ' '));
  EXPECT_FALSE(AccountStore::load(file));
}

}  // namespace
}  // namespace accounts
