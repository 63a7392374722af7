/*
 * Builds and reads the extended-attribute names for merge preflights, record-index pages and
 * history results. Each builder joins a fixed prefix to a canonical id, a revision or an offset.
 * Each parser strips the same prefix and accepts ids and offsets only in the spelling the builders
 * write, so each id or page has one name. The revision check and the split at the dots are shared
 * by both page forms through revision_and_rest.
 */
#include "collab_types/attribute_names.h"

#include <charconv>

namespace collab_types::attribute_names {
namespace {

/// The rest of `name` after `prefix`, or none when it does not start with it.
std::optional<std::string_view> after_prefix(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return std::nullopt;
  return name.substr(prefix.size());
}

/// Only the canonical (hyphenated, lower-case) text names an id, so one id has one name.
std::optional<Uuid> canonical_uuid(std::string_view text) {
  // Uuid::parse accepts several spellings, so the text must also equal its hyphenated lower-case
  // rendering: "123E4567-…" and "{…}" both parse but are refused here.
  auto id = Uuid::parse(text);
  if (!id || id->to_string() != text) return std::nullopt;
  return id;
}

bool is_revision(std::string_view text) {
  // A revision is exactly 64 hex digits in either case, and the case is kept as given.
  if (text.size() != 64) return false;
  for (char c : text) {
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

/// Splits "<revision>.<rest>" after the given prefix and its dot.
std::optional<std::pair<std::string_view, std::string_view>> revision_and_rest(
    std::string_view name, std::string_view prefix) {
  auto rest = after_prefix(name, prefix);
  if (!rest || rest->empty() || rest->front() != '.') return std::nullopt;
  rest->remove_prefix(1);
  // After the dot come 64 revision digits, a second dot and at least one more character, so the
  // rest needs at least 66 characters and the dot at index 64.
  if (rest->size() < 66 || (*rest)[64] != '.') return std::nullopt;
  auto revision = rest->substr(0, 64);
  if (!is_revision(revision)) return std::nullopt;
  return std::pair{revision, rest->substr(65)};
}

}  // namespace

std::string merge_preflight(const Uuid& conflict_id) {
  return std::string(kMergePreflightPrefix) + conflict_id.to_string();
}

std::optional<Uuid> parse_merge_preflight(std::string_view name) {
  auto rest = after_prefix(name, kMergePreflightPrefix);
  return rest ? canonical_uuid(*rest) : std::nullopt;
}

std::string record_index_v3_page(std::string_view revision, const Uuid& cursor) {
  return std::string(kRecordIndexV3) + "." + std::string(revision) + "." + cursor.to_string();
}

std::string record_index_v2_page(std::string_view revision, std::uint64_t offset) {
  return std::string(kRecordIndexV2) + "." + std::string(revision) + "." + std::to_string(offset);
}

std::optional<RecordIndexV3Page> parse_record_index_v3_page(std::string_view name) {
  auto parts = revision_and_rest(name, kRecordIndexV3);
  if (!parts) return std::nullopt;
  auto cursor = canonical_uuid(parts->second);
  if (!cursor) return std::nullopt;
  return RecordIndexV3Page{std::string(parts->first), *cursor};
}

std::optional<RecordIndexV2Page> parse_record_index_v2_page(std::string_view name) {
  auto parts = revision_and_rest(name, kRecordIndexV2);
  if (!parts) return std::nullopt;
  auto digits = parts->second;
  // Leading zeros are refused so each offset has one spelling: "0" and "10" pass, "07" does not.
  if (digits.empty() || (digits.size() > 1 && digits.front() == '0')) return std::nullopt;
  std::uint64_t offset = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), offset);
  // from_chars must consume every digit and fits the value into 64 bits, so trailing text and
  // values above 2^64-1 are refused.
  if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return RecordIndexV2Page{std::string(parts->first), offset};
}

std::string history_result(const Uuid& intent_id) {
  return std::string(kHistoryResultPrefix) + intent_id.to_string();
}

std::optional<Uuid> parse_history_result(std::string_view name) {
  auto rest = after_prefix(name, kHistoryResultPrefix);
  return rest ? canonical_uuid(*rest) : std::nullopt;
}

}  // namespace collab_types::attribute_names
