// Feeds a server's bytes to the multistatus parser and the listing rules, and checks what comes
// out against the bounds the listing promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "remote/listing.h"
#include "remote/multistatus.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace files::remote;
  const std::string_view document(reinterpret_cast<const char*>(data), size);
  auto responses = parse_multistatus(document);
  if (!responses) return 0;
  static const auto root = *vask_net::url::parse("https://dav.example.org/dav/");
  static const auto folder = *vask_net::url::parse("https://dav.example.org/dav/Photos/");
  auto entries = entries_of(*responses, folder, root);
  if (!entries) {
    check(entries.error().kind == RemoteErrorKind::InvalidResponse);
    return 0;
  }
  check(entries->size() <= kMaxListedEntries);
  for (const RemoteEntry& entry : *entries) {
    check(!entry.name.empty() && entry.name.size() <= kMaxNameBytes);
    check(entry.href_path.size() <= kMaxHrefBytes);
    check(entry.path.starts_with("Photos/"));
    // Every segment is a plain name: nothing that walks out of the folder.
    for (std::string_view segment : vask_net::url::split_path(entry.path))
      check(segment != "." && segment != "..");
    check(entry.path.find('\0') == std::string::npos);
  }
  return 0;
}
