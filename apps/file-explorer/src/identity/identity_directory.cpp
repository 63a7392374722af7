/*
 * Reads a trusted identity document's text into a sorted directory and turns keys into the names
 * and fingerprints shown for them. read_identity_document picks the parser by schema version.
 * Version-1 persons are checked here (a valid key, no key twice, a kept name) and get no devices;
 * version-2 documents are left to the library's validation at `now_ns` and keep every device. Both
 * are then sorted by the name's sort key and then by root key. current_at is kept apart from
 * reading, so one parsed document can be measured again against a later clock without parsing it
 * again, as IdentityFile does at each reload.
 */
#include "identity/identity_directory.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <set>

#include "identity/identity_file.h"
#include "model/entry_sort.h"
#include "sys/hex.h"
#include "sys/utf8.h"

namespace files::identity {
namespace {

namespace vui = vask_user_identity;

constexpr std::string_view kDefaultPath = "/run/vask/identity-projection/trusted-identities.json";
constexpr std::size_t kMaxNameBytes = 128;
// now_ns saturates to this value. Because current_at drops a device when its expiry is at or
// before now, at this time every certificate that has an expiry counts as expired.
constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

/// A control character of C0, DEL or C1.
bool has_control_character(std::string_view text) {
  // The only caller checks is_valid_utf8 first, so each step decodes a whole code point and `at`
  // advances by that step's byte length.
  for (std::size_t at = 0; at < text.size();) {
    const sys::Utf8Step step = sys::next_utf8(text, at);
    // These ranges are C0 (0x00 to 0x1F), DEL (0x7F) and C1 (0x80 to 0x9F). So a tab (0x09) or
    // U+0085 inside a name refuses it.
    if (step.code_point <= 0x1f || (step.code_point >= 0x7f && step.code_point <= 0x9f))
      return true;
    at += step.length;
  }
  return false;
}

/// A version-1 name as it is kept: trimmed, 1 to 128 bytes, no control characters.
std::optional<std::string> version_one_name(std::string_view name) {
  if (!sys::is_valid_utf8(name)) return std::nullopt;
  // Trimming comes before the length check, so the 128-byte bound applies to the kept text. In the
  // tests, " \t" + 128 'n' + U+3000 + " " is kept as the 128 'n's.
  const std::string_view trimmed = sys::trim_white_space(name);
  // The bound counts bytes, not characters: 127 'n' followed by "é" (2 bytes) is 129 bytes, so it
  // is refused.
  if (trimmed.empty() || trimmed.size() > kMaxNameBytes || has_control_character(trimmed))
    return std::nullopt;
  return std::string(trimmed);
}

std::optional<IdentityDirectory> from_version_one(std::string_view text) {
  const auto document = vui::parse_projection_v1(text);
  // A failed validation refuses the whole document, not just the offending person.
  if (!document || !document->validate()) return std::nullopt;
  IdentityDirectory out;
  std::set<PublicKey> seen;
  for (const vui::GovernedHumanIdentityV1& human : document->humans) {
    // Any bad person makes the whole document untrusted, so the caller ends with nobody known
    // rather than with the others.
    if (!vui::is_valid_public_key(human.root_public_key)) return std::nullopt;
    // insert's second member is false when the key was already seen, so a duplicate root key
    // refuses the document.
    if (!seen.insert(human.root_public_key).second) return std::nullopt;
    auto name = version_one_name(human.display_name);
    if (!name) return std::nullopt;
    out.persons.push_back(KnownPerson{std::move(*name), {}, human.root_public_key});
  }
  return out;
}

CertifiedDevice certified(const vui::DeviceCert& cert) {
  // Brace order follows CertifiedDevice's declaration: expiry, label, key, issue time,
  // capabilities.
  return CertifiedDevice{cert.expires_at_ns, cert.device_label, cert.device_public_key,
                         cert.issued_at_ns, cert.capabilities};
}

std::optional<IdentityDirectory> from_version_two(std::string_view text, std::uint64_t now_ns) {
  const auto document = vui::parse_projection_v2(text);
  if (!document || !document->validate(now_ns)) return std::nullopt;
  IdentityDirectory out;
  for (const vui::GovernedHumanIdentityV2& human : document->humans) {
    // Version-2 names are not trimmed or checked here: " Ada\t" stays " Ada\t". Expired devices
    // are kept at this point as well.
    KnownPerson person{human.display_name, {}, human.root_public_key};
    for (const vui::GovernedDeviceIdentityV2& device : human.devices)
      person.devices.push_back(certified(device.certificate));
    out.persons.push_back(std::move(person));
  }
  return out;
}

void sort_persons(std::vector<KnownPerson>& persons) {
  // Each sort key is computed once per person rather than once per comparison. The persons are
  // moved into the pairs and back, so none is copied.
  std::vector<std::pair<std::string, KnownPerson>> keyed;
  keyed.reserve(persons.size());
  for (KnownPerson& person : persons)
    keyed.emplace_back(model::name_sort_key(person.display_name), std::move(person));
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    // Names with equal sort keys, such as "Alice" and "alice", fall back to the root key. Their
    // order then depends on the keys and not on the order of the document.
    if (a.first != b.first) return a.first < b.first;
    return a.second.root_key < b.second.root_key;
  });
  persons.clear();
  for (auto& [key, person] : keyed)
    persons.push_back(std::move(person));
}

}  // namespace

std::optional<PublicKey> user_person_key() {
  const char* value = std::getenv("VASK_USER_KEY");
  if (value == nullptr) return std::nullopt;
  return collab_types::parse_digest_hex(value);
}

std::filesystem::path trusted_identities_path() {
  const char* value = std::getenv("VASK_TRUSTED_IDENTITIES");
  // A value that is not valid UTF-8 silently falls back to the default path instead of failing.
  if (value != nullptr && sys::is_valid_utf8(value)) return value;
  return std::filesystem::path(kDefaultPath);
}

std::uint64_t now_ns() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  // floor splits the time into whole seconds and a remainder that is never negative. Any time
  // before the epoch then shows as negative seconds.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
  if (seconds.count() < 0) return kNever;
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds);
  const auto whole = static_cast<std::uint64_t>(seconds.count());
  // whole * 1e9 + nanos fits exactly when whole <= (max - nanos) / 1e9. Checking it this way
  // avoids computing the overflowing product.
  if (whole > (kNever - static_cast<std::uint64_t>(nanos.count())) / 1'000'000'000) return kNever;
  return whole * 1'000'000'000 + static_cast<std::uint64_t>(nanos.count());
}

std::optional<IdentityDirectory> read_identity_document(std::string_view text,
                                                        std::uint64_t now_ns) {
  std::optional<IdentityDirectory> out;
  const auto version = vui::schema_version_of(text);
  // Only versions 1 and 2 are read; any other or no version leaves `out` empty. In the tests, a
  // version-2 body declaring version 1, or the reverse, is refused as well.
  if (version == 1u) out = from_version_one(text);
  if (version == 2u) out = from_version_two(text, now_ns);
  // Sorting happens only for a document that was accepted.
  if (out) sort_persons(out->persons);
  return out;
}

IdentityDirectory current_at(IdentityDirectory directory, std::uint64_t now_ns) {
  for (KnownPerson& person : directory.persons) {
    std::erase_if(person.devices, [&](const CertifiedDevice& device) {
      // An expiry equal to `now_ns` counts as expired: at kNow, a certificate expiring at kNow is
      // dropped and one at kNow + 1 is kept. A device without an expiry is always kept.
      return device.expires_at_ns && *device.expires_at_ns <= now_ns;
    });
  }
  return directory;
}

IdentityDirectory load_identity_directory() {
  // Reads through an IdentityFile at the current clock, so a missing or refused file gives the
  // empty directory.
  return IdentityFile(trusted_identities_path()).directory();
}

const KnownPerson* find_person(const IdentityDirectory& directory, const PublicKey& key) {
  for (const KnownPerson& person : directory.persons) {
    // Linear scan that returns the first person with the key, in sorted order.
    if (person.root_key == key) return &person;
  }
  return nullptr;
}

std::string key_fingerprint(const PublicKey& key) {
  std::string out;
  // Shows 12 hex digits from each end, joined by "…" (a multi-byte UTF-8 character). Bytes 0 to 31
  // give "000102030405…1a1b1c1d1e1f".
  sys::append_hex(out, std::span(key).first(6));
  out += "…";
  sys::append_hex(out, std::span(key).last(6));
  return out;
}

std::string device_fingerprint(const PublicKey& key) {
  // Only the first 6 bytes are shown, so two keys that differ only later share one fingerprint.
  return sys::to_hex(std::span(key).first(6));
}

std::string device_fingerprint(const CertifiedDevice& device) {
  return device_fingerprint(device.key);
}

std::string display_name_or_fingerprint(const IdentityDirectory& directory, const PublicKey& key) {
  if (const KnownPerson* person = find_person(directory, key)) return person->display_name;
  return key_fingerprint(key);
}

std::vector<PublicKey> device_keys(const KnownPerson& person) {
  std::vector<PublicKey> out;
  for (const CertifiedDevice& device : person.devices)
    out.push_back(device.key);
  return out;
}

std::vector<std::string> device_labels(const KnownPerson& person) {
  std::vector<std::string> out;
  for (const CertifiedDevice& device : person.devices)
    out.push_back(device.label);
  return out;
}

}  // namespace files::identity
