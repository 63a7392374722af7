/*
 * Builds the resolution choices for one file entry from the conflict offers in its history, and
 * finds one of those choices again by conflict, strategy and version. conflict_actions walks the
 * offers in menu order. For each offer it adds keep-current first, then for each other version it
 * adds use-other, a merge review when the file is mergeable, and keep-both. choice() gives only
 * the resolving actions a catalog name and a string payload. find_resolution rebuilds the whole
 * list and matches against it, so a choice the entry no longer offers is not found.
 */
#include "files_app/conflict_choices.h"

#include <algorithm>
#include <cctype>

#include "files_app/action_catalog.h"
#include "history/conflict_resolution.h"
#include "i18n/i18n.h"

namespace files::app {

namespace va = vask_actions;
using A = UserAction;
using collab_types::ConflictStrategy;

namespace {

/// The filesystem merges plain text line by line.
bool mergeable(const std::filesystem::path& path) {
  // Extensions compare case-insensitively: "notes.TXT" yields ".txt" and counts as mergeable,
  // while a path without an extension yields an empty string and does not.
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".txt" || extension == ".zarf";
}

std::string label_of(UserAction action) {
  return i18n::t(row_of(action).menu_label);
}

/// The other version's author as a choice names it: the person on their device, or only the
/// device when nobody knows the person.
std::string author_of(const history::OtherVersion& other, const identity::KeyNames& names) {
  return names.knows_person(other.person) ? names.author(other.person, other.device)
                                          : names.device(other.device);
}

/// A choice with its catalog name and payload, where the catalog lists it: named by the
/// conflict, and by the version too where a conflict has several to choose.
ThingAction choice(UserAction action, std::string label, const ActionTarget& target,
                   const std::string& entry_id) {
  ThingAction out{.action = action, .label = std::move(label), .target = target};
  // Only the three resolving actions map to a strategy, so the merge review returns here with no
  // name and no payload, which keeps it out of the catalog.
  const auto strategy = strategy_of(action);
  if (!strategy) return out;
  // The name is the row's name followed by the first 8 characters of the full conflict id; an id
  // shorter than 8 characters is used whole.
  out.name = std::string(row_of(action).name) + target.conflict.substr(0, 8);
  // Keep-current appears once per conflict, so the conflict prefix alone names it. The other
  // choices repeat for every other version, so the version prefix keeps their names apart.
  if (action != A::ResolveKeepCurrent) out.name += "-" + target.version.substr(0, 8);
  // The payload order is entry id, conflict id, strategy JSON name, version id. find_resolution
  // matches on the same strategy string.
  out.payload = va::Payload::strings(
      {entry_id, target.conflict, collab_types::to_json_name(*strategy), target.version});
  return out;
}

}  // namespace

std::vector<ThingAction> conflict_actions(const Facts& facts, const model::FileEntry* entry) {
  std::vector<ThingAction> out;
  // The result is an empty list for a null entry, an entry without history, or an entry without a
  // content hash.
  if (entry == nullptr || !entry->history || !entry->content_hash) return out;
  const identity::KeyNames names(facts.people);
  const std::string entry_id = entry_resource_id(*entry);
  const bool merge = mergeable(entry->path);
  for (const auto& offer : history::conflict_offers(*entry->history, *entry->content_hash)) {
    // The short id only fills the labels; the target and the payload carry the full conflict id.
    const std::string conflict = history::short_conflict_id(offer.conflict);
    // The target starts at the current version for keep-current. Each choice copies it, so
    // overwriting version and device for each other version below leaves earlier choices
    // unchanged.
    ActionTarget target{.version = offer.current.to_string(),
                        .conflict = offer.conflict.to_string()};
    out.push_back(
        choice(A::ResolveKeepCurrent,
               i18n::t_args(row_of(A::ResolveKeepCurrent).menu_label, {{"conflict", conflict}}),
               target, entry_id));
    for (const history::OtherVersion& other : offer.others) {
      const std::string device = author_of(other, names);
      target.version = other.id.to_string();
      target.device = other.device;
      out.push_back(choice(A::ResolveUseOther,
                           i18n::t_args(row_of(A::ResolveUseOther).menu_label,
                                        {{"conflict", conflict}, {"device", device}}),
                           target, entry_id));
      // The merge review is added only for text the filesystem can merge; it sits between
      // use-other and keep-both for the same version.
      if (merge)
        out.push_back(
            choice(A::ReviewMerge, label_of(A::ReviewMerge) + " · " + device, target, entry_id));
      out.push_back(choice(A::ResolveKeepBoth, label_of(A::ResolveKeepBoth) + " · " + device,
                           target, entry_id));
    }
  }
  return out;
}

// Any other action, including the merge review, gets no strategy.
std::optional<ConflictStrategy> strategy_of(UserAction action) {
  switch (action) {
    case A::ResolveKeepCurrent:
      return ConflictStrategy::KeepCurrent;
    case A::ResolveUseOther:
      return ConflictStrategy::UseOther;
    case A::ResolveKeepBoth:
      return ConflictStrategy::KeepBoth;
    default:
      return std::nullopt;
  }
}

std::optional<ThingAction> find_resolution(const Facts& facts, const model::FileEntry& entry,
                                           std::string_view conflict, std::string_view strategy,
                                           std::string_view version) {
  // The choices are rebuilt from the current facts on every lookup, so a conflict resolved since
  // the request was made no longer matches.
  for (ThingAction& choice : conflict_actions(facts, &entry)) {
    auto offered = strategy_of(choice.action);
    // The strategy is compared by its JSON name, and the conflict and version by their full ids,
    // exactly as choice() stored them. Choices without a strategy can never match.
    if (offered && collab_types::to_json_name(*offered) == strategy &&
        choice.target.conflict == conflict && choice.target.version == version)
      return std::move(choice);
  }
  return std::nullopt;
}

}  // namespace files::app
