#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "collab_types/keys.h"
#include "vask_user_identity/trusted_identity.h"

/// The people of the workspace as the program knows them: the persons of the trusted identity
/// file with the devices they certified, and the names and fingerprints sharing shows for them.
namespace files::identity {

using collab_types::PublicKey;
using vask_user_identity::DeviceCapabilities;

struct CertifiedDevice {
  /// Nanoseconds since the Unix epoch; none: the certificate never expires.
  std::optional<std::uint64_t> expires_at_ns;
  std::string label;
  /// Where deliveries for the person go.
  PublicKey key{};
  std::uint64_t issued_at_ns = 0;
  DeviceCapabilities capabilities;
  friend bool operator==(const CertifiedDevice&, const CertifiedDevice&) = default;
};

struct KnownPerson {
  std::string display_name;
  std::vector<CertifiedDevice> devices;
  /// Identifies the person.
  PublicKey root_key{};
  friend bool operator==(const KnownPerson&, const KnownPerson&) = default;
};

/// The known persons, sorted by their lower-cased display names and then by their root keys.
struct IdentityDirectory {
  std::vector<KnownPerson> persons;
  friend bool operator==(const IdentityDirectory&, const IdentityDirectory&) = default;
};

/// The file the identities are read from: VASK_TRUSTED_IDENTITIES when it is set to valid
/// UTF-8, else "/run/vask/identity-projection/trusted-identities.json".
std::filesystem::path trusted_identities_path();

/// The user's own person: the root key that VASK_USER_KEY gives as 64 lower-case hex digits;
/// none when the variable is unset or holds anything else.
std::optional<PublicKey> user_person_key();

/// The current time in nanoseconds since the Unix epoch, saturating at the largest 64-bit
/// value; a clock before the epoch gives that largest value too (and so trusts no certificate
/// with an expiry).
std::uint64_t now_ns();

/// Reads the trusted identity file: the empty directory when it is missing, and on any
/// failure (unreadable, larger than the bound, malformed, of another version, invalid).
IdentityDirectory load_identity_directory();

/// One identity document's text read into a directory at `now_ns`: parsed as its version,
/// validated, checked (version 1: valid keys, no person twice, trimmed names of 1 to 128 bytes
/// without control characters) and sorted. Version-2 devices are all kept: `current_at` drops
/// the expired ones. None when the document is not to be trusted.
std::optional<IdentityDirectory> read_identity_document(std::string_view text,
                                                        std::uint64_t now_ns);
/// The directory with only the devices whose certificate has no expiry or expires after
/// `now_ns`.
IdentityDirectory current_at(IdentityDirectory directory, std::uint64_t now_ns);

/// The person whose root key is `key`, in directory order; nullptr when nobody has it.
const KnownPerson* find_person(const IdentityDirectory& directory, const PublicKey& key);
/// The first 6 bytes as 12 lower-case hex digits, "…" and the last 6 bytes likewise.
std::string key_fingerprint(const PublicKey& key);
/// The first 6 bytes of the device key as 12 lower-case hex digits.
std::string device_fingerprint(const PublicKey& key);
std::string device_fingerprint(const CertifiedDevice& device);
/// The person's display name, or the key's fingerprint when nobody has that key.
std::string display_name_or_fingerprint(const IdentityDirectory& directory, const PublicKey& key);
/// In device order.
std::vector<PublicKey> device_keys(const KnownPerson& person);
std::vector<std::string> device_labels(const KnownPerson& person);
/// One "files-certified-device-detail" line per device, in device order: label, fingerprint,
/// capabilities, issue time and expiry.
std::vector<std::string> device_detail_lines(const KnownPerson& person);
/// "files-expires" with the time of `expires_at_ms` (milliseconds since the Unix epoch), or
/// "files-no-expiry" when there is none.
std::string expiry_text(std::optional<std::uint64_t> expires_at_ms);

}  // namespace files::identity
