#include "files_app/sharing_sheet.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "i18n/i18n.h"

namespace files::app {
namespace {

using collab_types::GrantStatus;
using collab_types::ShareGrantProjection;

std::string_view status_id(GrantStatus status) {
  switch (status) {
    case GrantStatus::Active:
      return "files-grant-active";
    case GrantStatus::Expired:
      return "files-grant-expired";
    case GrantStatus::Revoked:
      return "files-grant-revoked";
    case GrantStatus::Exhausted:
      return "files-grant-exhausted";
  }
  return "files-grant-active";
}

/// Who a grant is for: anyone with the link, a person with their devices, a person, or a key.
std::string subject_text(const ShareGrantProjection& grant, const identity::KnownPerson* person,
                         bool is_link) {
  if (is_link) return i18n::t("files-anyone-link");
  if (person == nullptr) {
    return identity::key_fingerprint(
        std::get<collab_types::ShareSubjectPerson>(grant.subject).person);
  }
  if (person->devices.empty()) return person->display_name;
  return i18n::t_args(
      "files-certified-devices",
      {{"person", person->display_name},
       {"devices", fmt::format("{}", fmt::join(identity::device_labels(*person), ", "))}});
}

void append_grant(const ShareGrantProjection& grant, const identity::IdentityDirectory& people,
                  std::vector<std::string>& lines) {
  const auto* subject = std::get_if<collab_types::ShareSubjectPerson>(&grant.subject);
  const identity::KnownPerson* person =
      subject != nullptr ? identity::find_person(people, subject->person) : nullptr;
  const bool edit = grant.permission == collab_types::SharePermission::Edit;
  lines.push_back(i18n::t_args("files-share-grant-line",
                               {{"subject", subject_text(grant, person, subject == nullptr)},
                                {"permission", i18n::t(edit ? "files-can-edit" : "files-can-view")},
                                {"status", i18n::t(status_id(grant.status))},
                                {"expiry", identity::expiry_text(grant.expires_at_ms)}}));
  if (person == nullptr) return;
  for (std::string& line : identity::device_detail_lines(*person))
    lines.push_back(std::move(line));
}

}  // namespace

std::optional<Sheet> sharing_sheet(const model::FileEntry& entry,
                                   const identity::IdentityDirectory& people) {
  if (!entry.share) return std::nullopt;
  Sheet sheet;
  sheet.title = i18n::t_args("files-sharing-title", {{"name", entry.name}});
  sheet.summary = i18n::t_args("files-sharing-summary",
                               {{"count", i18n::count(model::active_grant_count(*entry.share))}});
  if (entry.share->grants.empty()) sheet.details.push_back(i18n::t("files-not-shared"));
  for (const ShareGrantProjection& grant : entry.share->grants)
    append_grant(grant, people, sheet.details);
  return sheet;
}

}  // namespace files::app
