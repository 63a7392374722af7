#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "collab_types/keys.h"
#include "collab_types/uuid.h"

namespace collab_types {

/// A page of a file's versions, newest first. Without `after` the page starts at the newest
/// version; with it, right after that version. `limit` is 1 to kMaxHistoryPageVersions.
struct HistoryPageQuery {
  std::optional<Uuid> after;
  std::uint16_t limit = 0;
  friend bool operator==(const HistoryPageQuery&, const HistoryPageQuery&) = default;
};
/// One version by id.
struct HistoryVersionQuery {
  Uuid version;
  friend bool operator==(const HistoryVersionQuery&, const HistoryVersionQuery&) = default;
};
/// The current heads of the file, as one page.
struct HistoryHeadsQuery {
  friend bool operator==(const HistoryHeadsQuery&, const HistoryHeadsQuery&) = default;
};
/// The raw content of a version, named by its content hash and version id.
struct HistoryContentQuery {
  Digest content_hash{};
  Uuid version;
  friend bool operator==(const HistoryContentQuery&, const HistoryContentQuery&) = default;
};

inline constexpr std::uint16_t kMaxHistoryPageVersions = 32;

/// A read of a file's history through extended attributes: the attribute's name encodes the
/// query (variant 3, the content query, is the one the program builds itself). Names:
///   page     "user.nox.history-page.<limit>" or "user.nox.history-page.<limit>.<after>"
///   version  "user.nox.history-version.<version>"
///   heads    "user.nox.history-heads"
///   content  "user.nox.history-content.<version>.<64 hex digits of the content hash>"
/// Ids are hyphenated lower-case UUID texts, the limit decimal without leading zeros.
struct FileHistoryReadQueryV1 {
  std::variant<HistoryPageQuery, HistoryVersionQuery, HistoryHeadsQuery, HistoryContentQuery> query;

  std::string xattr_name() const;
  /// The query a name encodes; none for any name that is not exactly one of the forms above.
  static std::optional<FileHistoryReadQueryV1> from_xattr_name(std::string_view name);

  friend bool operator==(const FileHistoryReadQueryV1&, const FileHistoryReadQueryV1&) = default;
};

}  // namespace collab_types
