/*
 * Names keys through a borrowed directory pointer; with a null pointer or an unknown key, the
 * fingerprint is shown instead. person looks up root keys. device searches every person's devices.
 * device_of searches only the devices of the given person. author combines person and device_of
 * into one message.
 */
#include "identity/key_names.h"

#include "i18n/i18n.h"

namespace files::identity {
namespace {

// Returns the first device with the key, in that person's device order.
const CertifiedDevice* certified(const KnownPerson& person, const PublicKey& key) {
  for (const CertifiedDevice& device : person.devices) {
    if (device.key == key) return &device;
  }
  return nullptr;
}

}  // namespace

bool KeyNames::knows_person(const PublicKey& key) const {
  return directory_ != nullptr && find_person(*directory_, key) != nullptr;
}

std::string KeyNames::person(const PublicKey& key) const {
  if (directory_ == nullptr) return key_fingerprint(key);
  return display_name_or_fingerprint(*directory_, key);
}

std::string KeyNames::device(const PublicKey& key) const {
  if (directory_ != nullptr) {
    // Persons are searched in directory order, so if two persons certified the same key, the one
    // sorted first gives its label.
    for (const KnownPerson& person : directory_->persons) {
      if (const CertifiedDevice* device = certified(person, key)) return device->label;
    }
  }
  return device_fingerprint(key);
}

std::string KeyNames::device_of(const PublicKey& person, const PublicKey& device) const {
  const KnownPerson* known = directory_ != nullptr ? find_person(*directory_, person) : nullptr;
  const CertifiedDevice* found = known != nullptr ? certified(*known, device) : nullptr;
  // A device this person did not certify shows as its fingerprint, even when another person
  // labelled that key.
  return found != nullptr ? found->label : device_fingerprint(device);
}

std::string KeyNames::author(const PublicKey& person, const PublicKey& device) const {
  // `this->` is needed because the parameter `person` hides the member function of the same name.
  return i18n::t_args("files-version-author",
                      {{"person", this->person(person)}, {"device", device_of(person, device)}});
}

}  // namespace files::identity
