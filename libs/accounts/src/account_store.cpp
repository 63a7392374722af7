/*
 * Reads and writes the account store document. parse runs the text through parse_strict, which
 * refuses duplicate keys inside any one object, then checks the root shape and turns each record
 * into an Account with account_of, keeping the first record for each id and at most 256 accounts.
 * load reads the file through read_document first, so a missing file gives an empty store. save
 * goes the other way, turning each Account back into a record with record_of and writing the whole
 * document through write_document.
 */
#include "accounts/account_store.h"

#include <nlohmann/json.hpp>
#include <set>

#include "document_file.h"
#include "xdg_paths/xdg_paths.h"

namespace accounts {
namespace {

using nlohmann::json;

// Records beyond this many accepted accounts are ignored, not refused; the cap also bounds the
// linear duplicate-id search in parse.
constexpr std::size_t kMaxAccounts = 256;
// The only optional keys kept as settings; any other unknown key drops its whole record.
constexpr const char* kSettingKeys[] = {"server_url", "username", "use_files"};

std::unexpected<std::string> fail(std::string text) {
  return std::unexpected(std::move(text));
}

/// Parses JSON refusing duplicate keys (nlohmann would keep the last one silently).
std::expected<json, std::string> parse_strict(std::string_view text) {
  // One key set per object still open, innermost last, so the same key in two different objects,
  // such as "id" in two records, is not a duplicate.
  std::vector<std::set<std::string>> open_objects;
  bool duplicate = false;
  auto watch = [&](int, json::parse_event_t event, json& value) {
    if (event == json::parse_event_t::object_start) open_objects.emplace_back();
    if (event == json::parse_event_t::object_end && !open_objects.empty()) open_objects.pop_back();
    if (event == json::parse_event_t::key && !open_objects.empty() &&
        !open_objects.back().insert(value.get<std::string>()).second) {
      duplicate = true;
    }
    // Returning true keeps every value; a duplicate is reported only after the whole text has
    // parsed.
    return true;
  };
  try {
    json document = json::parse(text, watch);
    if (duplicate) return fail("duplicate key");
    return document;
  } catch (const json::exception& error) {
    return fail(error.what());
  }
}

// Arrays and objects have no SettingValue form, so they give nullopt and account_of drops the
// record.
std::optional<SettingValue> setting_of(const json& value) {
  if (value.is_null()) return SettingValue(nullptr);
  if (value.is_boolean()) return SettingValue(value.get<bool>());
  if (value.is_number()) return SettingValue(value.get<double>());
  if (value.is_string()) return SettingValue(value.get<std::string>());
  return std::nullopt;
}

bool is_setting_key(const std::string& key) {
  for (const char* setting : kSettingKeys) {
    if (key == setting) return true;
  }
  return false;
}

/// One record, or nullopt when it must be left out.
std::optional<Account> account_of(const json& record) {
  if (!record.is_object()) return std::nullopt;
  Account account;
  // Each key must match a branch with the right type; a known key of the wrong type falls through
  // to the last branch. For example, "enabled": "yes" is neither a flag nor a setting key, so the
  // record is dropped.
  for (const auto& [key, value] : record.items()) {
    if (key == "id" && value.is_string()) {
      account.id = value.get<std::string>();
    } else if (key == "provider" && value.is_string()) {
      account.provider = value.get<std::string>();
    } else if (key == "name" && value.is_string()) {
      account.name = value.get<std::string>();
    } else if (key == "enabled" && value.is_boolean()) {
      account.enabled = value.get<bool>();
    } else if (is_setting_key(key)) {
      auto setting = setting_of(value);
      if (!setting) return std::nullopt;
      account.settings.emplace(key, std::move(*setting));
    } else {
      return std::nullopt;
    }
  }
  // A provider of the wrong type already dropped the record in the loop, so presence here means it
  // is text; an empty provider is accepted.
  if (account.id.empty() || !record.contains("provider")) return std::nullopt;
  return account;
}

json record_of(const Account& account) {
  // enabled is always written and name only when non-empty, so a record read without a name is
  // written back without one.
  json record = {{"id", account.id}, {"provider", account.provider}, {"enabled", account.enabled}};
  if (!account.name.empty()) record["name"] = account.name;
  for (const auto& [key, value] : account.settings) {
    std::visit([&, k = key](const auto& v) { record[k] = v; }, value);
  }
  return record;
}

}  // namespace

std::optional<std::string> Account::text_setting(std::string_view key) const {
  auto found = settings.find(key);
  if (found == settings.end()) return std::nullopt;
  if (const auto* text = std::get_if<std::string>(&found->second)) return *text;
  return std::nullopt;
}

std::optional<bool> Account::flag_setting(std::string_view key) const {
  auto found = settings.find(key);
  if (found == settings.end()) return std::nullopt;
  if (const auto* flag = std::get_if<bool>(&found->second)) return *flag;
  return std::nullopt;
}

std::optional<std::filesystem::path> AccountStore::default_path() {
  auto config = xdg_paths::config_dir();
  if (!config) return std::nullopt;
  return *config / "vask" / "accounts.json";
}

std::expected<AccountStore, std::string> AccountStore::load() {
  auto path = default_path();
  if (!path) return fail("no configuration folder");
  return load(*path);
}

std::expected<AccountStore, std::string> AccountStore::load(const std::filesystem::path& file) {
  auto bytes = detail::read_document(file, kMaxBytes);
  if (!bytes) return fail(bytes.error());
  // No file (nullopt) is an empty store, not an error.
  if (!*bytes) return AccountStore{};
  return parse(**bytes);
}

std::expected<AccountStore, std::string> AccountStore::parse(std::string_view document) {
  auto root = parse_strict(document);
  if (!root) return fail(root.error());
  // A size of exactly 2 with both "accounts" and schema_version present means no other top-level
  // key is allowed.
  if (!root->is_object() || root->size() != 2 || !root->contains("accounts") ||
      root->value("schema_version", json()) != json(1) || !(*root)["accounts"].is_array()) {
    return fail("not an account store of schema version 1");
  }
  AccountStore store;
  for (const json& record : (*root)["accounts"]) {
    // Counts accepted accounts only, so dropped records do not use up the 256.
    if (store.accounts_.size() == kMaxAccounts) break;
    auto account = account_of(record);
    // An id already taken keeps the earlier record; the later one is skipped without an error.
    if (account && store.get(account->id) == nullptr)
      store.accounts_.push_back(std::move(*account));
  }
  return store;
}

std::expected<void, std::string> AccountStore::save(const std::filesystem::path& file,
                                                    const std::vector<Account>& accounts) {
  json list = json::array();
  for (const Account& account : accounts)
    list.push_back(record_of(account));
  json document = {{"schema_version", 1}, {"accounts", std::move(list)}};
  return detail::write_document(file, document.dump(2) + "\n");
}

const Account* AccountStore::get(std::string_view id) const {
  for (const Account& account : accounts_) {
    if (account.id == id) return &account;
  }
  return nullptr;
}

}  // namespace accounts
