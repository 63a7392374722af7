/*
 * Builds the record index that the workspace root publishes as attributes: every item becomes an
 * entry of record id, slash-prefixed path and folder flag, sorted by record id. A revision digest
 * of that list names the v3 manifest, its cursor-linked pages and the offset-keyed v2 pages. v1 is
 * a single capped document. `current` builds the documents for the active mode and keeps them in
 * the core's cache until the structure generation or the mode changes. `read` and `names` both go
 * through `current`, so either may trigger that rebuild.
 */
#include "record_index.h"

#include <collab_types/attribute_names.h>

#include <algorithm>
#include <cerrno>

#include "ids.h"
#include "json_forms.h"

namespace workspace_sim::record_index {
namespace {

namespace names_ = collab_types::attribute_names;
using json_forms::Json;

// Page limits shared by v2 and v3. A record's cost is its JSON text plus one byte for the
// separating comma.
constexpr std::size_t kPageEntries = 32;
constexpr std::size_t kMaxPageBytes = 49152;
// v1 has no pages, so it stops at 256 records or about 60 KiB, whichever comes first.
constexpr std::size_t kMaxV1Records = 256;
constexpr std::size_t kMaxV1Bytes = 61440;

struct Entry {
  Uuid record_id;
  std::string path;
  bool is_dir = false;
};

std::vector<Entry> entries(const WorkspaceCore& core) {
  std::vector<Entry> out;
  for (const auto& [rel, item] : core.data.items)
    out.push_back({item.record_id, "/" + rel, item.is_dir});
  std::sort(out.begin(), out.end(),
            [](const Entry& a, const Entry& b) { return a.record_id < b.record_id; });
  return out;
}

// Hashes one line per entry in record-id order. Any added, removed or renamed item, or a flipped
// folder flag, gives a new revision. The page names and cursors built from it then change, so
// pages of an older revision read as ENODATA once the cache is rebuilt.
std::string revision_of(const std::vector<Entry>& all) {
  std::string text;
  for (const auto& e : all)
    text += e.record_id.to_string() + (e.is_dir ? " d " : " f ") + e.path + '\n';
  return digest_hex(sha256(text));
}

Json record(const Entry& e) {
  return Json{{"record_id", e.record_id.to_string()}, {"path", e.path}, {"is_dir", e.is_dir}};
}

/// Splits the records into pages of at most 32 whose documents stay within the bound
/// (`overhead` is what a page needs besides its records).
std::vector<std::vector<Entry>> pages(const std::vector<Entry>& all, std::size_t overhead) {
  // Starts with one empty page, so an empty workspace still yields one page with an empty record
  // list. With 70 small records the split is 32, 32 and 6.
  std::vector<std::vector<Entry>> out(1);
  std::size_t bytes = overhead;
  for (const auto& e : all) {
    auto size = record(e).dump().size() + 1;
    if (out.back().size() == kPageEntries || bytes + size > kMaxPageBytes) {
      out.emplace_back();
      bytes = overhead;
    }
    out.back().push_back(e);
    bytes += size;
  }
  return out;
}

Json records_of(const std::vector<Entry>& page) {
  Json out = Json::array();
  for (const auto& e : page)
    out.push_back(record(e));
  return out;
}

void build_v3(RecordIndexCache& cache, const std::vector<Entry>& all, const std::string& revision) {
  auto split = pages(all, 256);
  // Cursors are derived from the revision and the page number. The same content therefore always
  // yields the same cursors, and each manifest or page only needs to name the next one.
  auto cursor = [&](std::size_t k) {
    return derived_uuid(revision + " page " + std::to_string(k));
  };
  cache.attributes[std::string(names_::kRecordIndexV3)] = Json{
      {"schema_version", 3},
      {"revision", revision},
      {"initial_cursor", cursor(0).to_string()},
      {"page_entries", kPageEntries}}.dump();
  for (std::size_t k = 0; k < split.size(); ++k) {
    Json page = {{"schema_version", 3}, {"revision", revision}};
    if (k + 1 < split.size()) page["next_cursor"] = cursor(k + 1).to_string();
    page["records"] = records_of(split[k]);
    cache.attributes[names_::record_index_v3_page(revision, cursor(k))] = page.dump();
  }
}

void build_v2(RecordIndexCache& cache, const std::vector<Entry>& all, const std::string& revision) {
  auto split = pages(all, 256);
  cache.attributes[std::string(names_::kRecordIndexV2)] = Json{
      {"schema_version", 2},
      {"revision", revision},
      {"records", all.size()},
      {"page_entries", kPageEntries}}.dump();
  std::size_t offset = 0;
  for (std::size_t k = 0; k < split.size(); ++k) {
    Json page = {{"schema_version", 2}, {"revision", revision}, {"offset", offset}};
    auto next = offset + split[k].size();
    // Offsets count records, not pages. Pages of 32, 32 and 6 have offsets 0, 32 and 64, and only
    // the first two carry a next_offset.
    if (k + 1 < split.size()) page["next_offset"] = next;
    page["records"] = records_of(split[k]);
    cache.attributes[names_::record_index_v2_page(revision, offset)] = page.dump();
    offset = next;
  }
}

void build_v1(RecordIndexCache& cache, const std::vector<Entry>& all) {
  Json records = Json::array();
  // The 64 bytes cover the envelope around the list. Because entries are sorted by record id, the
  // records kept are those with the lowest ids.
  std::size_t bytes = 64;
  for (const auto& e : all) {
    auto size = record(e).dump().size() + 1;
    if (records.size() == kMaxV1Records || bytes + size > kMaxV1Bytes) break;
    records.push_back(record(e));
    bytes += size;
  }
  bool truncated = records.size() < all.size();
  cache.attributes[std::string(names_::kRecordIndexV1)] =
      Json{{"schema_version", 1}, {"truncated", truncated}, {"records", records}}.dump();
}

const RecordIndexCache& current(WorkspaceCore& core) {
  auto& cache = core.index_cache;
  auto mode = core.options.record_index;
  if (cache.generation == core.structure_generation && cache.mode == mode) return cache;
  // Replaces the whole cache, so the documents of the previous revision or mode disappear. In mode
  // None the cache is left empty, `names` lists nothing and `read` answers ENODATA.
  cache = RecordIndexCache{core.structure_generation, mode, {}};
  auto all = entries(core);
  auto revision = revision_of(all);
  switch (mode) {
    case RecordIndexMode::V3:
      build_v3(cache, all, revision);
      break;
    case RecordIndexMode::V2:
      build_v2(cache, all, revision);
      break;
    case RecordIndexMode::V1:
      build_v1(cache, all);
      break;
    case RecordIndexMode::None:
      break;
  }
  return cache;
}

}  // namespace

std::optional<AttributeValue> read(WorkspaceCore& core, std::string_view name) {
  // Any name that does not begin with the v1 name is reported as not an index name. A name that
  // does begin with it, but that the current mode did not produce, gives ENODATA.
  if (!name.starts_with(names_::kRecordIndexV1)) return std::nullopt;
  const auto& cache = current(core);
  auto it = cache.attributes.find(name);
  if (it == cache.attributes.end()) return std::unexpected(ENODATA);
  return it->second;
}

std::vector<std::string> names(WorkspaceCore& core) {
  std::vector<std::string> out;
  for (auto name : {names_::kRecordIndexV3, names_::kRecordIndexV2, names_::kRecordIndexV1}) {
    if (current(core).attributes.contains(name)) out.emplace_back(name);
  }
  return out;
}

}  // namespace workspace_sim::record_index
