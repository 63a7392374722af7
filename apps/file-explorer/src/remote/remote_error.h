#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "sys/error.h"

/// What can go wrong with a remote account, and the one text people read for each.
namespace files::remote {

enum class RemoteErrorKind {
  Unavailable,
  SignIn,
  Offline,
  NeedsAttention,
  CrossOriginRedirect,
  InvalidResponse,
  TooLarge,
  Changed,
  /// The server sent its answer too slowly to wait for it.
  TooSlow,
  /// The person stopped the operation.
  Cancelled,
  // The failures below are this computer's, not the account's.
  /// A download arrived but could not be written to the downloads folder (the cause says why).
  NotSaved,
  /// A folder was given to upload (the item names it).
  FolderUpload,
  /// A file to upload is missing or cannot be read (the item names it; without an item, the
  /// file stopped being readable while it was sent).
  SourceUnreadable,
  /// A new name that is empty.
  NameEmpty,
  /// A new name with a '/' in it, or "." or "..".
  NameSlash,
  /// A new name with a character no name can hold ('\\' or NUL).
  NameInvalid,
};

std::string remote_error_text(RemoteErrorKind kind);

/// Where an upload stopped: the file that failed and how many went up before it.
struct UploadStop {
  std::string name;
  std::size_t sent_before = 0;
  friend bool operator==(const UploadStop&, const UploadStop&) = default;
};

struct RemoteError {
  RemoteErrorKind kind = RemoteErrorKind::Unavailable;
  /// The system's failure behind it, where there is one (why a download was not saved).
  std::optional<sys::Error> cause;
  /// The local item it concerns, where its text names one (a folder that cannot be uploaded).
  std::string item;
  /// Set when the failure stopped an upload part way: the text then says which file failed.
  std::optional<UploadStop> upload;

  /// The words people read, from the catalog, made where the error is shown.
  std::string text() const;
  friend bool operator==(const RemoteError&, const RemoteError&) = default;
};

inline RemoteError remote_error(RemoteErrorKind kind) {
  return RemoteError{.kind = kind};
}

/// Whether the failure says something about the account itself (the server or the way to it),
/// rather than about this computer's files, a name or a stopped upload.
bool is_account_failure(const RemoteError& error);

}  // namespace files::remote
