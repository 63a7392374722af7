// One record index document through its reader: the first byte picks the form. An accepted
// document stays within its bounds, and its records convert only to paths below the root.
#include <collab_types/record_index.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "model/record_index_reader.h"

namespace {

namespace ct = collab_types;

// Aborts, which the fuzzer reports as a crash, when a parsed document holds more records than its
// form allows. It also aborts when a converted path is not the root or below it, or has a ".." or
// an empty component.
void check_records(std::span<const ct::RecordIndexEntry> entries, std::size_t max) {
  if (entries.size() > max) std::abort();
  static const std::filesystem::path kRoot = "/workspace/root";
  const auto records = files::model::convert_records(kRoot, entries);
  for (const auto& record : records) {
    const auto& path = record.path.native();
    if (path != kRoot.native() && !path.starts_with(kRoot.native() + "/")) std::abort();
    if (path.find("/../") != std::string::npos || path.ends_with("/..")) std::abort();
    if (path.find("//") != std::string::npos) std::abort();
  }
  // For input whose ids strictly ascend, conversion can only drop records, so more outputs than
  // inputs means records were made up.
  if (files::model::strictly_ascending(entries) && records.size() > entries.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the parser by its value modulo 5; the rest of the bytes is the document.
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 5) {
    case 0:
      if (auto v1 = ct::parse_record_index_v1(text)) {
        check_records(v1->records, ct::kRecordIndexV1MaxRecords);
        (void)files::model::is_usable_v1("/workspace/root", *v1);
      }
      break;
    case 1:
      if (auto page = ct::parse_record_index_page_v3(text))
        check_records(page->records, ct::kRecordIndexPageEntries);
      break;
    case 2:
      if (auto page = ct::parse_record_index_page_v2(text))
        check_records(page->records, ct::kRecordIndexPageEntries);
      break;
    case 3:
      // An accepted v3 manifest must carry a revision of exactly 64 characters.
      if (auto m = ct::parse_record_index_manifest_v3(text); m && m->revision.size() != 64)
        std::abort();
      break;
    default:
      // An accepted v2 manifest must declare exactly 32 entries per page.
      if (auto m = ct::parse_record_index_manifest_v2(text); m && m->page_entries != 32)
        std::abort();
      break;
  }
  return 0;
}
