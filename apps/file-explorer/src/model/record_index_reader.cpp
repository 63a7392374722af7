/*
 * Turns record index documents, stored as attributes on workspace roots, into batches of records
 * whose paths lie under each root. The reader first discovers, one queued root per poll, which
 * form each root offers: a v3 or v2 paged manifest, or a single v1 document. It then reads one
 * page or document per poll, moving position_ through the discovered roots. Each page must
 * continue the ascending ids of the one before it. A manifest that changes rewinds every root and
 * marks the batch reset.
 */
#include "model/record_index_reader.h"

#include <algorithm>

#include "model/xattr_read.h"
#include "sys/utf8.h"

namespace files::model {
namespace {

namespace ct = collab_types;

std::optional<std::string_view> read_index_attribute(const std::filesystem::path& root,
                                                     const std::string& name,
                                                     std::size_t max_bytes) {
  return read_attribute(root, name.c_str(), max_bytes);
}

// Reads the named attribute of root, up to max_bytes, and parses it. The result is absent when
// either the read or the parse fails.
template <class T>
std::optional<T> read_document(const std::filesystem::path& root, const std::string& name,
                               std::size_t max_bytes, std::optional<T> (*parse)(std::string_view)) {
  auto value = read_index_attribute(root, name, max_bytes);
  if (!value) return std::nullopt;
  return parse(*value);
}

std::optional<ct::RecordIndexManifestV3> read_manifest_v3(const std::filesystem::path& root) {
  return read_document(root, std::string(ct::attribute_names::kRecordIndexV3),
                       ct::kRecordIndexPagedMaxBytes, ct::parse_record_index_manifest_v3);
}

std::optional<ct::RecordIndexManifestV2> read_manifest_v2(const std::filesystem::path& root) {
  return read_document(root, std::string(ct::attribute_names::kRecordIndexV2),
                       ct::kRecordIndexPagedMaxBytes, ct::parse_record_index_manifest_v2);
}

std::optional<ct::RecordIndexProjection> read_usable_v1(const std::filesystem::path& root) {
  auto v1 = read_document(root, std::string(ct::attribute_names::kRecordIndexV1),
                          ct::kRecordIndexV1MaxBytes, ct::parse_record_index_v1);
  if (!v1 || !is_usable_v1(root, *v1)) return std::nullopt;
  return v1;
}

// Gives the last component as display text and ignores trailing slashes. Example: "/a/b/" gives
// "b". For "/", stripping stops at one byte and the rest after the slash is empty, so the whole
// path "/" is used.
std::string display_name_of(const std::filesystem::path& path) {
  std::string_view bytes = path.native();
  while (bytes.size() > 1 && bytes.back() == '/')
    bytes.remove_suffix(1);
  const auto slash = bytes.rfind('/');
  std::string_view last = slash == std::string_view::npos ? bytes : bytes.substr(slash + 1);
  if (last.empty()) last = path.native();
  return sys::lossy_utf8(last);
}

}  // namespace

// Maps an index path under root. Example: "/a/b" gives root/a/b, and "/" alone gives root. A path
// must begin with "/". Any empty, "." or ".." component, or one holding a NUL, rejects the whole
// path: "/a//b", "/a/../b" and "/a/" all give nothing, so a result never leaves root.
std::optional<std::filesystem::path> record_path(const std::filesystem::path& root,
                                                 std::string_view entry_path) {
  if (!entry_path.starts_with('/')) return std::nullopt;
  const std::string_view rest = entry_path.substr(1);
  if (rest.empty()) return root;
  std::filesystem::path out = root;
  std::size_t start = 0;
  for (;;) {
    const auto slash = rest.find('/', start);
    // With no slash left, npos as the length takes the rest of the text.
    const auto part = rest.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string_view::npos)
      return std::nullopt;
    out /= std::string(part);
    if (slash == std::string_view::npos) return out;
    start = slash + 1;
  }
}

// True when each id is below the next, so a duplicate id fails too. Empty and one-element lists
// pass.
bool strictly_ascending(std::span<const ct::RecordIndexEntry> entries) {
  return std::adjacent_find(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
           return !(a.record_id < b.record_id);
         }) == entries.end();
}

// Drops records whose path record_path rejects and sorts the rest by id. The sort is stable, so
// equal ids keep their index order.
std::vector<IndexedRecord> convert_records(const std::filesystem::path& root,
                                           std::span<const ct::RecordIndexEntry> entries) {
  std::vector<IndexedRecord> out;
  out.reserve(entries.size());
  for (const auto& entry : entries) {
    auto path = record_path(root, entry.path);
    if (!path) continue;
    auto name = display_name_of(*path);
    out.push_back({entry.record_id, std::move(*path), std::move(name), entry.is_dir});
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const auto& a, const auto& b) { return a.record_id < b.record_id; });
  return out;
}

// Usable only within the v1 record limit, with strictly ascending ids, and with every path mapping
// under root. One bad path rejects the whole document.
bool is_usable_v1(const std::filesystem::path& root, const ct::RecordIndexProjection& v1) {
  if (v1.records.size() > ct::kRecordIndexV1MaxRecords || !strictly_ascending(v1.records))
    return false;
  return std::all_of(v1.records.begin(), v1.records.end(),
                     [&](const auto& e) { return record_path(root, e.path).has_value(); });
}

RecordIndexReader::RecordIndexReader(std::vector<std::filesystem::path> roots)
    : roots_(std::move(roots)), queue_(roots_.begin(), roots_.end()) {}

// Does one unit of work per call. The generations are fingerprinted on the first call. After that,
// each call discovers one queued root, or, once the queue is empty, takes one reading step on the
// root at position_. complete is true once nothing is queued and position_ has passed every
// indexed root. A pending reset is reported once.
RecordIndexBatch RecordIndexReader::poll() {
  if (!generations_polled_) poll_generations();
  RecordIndexBatch batch;
  if (!queue_.empty()) {
    discover_one();
  } else if (position_ < indexed_.size()) {
    batch = read_step();
  }
  batch.complete = queue_.empty() && position_ >= indexed_.size();
  if (reset_pending_) {
    batch.reset = true;
    reset_pending_ = false;
  }
  return batch;
}

// Takes the next queued root and keeps it with the first form found, v3 before v2 before v1. A
// root with none of them is dropped.
void RecordIndexReader::discover_one() {
  auto root = std::move(queue_.front());
  queue_.pop_front();
  if (auto v3 = read_manifest_v3(root)) {
    indexed_.push_back({std::move(root), Manifest(std::move(*v3)), {}, 0, {}});
    return;
  }
  // A v2 manifest that is there but unusable drops the root: an older v1 document beside it
  // is not trusted to describe the same records.
  if (auto value = read_index_attribute(root, std::string(ct::attribute_names::kRecordIndexV2),
                                        ct::kRecordIndexPagedMaxBytes)) {
    // A v2 attribute that fails to parse also drops the root.
    if (auto v2 = ct::parse_record_index_manifest_v2(*value))
      indexed_.push_back({std::move(root), Manifest(std::move(*v2)), {}, 0, {}});
    return;
  }
  // For v1 only the form is noted, with no manifest; read_v1 reads the document again later.
  if (read_usable_v1(root)) indexed_.push_back({std::move(root), std::nullopt, {}, 0, {}});
}

// The manifests are read again on every step. A root found with v1 that now has a manifest differs
// from its stored empty one and restarts reading. A root whose manifests are gone falls back to
// v1.
RecordIndexBatch RecordIndexReader::read_step() {
  auto& root = indexed_[position_];
  std::optional<Manifest> now;
  if (auto v3 = read_manifest_v3(root.root)) {
    now = Manifest(std::move(*v3));
  } else if (auto v2 = read_manifest_v2(root.root)) {
    now = Manifest(std::move(*v2));
  }
  if (!now) return read_v1(root);
  if (root.manifest != now) return restart_reading(root, std::move(*now));
  return read_page(root);
}

// Stores the new manifest and rewinds every indexed root, not only this one. Each goes back to its
// first page and forgets its last delivered id. The result is an empty batch marked reset.
RecordIndexBatch RecordIndexReader::restart_reading(IndexedRoot& root, Manifest manifest) {
  root.manifest = std::move(manifest);
  for (auto& each : indexed_) {
    each.next_cursor.reset();
    each.next_offset = 0;
    each.last_delivered.reset();
  }
  position_ = 0;
  RecordIndexBatch batch;
  batch.reset = true;
  return batch;
}

// Delivers the whole v1 document in one step, or nothing when it is no longer usable, then moves
// on.
RecordIndexBatch RecordIndexReader::read_v1(const IndexedRoot& root) {
  RecordIndexBatch batch;
  if (auto v1 = read_usable_v1(root.root)) {
    batch.records = convert_records(root.root, v1->records);
    batch.truncated = v1->truncated;
  }
  move_to_next_root();
  return batch;
}

// Requires root.manifest to hold a value; read_step only calls read_page after storing or matching
// one. v3 reads the page named by revision and cursor, starting at the manifest's initial cursor.
// v2 reads the page named by revision and offset. A page of another revision, or a v2 page at
// another offset, gives nothing. last is set when the page names no successor.
std::optional<std::vector<ct::RecordIndexEntry>> RecordIndexReader::fetch_page(IndexedRoot& root,
                                                                               bool& last) {
  namespace names = ct::attribute_names;
  constexpr auto kMax = ct::kRecordIndexPagedMaxBytes;
  if (const auto* v3 = std::get_if<ct::RecordIndexManifestV3>(&*root.manifest)) {
    const auto cursor = root.next_cursor.value_or(v3->initial_cursor);
    auto page = read_document(root.root, names::record_index_v3_page(v3->revision, cursor), kMax,
                              ct::parse_record_index_page_v3);
    if (!page || page->revision != v3->revision) return std::nullopt;
    last = !page->next_cursor;
    root.next_cursor = page->next_cursor;
    return std::move(page->records);
  }
  const auto& v2 = std::get<ct::RecordIndexManifestV2>(*root.manifest);
  auto page = read_document(root.root, names::record_index_v2_page(v2.revision, root.next_offset),
                            kMax, ct::parse_record_index_page_v2);
  if (!page || page->revision != v2.revision || page->offset != root.next_offset)
    return std::nullopt;
  last = !page->next_offset;
  // After the last page the offset goes back to 0.
  root.next_offset = page->next_offset.value_or(0);
  return std::move(page->records);
}

// A page is delivered only when it was read, its ids strictly ascend, and its first id is above
// the last id delivered for this root. Example: after 40 was delivered, a page starting at 40 ends
// this root. A rejected page ends this root, and the records delivered before it stand.
RecordIndexBatch RecordIndexReader::read_page(IndexedRoot& root) {
  RecordIndexBatch batch;
  bool last = false;
  auto records = fetch_page(root, last);
  const bool follows = records && strictly_ascending(*records) &&
                       (records->empty() || !root.last_delivered ||
                        *root.last_delivered < records->front().record_id);
  if (!follows) {
    move_to_next_root();
    return batch;
  }
  // last_delivered takes the page's raw last id, even when convert_records drops that record.
  if (!records->empty()) root.last_delivered = records->back().record_id;
  batch.records = convert_records(root.root, *records);
  if (last) move_to_next_root();
  return batch;
}

// position_ only grows here. Once past the end, reading ends until restart_reading or
// restart_discovery sets it back to 0.
void RecordIndexReader::move_to_next_root() {
  ++position_;
}

}  // namespace files::model
