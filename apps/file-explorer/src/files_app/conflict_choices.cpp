#include "files_app/conflict_choices.h"

#include <algorithm>
#include <cctype>

#include "history/conflict_resolution.h"
#include "i18n/i18n.h"

namespace files::app {

namespace va = vask_actions;
using A = UserAction;
using collab_types::ConflictStrategy;

namespace {

/// The filesystem merges plain text line by line.
bool mergeable(const std::filesystem::path& path) {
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

}  // namespace

std::vector<ConflictChoice> conflict_choices(const model::FileEntry& entry,
                                             const identity::KeyNames& names) {
  std::vector<ConflictChoice> out;
  if (!entry.history || !entry.content_hash) return out;
  const bool merge = mergeable(entry.path);
  for (const auto& offer : history::conflict_offers(*entry.history, *entry.content_hash)) {
    const std::string conflict = history::short_conflict_id(offer.conflict);
    ActionTarget target{.version = offer.current.to_string(),
                        .conflict = offer.conflict.to_string()};
    out.push_back({A::ResolveKeepCurrent,
                   i18n::t_args(row_of(A::ResolveKeepCurrent).menu_label, {{"conflict", conflict}}),
                   target});
    for (const history::OtherVersion& other : offer.others) {
      const std::string device = author_of(other, names);
      target.version = other.id.to_string();
      target.device = other.device;
      out.push_back({A::ResolveUseOther,
                     i18n::t_args(row_of(A::ResolveUseOther).menu_label,
                                  {{"conflict", conflict}, {"device", device}}),
                     target});
      if (merge) out.push_back({A::ReviewMerge, label_of(A::ReviewMerge) + " · " + device, target});
      out.push_back({A::ResolveKeepBoth, label_of(A::ResolveKeepBoth) + " · " + device, target});
    }
  }
  return out;
}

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

std::vector<va::ActionSpec> conflict_actions(const model::FileEntry& entry,
                                             const std::string& entry_id,
                                             const identity::KeyNames& names) {
  std::vector<va::ActionSpec> out;
  for (const ConflictChoice& choice : conflict_choices(entry, names)) {
    auto strategy = strategy_of(choice.action);
    if (!strategy) continue;
    const ActionRow& row = row_of(choice.action);
    // Named by the conflict, and by the version too where a conflict has several to choose.
    std::string name = std::string(row.name) + choice.target.conflict.substr(0, 8);
    if (choice.action != A::ResolveKeepCurrent) name += "-" + choice.target.version.substr(0, 8);
    va::ActionSpec spec(
        std::move(name), choice.label, row.kind, std::string(row.target),
        va::Payload::strings({entry_id, choice.target.conflict,
                              collab_types::to_json_name(*strategy), choice.target.version}));
    spec.execution(va::Execution::Worker).returns(va::ResultShape::Nothing);
    out.push_back(std::move(spec));
  }
  return out;
}

std::optional<ConflictChoice> find_resolution(const model::FileEntry& entry,
                                              std::string_view conflict, std::string_view strategy,
                                              std::string_view version) {
  // Only the command matters here, not how its label names the author.
  for (ConflictChoice& choice : conflict_choices(entry, identity::KeyNames())) {
    auto offered = strategy_of(choice.action);
    if (offered && collab_types::to_json_name(*offered) == strategy &&
        choice.target.conflict == conflict && choice.target.version == version)
      return std::move(choice);
  }
  return std::nullopt;
}

}  // namespace files::app
