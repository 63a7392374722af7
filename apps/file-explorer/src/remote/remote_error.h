#pragma once

#include <string>
#include <string_view>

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
};

std::string remote_error_text(RemoteErrorKind kind);

struct RemoteError {
  RemoteErrorKind kind = RemoteErrorKind::Unavailable;
  /// Set only where the failure is not one of the kinds (a download that could not be saved, a
  /// name that cannot be a folder's): then this is the text shown.
  std::string text_override;

  std::string text() const {
    return text_override.empty() ? remote_error_text(kind) : text_override;
  }
  friend bool operator==(const RemoteError&, const RemoteError&) = default;
};

inline RemoteError remote_error(RemoteErrorKind kind) {
  return RemoteError{kind, {}};
}

}  // namespace files::remote
