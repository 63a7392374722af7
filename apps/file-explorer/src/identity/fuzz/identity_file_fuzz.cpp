// Feeds one input to the identity file's reader as the window reads it: the version, the
// strict record, the validation, the version-1 rules, the sort and the clock; then asks the
// lookups of every person found.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "identity/identity_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace files::identity;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto document = read_identity_document(text, 1'800'000'000'000'000'000);
  if (!document) return 0;
  const IdentityDirectory directory = current_at(*document, 1'800'000'000'000'000'000);
  for (const KnownPerson& person : directory.persons) {
    if (find_person(directory, person.root_key) == nullptr) __builtin_trap();
    (void)key_fingerprint(person.root_key);
    for (const CertifiedDevice& device : person.devices)
      (void)device_fingerprint(device);
  }
  return 0;
}
