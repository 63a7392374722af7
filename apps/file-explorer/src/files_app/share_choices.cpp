/*
 * Builds the sharing rows of an entry's menus as ThingActions. If the ShareWith row is offered, it
 * adds one group per eligible person and then the links' group. If the RevokeGrant row is offered,
 * it adds one revoke row per active grant. Each group starts with a row marked opens_group, then
 * one row per combination from the constant choice tables. So a person's group has 1 + 2×4 = 9
 * rows and the links' group 1 + 2×3×2 = 13. Labels all come from i18n message ids with named
 * arguments.
 */
#include "files_app/share_choices.h"

#include "i18n/i18n.h"
#include "identity/identity_directory.h"

namespace files::app {

namespace cmd = command;
using A = UserAction;

namespace {

// The sharing composer's choices, in the order the menu offers them.
constexpr collab_types::SharePermission kPermissions[] = {collab_types::SharePermission::View,
                                                          collab_types::SharePermission::Edit};
// Only persons may choose Never.
constexpr cmd::ExpiryChoice kPersonExpiries[] = {cmd::ExpiryChoice::Day, cmd::ExpiryChoice::Week,
                                                 cmd::ExpiryChoice::Month,
                                                 cmd::ExpiryChoice::Never};
// Links always end.
constexpr cmd::ExpiryChoice kLinkExpiries[] = {cmd::ExpiryChoice::Day, cmd::ExpiryChoice::Week,
                                               cmd::ExpiryChoice::Month};
// Pairs of kind and count; the count is read only for the bounded kind, so OneUse's 0 is never
// shown.
constexpr cmd::UseLimit kLinkUses[] = {{cmd::UseLimit::Kind::OneUse, 0},
                                       {cmd::UseLimit::Kind::UpTo, 10}};

// Every permission other than Edit is labeled as view.
std::string permission_text(collab_types::SharePermission permission) {
  return i18n::t(permission == collab_types::SharePermission::Edit ? "files-share-choice-edit"
                                                                   : "files-share-choice-view");
}

// Never, and any value outside the cases, falls through to the "never" text.
std::string expiry_text(cmd::ExpiryChoice expiry) {
  switch (expiry) {
    case cmd::ExpiryChoice::Day:
      return i18n::t("files-share-choice-day");
    case cmd::ExpiryChoice::Week:
      return i18n::t("files-share-choice-week");
    case cmd::ExpiryChoice::Month:
      return i18n::t("files-share-choice-month");
    case cmd::ExpiryChoice::Never:
      break;
  }
  return i18n::t("files-share-choice-never");
}

// Every kind other than OneUse is rendered with the bounded text and uses.count, e.g. "up to 10".
std::string uses_text(cmd::UseLimit uses) {
  if (uses.kind == cmd::UseLimit::Kind::OneUse) return i18n::t("files-share-choice-one-use");
  return i18n::t_args("files-share-choice-bounded-uses", {{"count", i18n::count(uses.count)}});
}

// The common shape of a person's or a link's share row: ShareWith, with the group string the menu
// groups by.
ThingAction share(std::string label, const std::string& group, ActionTarget target) {
  return {.action = A::ShareWith,
          .label = std::move(label),
          .group = group,
          .target = std::move(target)};
}

/// A group named after the person: "Share with <person>", then each permission for each
/// expiry.
void person_choices(const identity::KnownPerson& person, std::vector<ThingAction>& out) {
  // The display name is also the group string, so two persons with the same display name produce
  // the same group string.
  const std::string& name = person.display_name;
  // The head row targets only the person, with no share options: the plain share.
  out.push_back(share(i18n::t_args("files-share-with", {{"person", name}}), name,
                      {.person = person.root_key}));
  out.back().opens_group = true;
  for (auto permission : kPermissions) {
    for (auto expiry : kPersonExpiries) {
      // Each person row shares with that person's device keys, with unlimited uses.
      cmd::ShareOptions options{.devices = identity::device_keys(person),
                                .uses = {cmd::UseLimit::Kind::Unlimited, 0},
                                .person = person.root_key,
                                .permission = permission,
                                .expiry = expiry};
      out.push_back(share(
          i18n::t_args("files-share-composer-named", {{"person", name},
                                                      {"permission", permission_text(permission)},
                                                      {"expiry", expiry_text(expiry)}}),
          name, {.person = person.root_key, .share = std::move(options)}));
    }
  }
}

/// The links' group: the one-time link, then each permission for each expiry and use limit.
void link_choices(std::vector<ThingAction>& out) {
  // The head row is the one-time link, labeled with the action table's menu label for ShareLink.
  const std::string group = i18n::t("files-share-link-menu");
  out.push_back({.action = A::ShareLink,
                 .label = i18n::t(row_of(A::ShareLink).menu_label),
                 .group = group,
                 .opens_group = true});
  for (auto permission : kPermissions) {
    for (auto expiry : kLinkExpiries) {
      for (auto uses : kLinkUses) {
        // Link options name no person or devices.
        cmd::ShareOptions options{
            .uses = uses, .is_link = true, .permission = permission, .expiry = expiry};
        out.push_back(share(
            i18n::t_args("files-share-composer-link", {{"permission", permission_text(permission)},
                                                       {"expiry", expiry_text(expiry)},
                                                       {"uses", uses_text(uses)}}),
            group, {.share = std::move(options)}));
      }
    }
  }
}

/// The persons with a certified device other than the user (at most 16, in the directory's
/// order), then the links.
void composer_choices(const Facts& facts, std::vector<ThingAction>& out) {
  // Counts eligible persons only, so skipped entries do not use up the limit.
  std::size_t offered = 0;
  if (facts.people != nullptr) {
    for (const identity::KnownPerson& person : facts.people->persons) {
      // Persons with no device and the user themself are never offered.
      if (person.devices.empty() || person.root_key == facts.own_person) continue;
      // Post-increment: the first 16 eligible persons see 0 to 15 and pass, and the 17th sees 16
      // and stops the loop, so at most kMaxComposerPersons groups are added.
      if (offered++ == kMaxComposerPersons) break;
      person_choices(person, out);
    }
  }
  // The links' group is added even with no directory or no eligible person.
  link_choices(out);
}

/// "Revoke Access: <who>" for each active grant whose id is a UUID.
void revoke_choices(const Facts& facts, const collab_types::ShareProjection& share,
                    std::vector<ThingAction>& out) {
  // An empty directory to look names up in when facts.people is null.
  static const identity::IdentityDirectory kNobody;
  const identity::IdentityDirectory& people = facts.people != nullptr ? *facts.people : kNobody;
  for (const collab_types::ShareGrantProjection& grant : share.grants) {
    // A grant is skipped unless it is active and its id parses as a UUID, since the revoke target
    // holds a Uuid.
    const auto id = collab_types::Uuid::parse(grant.grant_id);
    if (grant.status != collab_types::GrantStatus::Active || !id) continue;
    // Any subject that is not a person is labeled as the shared link.
    const auto* person = std::get_if<collab_types::ShareSubjectPerson>(&grant.subject);
    const std::string subject = person != nullptr
                                    ? identity::display_name_or_fingerprint(people, person->person)
                                    : i18n::t("files-shared-link");
    out.push_back({.action = A::RevokeGrant,
                   .label = i18n::t_args("files-revoke-subject", {{"subject", subject}}),
                   .target = {.grant = *id}});
  }
}

}  // namespace

// A null entry gives no rows.
std::vector<ThingAction> share_actions(const Facts& facts, const model::FileEntry* entry) {
  std::vector<ThingAction> out;
  if (entry == nullptr) return out;
  // Composer rows always come before revoke rows.
  if (offer_of(row_of(A::ShareWith), facts, entry) != Offer::None) composer_choices(facts, out);
  if (offer_of(row_of(A::RevokeGrant), facts, entry) != Offer::None)
    revoke_choices(facts, *entry->share, out);
  return out;
}

}  // namespace files::app
