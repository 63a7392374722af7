#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "command/explorer_command.h"

/// The window's single modal sheet as data: what it says, its buttons and what confirming does.
/// It lies below the window so the sheet view can draw it; the window builds and opens it.
namespace files::app {

struct EvictionAction {
  command::Paths paths;
};
struct PermanentDeleteAction {
  command::Paths paths;
};
struct EmptyTrashAction {};
/// An incoming nearby transfer's offer: confirming shows where it may be saved.
struct NearbyAcceptAction {
  collab_types::Uuid transfer;
};
/// A failed nearby transfer that the runtime can resume.
struct NearbyRetryAction {
  collab_types::Uuid transfer;
};
/// Applies the safe merge of a conflict with the version the review was about.
struct ApplySafeMerge {
  collab_types::Uuid conflict;
  collab_types::Uuid version;
};
/// Deletes an entry of the remote folder on view (`path` relative to the account's root).
struct RemoteDeleteAction {
  std::string path;
};

/// What the confirm button of a sheet does. Each kind fixes its button label, its description
/// for assistive technology and the command run on confirmation.
using SheetAction =
    std::variant<EvictionAction, PermanentDeleteAction, EmptyTrashAction, NearbyAcceptAction,
                 NearbyRetryAction, ApplySafeMerge, RemoteDeleteAction>;

/// The message id of the confirm button's label.
std::string_view action_label_id(const SheetAction& action);
/// The message id of the description read to assistive technology.
std::string_view action_description_id(const SheetAction& action);
command::ExplorerCommand action_command(const SheetAction& action);
/// Whether confirming loses data (the button is drawn as destructive).
bool action_destructive(const SheetAction& action);

/// A button of a sheet that posts a command of its own and leaves the sheet open (Revoke beside
/// a grant, Share with…).
struct SheetButton {
  std::string label;
  command::ExplorerCommand command;
  /// The detail line the button stands at the end of; none: the row of buttons at the bottom.
  std::optional<std::size_t> line;
  /// What assistive technology says the button does.
  std::string description;
};

struct Sheet {
  std::string title;
  std::string summary;
  std::vector<std::string> details;
  std::optional<SheetAction> action;
  std::vector<SheetButton> buttons;
  /// The item the sheet shows, for a sheet that is built again when the item changes.
  std::optional<std::filesystem::path> item;
};

}  // namespace files::app
