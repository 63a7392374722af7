#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "remote/account_view.h"
#include "remote/listing.h"
#include "remote/operations.h"

/// What the window knows of its remote accounts, and the guard every remote operation passes
/// before it starts, from a click or from an automation action alike.
namespace files::app {

/// The latest remote listing: one folder of one account.
struct RemoteLocation {
  std::string account_id;
  std::string folder;
  std::vector<remote::RemoteEntry> entries;
  friend bool operator==(const RemoteLocation&, const RemoteLocation&) = default;
};

struct RemoteFacts {
  /// The account view, in store order.
  std::vector<remote::RemoteAccount> accounts;
  std::optional<RemoteLocation> listing;
  /// The remote worker is running an operation, on this account.
  bool busy = false;
  std::string running_account;

  /// The entry at `path` of the latest listing of `account_id`, or nullptr.
  const remote::RemoteEntry* entry(std::string_view account_id, std::string_view path) const;
  /// The folder on view for `account_id`: the latest listing's, or the root.
  std::string folder_of(std::string_view account_id) const;
};

inline constexpr std::string_view kRemoteRunning = "a remote operation is already running";
inline constexpr std::string_view kRemoteFileGone = "remote file is no longer available";
inline constexpr std::string_view kRemoteAccountGone = "remote account is no longer available";

/// Reads the words of a "files.remote-dav" payload ([operation, account id, …]) into a request,
/// refusing in order: a missing account id, an account not in the view, a disabled account, a
/// missing operation, an unknown one, and for download, rename and delete an entry that is not
/// in the current listing. (Whether another operation runs, and the action's kind, are checked
/// before.) "browse" takes an optional folder path, the folder on view otherwise.
std::expected<remote::RemoteDavRequest, std::string> remote_guard(
    const RemoteFacts& facts, const std::vector<std::string>& words);

}  // namespace files::app
