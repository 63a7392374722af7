/*
 * Builds the sharing sheet of an entry from its share projection and the identity directory. For
 * each grant, append_grant adds the grant's line. It then adds a Revoke button that points at that
 * line's index when allowed. Last come a line per device when the subject is a known person. After
 * all grants, the Share with… and one-time link buttons are added when offered. Lines are built
 * from i18n templates with named arguments, and a link with a use limit uses its own template.
 */
#include "files_app/sharing_sheet.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "i18n/i18n.h"

namespace files::app {
namespace {

using collab_types::GrantStatus;
using collab_types::ShareGrantProjection;

// Maps a status to its message id; a value outside the cases reads as active.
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
  // Link first; otherwise the subject is a person key. std::get holds here because append_grant
  // passes is_link true exactly when the subject is not a ShareSubjectPerson.
  if (is_link) return i18n::t("files-anyone-link");
  if (person == nullptr) {
    return identity::key_fingerprint(
        std::get<collab_types::ShareSubjectPerson>(grant.subject).person);
  }
  // A person with no devices is named alone; otherwise the device labels follow, joined with ", "
  // as in "Laptop, Phone".
  if (person->devices.empty()) return person->display_name;
  return i18n::t_args(
      "files-certified-devices",
      {{"person", person->display_name},
       {"devices", fmt::format("{}", fmt::join(identity::device_labels(*person), ", "))}});
}

/// The grant's line; a link that counts its uses says how many of them are spent.
std::string grant_line(const ShareGrantProjection& grant, const identity::KnownPerson* person,
                       bool is_link) {
  // Every permission other than Edit reads as view.
  const bool edit = grant.permission == collab_types::SharePermission::Edit;
  std::vector<i18n::Arg> args{{"subject", subject_text(grant, person, is_link)},
                              {"permission", i18n::t(edit ? "files-can-edit" : "files-can-view")},
                              {"status", i18n::t(status_id(grant.status))},
                              {"expiry", identity::expiry_text(grant.expires_at_ms)}};
  // Person grants, and links without a use limit, use the plain template. A limited link adds a
  // "uses" argument such as 3 used of 10 and switches to the link template.
  if (!is_link || !grant.max_redemptions)
    return i18n::t_args("files-share-grant-line", std::span<const i18n::Arg>(args));
  args.push_back({"uses", i18n::t_args("files-share-link-uses",
                                       {{"used", i18n::count(grant.redemptions)},
                                        {"max", i18n::count(*grant.max_redemptions)}})});
  return i18n::t_args("files-share-link-grant-line", std::span<const i18n::Arg>(args));
}

/// The subject the menu's revoke entry names: the link, or the person.
std::string revoke_subject(const ShareGrantProjection& grant,
                           const identity::IdentityDirectory& people) {
  const auto* subject = std::get_if<collab_types::ShareSubjectPerson>(&grant.subject);
  return subject != nullptr ? identity::display_name_or_fingerprint(people, subject->person)
                            : i18n::t("files-shared-link");
}

void append_grant(const ShareGrantProjection& grant, const identity::IdentityDirectory& people,
                  bool revocable, Sheet& sheet) {
  // A non-person subject counts as a link, and only a person subject is looked up in the
  // directory.
  const auto* subject = std::get_if<collab_types::ShareSubjectPerson>(&grant.subject);
  const identity::KnownPerson* person =
      subject != nullptr ? identity::find_person(people, subject->person) : nullptr;
  sheet.details.push_back(grant_line(grant, person, subject == nullptr));
  const auto id = collab_types::Uuid::parse(grant.grant_id);
  // The button's index is details.size() - 1, taken right after the grant line is pushed and
  // before the device lines, so it refers to the grant's own line.
  if (revocable && id && grant.status == GrantStatus::Active) {
    sheet.buttons.push_back(
        {i18n::t("files-sharing-revoke"), command::RevokeGrant{*id}, sheet.details.size() - 1,
         i18n::t_args("files-revoke-subject", {{"subject", revoke_subject(grant, people)}})});
  }
  // A key not found in the directory gets no device lines.
  if (person == nullptr) return;
  for (std::string& line : identity::device_detail_lines(*person))
    sheet.details.push_back(std::move(line));
}

}  // namespace

std::optional<Sheet> sharing_sheet(const model::FileEntry& entry,
                                   const identity::IdentityDirectory& people,
                                   SharingOffers offers) {
  // No share projection means no sheet at all.
  if (!entry.share) return std::nullopt;
  Sheet sheet;
  sheet.item = entry.path;
  sheet.title = i18n::t_args("files-sharing-title", {{"name", entry.name}});
  // The summary counts only active grants, while every grant gets a line below.
  sheet.summary = i18n::t_args("files-sharing-summary",
                               {{"count", i18n::count(model::active_grant_count(*entry.share))}});
  // The "not shared" line appears only when there are no grants at all; a share whose grants are
  // all revoked still lists them.
  if (entry.share->grants.empty()) sheet.details.push_back(i18n::t("files-not-shared"));
  for (const ShareGrantProjection& grant : entry.share->grants)
    append_grant(grant, people, offers.revoke, sheet);
  // These buttons come after every grant's lines and refer to no line, hence the null index.
  if (offers.share) {
    sheet.buttons.push_back({i18n::t("files-sharing-share-with"), command::OpenShareMenu{},
                             std::nullopt, i18n::t("files-sharing-share-with-detail")});
    sheet.buttons.push_back({i18n::t("files-copy-one-time-link"), command::CopyShareLink{},
                             std::nullopt, i18n::t("files-creating-one-use-link")});
  }
  return sheet;
}

}  // namespace files::app
