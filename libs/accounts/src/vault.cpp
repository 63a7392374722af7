/*
 * Keeps one credential per account in the desktop Secret Service through libsecret's synchronous
 * password calls, each item keyed by one string attribute holding the account id. open only checks
 * that a session can be made; the returned vault holds no service handle, and later calls reach
 * the service on their own. Failures come back as text through fail.
 */
#include "accounts/vault.h"

#include <libsecret/secret.h>

namespace accounts::vault {
namespace {

// The schema is a function-local static, so the pointer handed to libsecret stays valid for the
// whole program.
const SecretSchema* schema() {
  // Items are matched by the attribute alone, so one stored with secret-tool is found too.
  static const SecretSchema kSchema = {"so.vask.Account",
                                       SECRET_SCHEMA_DONT_MATCH_NAME,
                                       {{"vask-account", SECRET_SCHEMA_ATTRIBUTE_STRING}}};
  return &kSchema;
}

/// Takes a GError's message and frees it.
std::unexpected<std::string> fail(GError* error, std::string_view fallback) {
  // The fallback applies only when no GError was set; get and clear call this only after seeing a
  // non-null error.
  std::string text = error != nullptr ? error->message : std::string(fallback);
  if (error != nullptr) g_error_free(error);
  return std::unexpected(std::move(text));
}

}  // namespace

std::expected<SecretVault, std::string> SecretVault::open() {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  if (service == nullptr) return fail(error, "the Secret Service is not reachable");
  g_object_unref(service);
  return SecretVault();
}

std::expected<std::optional<vask_net::SecretText>, std::string> SecretVault::get(
    std::string_view account_id) const {
  const std::string id(account_id);
  GError* error = nullptr;
  // Lookup returns null both when nothing matches and on failure; the error pointer tells the two
  // apart, so it is checked first.
  gchar* found =
      secret_password_lookup_sync(schema(), nullptr, &error, "vask-account", id.c_str(), nullptr);
  if (error != nullptr) return fail(error, "");
  if (found == nullptr) return std::optional<vask_net::SecretText>();
  vask_net::SecretText secret{std::string(found)};
  // libsecret wipes its copy.
  secret_password_free(found);
  return std::optional<vask_net::SecretText>(std::move(secret));
}

std::expected<void, std::string> SecretVault::store(std::string_view account_id,
                                                    std::string_view label,
                                                    const vask_net::SecretText& secret) const {
  const std::string id(account_id);
  const std::string text(label);
  std::string password(secret.reveal());
  GError* error = nullptr;
  const gboolean stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT,
                                                     text.c_str(), password.c_str(), nullptr,
                                                     &error, "vask-account", id.c_str(), nullptr);
  // The plain copy is wiped before the result is checked, so the early return on failure cannot
  // skip the wipe.
  vask_net::wipe(password);
  if (!stored) return fail(error, "the vault did not store the credential");
  return {};
}

std::expected<void, std::string> SecretVault::clear(std::string_view account_id) const {
  const std::string id(account_id);
  GError* error = nullptr;
  // The boolean result (whether anything was removed) is ignored, so clearing an account with no
  // stored item succeeds.
  secret_password_clear_sync(schema(), nullptr, &error, "vask-account", id.c_str(), nullptr);
  if (error != nullptr) return fail(error, "");
  return {};
}

}  // namespace accounts::vault
