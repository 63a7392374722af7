#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>

#include "collab_messages/share_messages.h"

namespace files::sharing {

/// How long one call to the share service may take in all. A service that never answers would
/// otherwise hold the window's one sharing slot, and with it every later sharing change, forever.
inline constexpr std::chrono::milliseconds kShareCallTimeLimit{30'000};

/// Sends `request` to the share service listening at `socket_path` and returns its answer, or
/// the user-facing message of the step that failed (a refusal is "files-share-refused" with the
/// refusal code). Blocks its (worker) thread until the answer or the time limit.
std::expected<collab_messages::ShareResponse, std::string> share_call(
    const std::filesystem::path& socket_path, const collab_messages::ShareRequest& request,
    std::chrono::milliseconds time_limit = kShareCallTimeLimit);

/// Whether `response` answers `request`: a person share must be answered with a share created,
/// a link request with a link ("files-share-wrong-response" otherwise); a revoke's answer is
/// passed on whatever it is.
std::expected<collab_messages::ShareResponse, std::string> expect_answer_to(
    const collab_messages::ShareRequest& request, collab_messages::ShareResponse response);

}  // namespace files::sharing
