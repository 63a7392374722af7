/*
 * Maps history read queries to and from extended-attribute names: a page of versions, one version,
 * the heads, or one version's content by hash. xattr_name renders each variant with its prefix.
 * from_xattr_name picks the variant by exact name or by prefix and accepts only canonical text.
 * Parsing a rendered name therefore gives the same query back when its limit is between 1 and
 * kMaxHistoryPageVersions.
 */
#include "collab_types/history_query.h"

#include <charconv>

namespace collab_types {
namespace {

constexpr std::string_view kPagePrefix = "user.nox.history-page.";
constexpr std::string_view kVersionPrefix = "user.nox.history-version.";
constexpr std::string_view kHeadsName = "user.nox.history-heads";
constexpr std::string_view kContentPrefix = "user.nox.history-content.";

std::optional<Uuid> canonical_uuid(std::string_view text) {
  auto id = Uuid::parse(text);
  if (!id || id->to_string() != text) return std::nullopt;
  return id;
}

// Page names are "<limit>" or "<limit>.<after id>". For example,
// "25.123e4567-e89b-12d3-a456-426614174000" gives limit 25 after that id.
std::optional<FileHistoryReadQueryV1> parse_page(std::string_view rest) {
  auto dot = rest.find('.');
  auto digits = rest.substr(0, dot);
  // A leading zero is refused, which also refuses a limit of 0. from_chars fails for values too
  // large for unsigned.
  if (digits.empty() || digits.front() == '0') return std::nullopt;
  unsigned limit = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), limit);
  if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  if (limit > kMaxHistoryPageVersions) return std::nullopt;
  HistoryPageQuery page{.after = std::nullopt, .limit = static_cast<std::uint16_t>(limit)};
  if (dot != std::string_view::npos) {
    page.after = canonical_uuid(rest.substr(dot + 1));
    if (!page.after) return std::nullopt;
  }
  return FileHistoryReadQueryV1{page};
}

std::optional<FileHistoryReadQueryV1> parse_content(std::string_view rest) {
  // The rest must be exactly a 36-character id, a dot and 64 hex digits, 101 characters in all.
  // parse_digest_hex accepts only lower case.
  if (rest.size() != 36 + 1 + 64 || rest[36] != '.') return std::nullopt;
  auto version = canonical_uuid(rest.substr(0, 36));
  auto hash = parse_digest_hex(rest.substr(37));
  if (!version || !hash) return std::nullopt;
  return FileHistoryReadQueryV1{HistoryContentQuery{*hash, *version}};
}

}  // namespace

std::string FileHistoryReadQueryV1::xattr_name() const {
  struct Namer {
    std::string operator()(const HistoryPageQuery& q) const {
      std::string name = std::string(kPagePrefix) + std::to_string(q.limit);
      if (q.after) name += "." + q.after->to_string();
      return name;
    }
    std::string operator()(const HistoryVersionQuery& q) const {
      return std::string(kVersionPrefix) + q.version.to_string();
    }
    std::string operator()(const HistoryHeadsQuery&) const { return std::string(kHeadsName); }
    std::string operator()(const HistoryContentQuery& q) const {
      return std::string(kContentPrefix) + q.version.to_string() + "." + digest_hex(q.content_hash);
    }
  };
  return std::visit(Namer{}, query);
}

std::optional<FileHistoryReadQueryV1> FileHistoryReadQueryV1::from_xattr_name(
    std::string_view name) {
  // The heads name is matched whole before the prefixes are tried. None of the three prefixes
  // starts another, so the order of the checks does not change the result.
  if (name == kHeadsName) return FileHistoryReadQueryV1{HistoryHeadsQuery{}};
  if (name.starts_with(kPagePrefix)) return parse_page(name.substr(kPagePrefix.size()));
  if (name.starts_with(kContentPrefix)) return parse_content(name.substr(kContentPrefix.size()));
  if (name.starts_with(kVersionPrefix)) {
    auto version = canonical_uuid(name.substr(kVersionPrefix.size()));
    if (!version) return std::nullopt;
    return FileHistoryReadQueryV1{HistoryVersionQuery{*version}};
  }
  return std::nullopt;
}

}  // namespace collab_types
