/*
 * Turns a file's history projection into conflict resolutions the user can pick, and writes a
 * picked resolution back onto the file as an extended attribute. conflict_offers walks the
 * history's open conflicts in order and hands each to offer_of. offer_of uses listed to find every
 * conflict version in the history, and keeps the conflict only when exactly one version's content
 * hash equals the file's. write_resolution encodes the control document and checks its size before
 * setting it with lsetxattr. It returns the catalog's text on failure and nothing on success.
 */
#include "history/conflict_resolution.h"

#include <collab_types/attribute_names.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>

#include "i18n/error_text.h"
#include "i18n/i18n.h"
#include "sys/error.h"

namespace files::history {
namespace {

namespace ct = collab_types;

// Linear search on each lookup. A version whose id does not parse never compares equal, so it is
// never found.
const ct::HistoryVersion* listed(const ct::HistoryProjection& history, const ct::Uuid& id) {
  const auto found =
      std::find_if(history.versions.begin(), history.versions.end(),
                   [&](const ct::HistoryVersion& v) { return ct::Uuid::parse(v.id) == id; });
  return found == history.versions.end() ? nullptr : &*found;
}

std::optional<ConflictOffer> offer_of(const ct::HistoryProjection& history,
                                      const ct::FileConflictV1& conflict,
                                      const ct::Digest& content_hash) {
  std::vector<ct::Uuid> current;
  for (const ct::Uuid& id : conflict.versions) {
    const ct::HistoryVersion* v = listed(history, id);
    // A listed version with a matching hash is a candidate. For versions A and B where only A
    // matches, current is {A}; if both match, its size is 2 and there is no offer.
    if (v != nullptr && v->content_hash == content_hash) current.push_back(id);
  }
  // Which version the file holds must be certain, or no resolution is safe to offer.
  if (current.size() != 1) return std::nullopt;
  ConflictOffer offer{conflict.id, current.front(), {}};
  for (const ct::Uuid& id : conflict.versions) {
    if (id == offer.current) continue;
    if (const ct::HistoryVersion* v = listed(history, id))
      offer.others.push_back({id, v->actor.person, v->actor.device});
  }
  return offer;
}

}  // namespace

std::string short_conflict_id(const ct::Uuid& id) {
  // The simple form has no dashes, so the first 8 characters are hex digits of the id.
  return id.to_simple_string().substr(0, 8);
}

std::vector<ConflictOffer> conflict_offers(const ct::HistoryProjection& history,
                                           const ct::Digest& content_hash) {
  std::vector<ConflictOffer> out;
  for (const ct::FileConflictV1& conflict : history.conflicts) {
    // Resolved or otherwise closed conflicts offer nothing.
    if (conflict.status != ct::ConflictStatus::Open) continue;
    if (auto offer = offer_of(history, conflict, content_hash)) out.push_back(std::move(*offer));
  }
  return out;
}

std::optional<std::string> write_resolution(const std::filesystem::path& path,
                                            const ct::HistoryControlV1& control) {
  const std::string document = ct::encode_history_control(control);
  // Checked in this order: an encoding failure is reported before the size limit.
  if (document.empty()) return i18n::t("files-conflict-encode-failed");
  if (document.size() > ct::kHistoryControlMaxBytes)
    return i18n::t("files-conflict-request-too-large");
  const std::string name(ct::attribute_names::kHistoryControl);
  // The call is repeated while interrupted by a signal; flag 0 creates or replaces the attribute.
  const int rc = sys::retry_eintr(
      [&] { return ::lsetxattr(path.c_str(), name.c_str(), document.data(), document.size(), 0); });
  if (rc == 0) return std::nullopt;
  const sys::Error refused = sys::Error::from_errno(errno, path.string());
  return i18n::t_args("files-conflict-resolve-failed", {{"error", i18n::error_text(refused)}});
}

}  // namespace files::history
