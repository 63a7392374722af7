#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "collab_messages/share_messages.h"
#include "command/explorer_command.h"
#include "sharing/share_call.h"

/// What one sharing change asks of the share service, and how the request is made from it.
namespace files::sharing {

/// A share with a person and every device of theirs the identity directory knows, to view,
/// without expiry (the menu's "Share with <person>").
struct PersonShare {
  collab_types::PublicKey person{};
  std::vector<collab_types::PublicKey> devices;
};
/// The composer's choice (or the one-time link's fixed one), made into a request by
/// `build_share_request` on the worker.
struct ComposedShare {
  command::ShareOptions options;
};
struct Revoke {
  collab_types::Uuid grant_id;
};
using ShareAsk = std::variant<PersonShare, ComposedShare, Revoke>;

/// The options of a one-time link: to view, for 24 hours, one use.
command::ShareOptions one_time_link_options();

/// The current time in milliseconds since the Unix epoch; 0 for a clock before the epoch.
std::uint64_t now_ms();
/// When a share made at `now_ms` ends: none for Never, else now plus 24 hours, 7 days or 30
/// days, saturating at the largest 64-bit value.
std::optional<std::uint64_t> expiry_at(command::ExpiryChoice choice, std::uint64_t now_ms);

/// The request for the composer's options on `record` at `now_ms`, or the message that says
/// why the options cannot be sent. A link needs no devices, an expiry and a use limit of one or
/// 2 to 1,000; a person share needs 1 to 32 distinct devices (sent sorted, each once) and no use
/// limit.
std::expected<collab_messages::ShareRequest, std::string> build_share_request(
    const collab_types::Uuid& record, const command::ShareOptions& options, std::uint64_t now_ms);

/// One sharing change, with everything the worker needs (it shares nothing with the window).
struct ShareJob {
  std::filesystem::path socket;
  collab_types::Uuid record_id;
  ShareAsk ask;
  std::chrono::milliseconds time_limit = kShareCallTimeLimit;
};
using ShareResult = std::expected<collab_messages::ShareResponse, std::string>;

/// Runs on a worker thread: builds the request, calls the share service and checks that the
/// answer fits the request. Every failure, whatever it is, ends as the message to show, so the
/// caller always gets exactly one result.
ShareResult run_share_job(const ShareJob& job);

}  // namespace files::sharing
