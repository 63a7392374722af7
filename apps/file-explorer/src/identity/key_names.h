#pragma once

#include <string>

#include "identity/identity_directory.h"

namespace files::identity {

/// What the window calls the keys that collaborative records carry: people by their display
/// names and devices by the labels their certificates give them, from the identity directory; a
/// key nobody there has stays its fingerprint. It borrows the directory, which the window keeps
/// current, so a name learnt at a reload shows in the next frame.
class KeyNames {
 public:
  /// Nobody is known: every key is its fingerprint.
  KeyNames() = default;
  /// `directory` outlives the names (nullptr: nobody is known).
  explicit KeyNames(const IdentityDirectory* directory) : directory_(directory) {}

  /// Whether the directory has a person with this root key.
  bool knows_person(const PublicKey& key) const;
  /// The person's display name, or `key_fingerprint`.
  std::string person(const PublicKey& key) const;
  /// The label of the certified device with this key (the first in directory order), or its
  /// 12-digit fingerprint.
  std::string device(const PublicKey& key) const;
  /// The label `person` certified for the device, or the device's fingerprint: a label another
  /// person gave the same key does not name this person's device.
  std::string device_of(const PublicKey& person, const PublicKey& device) const;
  /// Who made a version, "Grace Hopper on Grace's desktop", each part a name or a fingerprint.
  std::string author(const PublicKey& person, const PublicKey& device) const;

 private:
  const IdentityDirectory* directory_ = nullptr;
};

}  // namespace files::identity
