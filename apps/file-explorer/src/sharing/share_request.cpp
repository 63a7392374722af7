/*
 * Turns one sharing change into a request and sends it to the share service. A `PersonShare`
 * becomes a view-only person request with no expiry. A `ComposedShare` goes through
 * `build_share_request`, which works out the expiry with `expiry_at` and then checks the options
 * with `link_request` or `person_request`. A `Revoke` becomes a revoke request. `run_share_job`
 * sends the request with `share_call`, then checks with `expect_answer_to` that the answer is the
 * right kind for it. Every refusal, call failure or exception comes back as translated text.
 */
#include "sharing/share_request.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "i18n/i18n.h"
#include "sys/overloaded.h"

namespace files::sharing {
namespace {

using collab_messages::ShareRequest;
using command::ExpiryChoice;
using UseKind = command::UseLimit::Kind;

// Counted after duplicates are removed, so repeated keys never use up the limit.
constexpr std::size_t kMaxDevices = 32;
// The highest count an `UpTo` link may carry; a single use has to be chosen as `OneUse` instead.
constexpr std::uint32_t kMaxLinkUses = 1'000;

// Every refusal in this file goes through here, so the caller gets text ready to show, not a
// message id.
std::unexpected<std::string> refuse(std::string_view message_id) {
  return std::unexpected(i18n::t(message_id));
}

// Only `Edit` maps to `Edit`; any other permission value is sent as `View`.
collab_messages::SharePermission wire_permission(collab_types::SharePermission permission) {
  return permission == collab_types::SharePermission::Edit ? collab_messages::SharePermission::Edit
                                                           : collab_messages::SharePermission::View;
}

std::expected<ShareRequest, std::string> link_request(const collab_types::Uuid& record,
                                                      const command::ShareOptions& options,
                                                      std::optional<std::uint64_t> expiry) {
  // The order of these checks decides which message is shown. Devices are checked first, then
  // expiry, then uses, so a link with no expiry and unlimited uses is refused for its expiry.
  if (!options.devices.empty()) return refuse("files-share-invalid-options");
  if (!expiry) return refuse("files-share-link-needs-expiry");
  // Starts at 1 so that `OneUse` needs no work of its own; its count field is ignored.
  std::uint32_t maximum = 1;
  switch (options.uses.kind) {
    case UseKind::Unlimited:
      return refuse("files-share-invalid-uses");
    case UseKind::UpTo:
      // `UpTo` 1 is refused because a single use must be sent as `OneUse`. Counts 0 and 1,001 are
      // refused too.
      if (options.uses.count < 2 || options.uses.count > kMaxLinkUses)
        return refuse("files-share-invalid-uses");
      maximum = options.uses.count;
      break;
    case UseKind::OneUse:
      break;
  }
  // `*expiry` is known to be set here because a missing expiry was refused above.
  return collab_messages::ShareLinkRequest{record, wire_permission(options.permission), *expiry,
                                           maximum};
}

std::expected<ShareRequest, std::string> person_request(const collab_types::Uuid& record,
                                                        const command::ShareOptions& options,
                                                        std::optional<std::uint64_t> expiry) {
  // Works on a copy so the caller's options stay as given. Sorting and then `unique` leave each
  // key once, in key order; for example 9, 3, 9, 3, 9 becomes 3, 9.
  std::vector<collab_types::PublicKey> devices = options.devices;
  std::sort(devices.begin(), devices.end());
  devices.erase(std::unique(devices.begin(), devices.end()), devices.end());
  // A person share refuses any use limit except `Unlimited`. An absent expiry (Never) is allowed
  // and is sent as no expiry.
  if (options.uses.kind != UseKind::Unlimited || devices.empty() || devices.size() > kMaxDevices)
    return refuse("files-share-invalid-options");
  return collab_messages::SharePersonRequest{record, options.person, std::move(devices),
                                             wire_permission(options.permission), expiry};
}

// The menu's person share skips `build_share_request`. Its devices are sent as given, with no
// sorting, de-duplication or count limit, and always to view with no expiry.
ShareRequest request_for(const ShareJob& job, const PersonShare& share) {
  return collab_messages::SharePersonRequest{job.record_id, share.person, share.devices,
                                             collab_messages::SharePermission::View, std::nullopt};
}

}  // namespace

command::ShareOptions one_time_link_options() {
  command::ShareOptions options;
  options.is_link = true;
  // The count 0 is ignored for `OneUse`; `link_request` sends a maximum of 1.
  options.uses = {command::UseLimit::Kind::OneUse, 0};
  options.permission = collab_types::SharePermission::View;
  options.expiry = ExpiryChoice::Day;
  return options;
}

std::uint64_t now_ms() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::floor<std::chrono::milliseconds>(since).count();
  // A clock before the epoch gives a negative count; clamping it to 0 stops the unsigned cast from
  // wrapping to a huge time.
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

std::optional<std::uint64_t> expiry_at(ExpiryChoice choice, std::uint64_t now_ms) {
  // Durations are in milliseconds: 24 hours, 7 days and 30 days.
  std::uint64_t duration = 0;
  switch (choice) {
    case ExpiryChoice::Never:
      return std::nullopt;
    case ExpiryChoice::Day:
      duration = 86'400'000;
      break;
    case ExpiryChoice::Week:
      duration = 604'800'000;
      break;
    case ExpiryChoice::Month:
      duration = 2'592'000'000;
      break;
  }
  constexpr auto kLast = std::numeric_limits<std::uint64_t>::max();
  // Comparing against `kLast - duration` avoids overflow in the sum. Month at max − 2,592,000,000
  // lands exactly on max; one millisecond earlier gives max − 1; any later start saturates at max.
  return now_ms > kLast - duration ? kLast : now_ms + duration;
}

std::expected<ShareRequest, std::string> build_share_request(const collab_types::Uuid& record,
                                                             const command::ShareOptions& options,
                                                             std::uint64_t now_ms) {
  // Never yields no expiry: `link_request` refuses that, and `person_request` sends it as a share
  // without an end.
  const auto expiry = expiry_at(options.expiry, now_ms);
  return options.is_link ? link_request(record, options, expiry)
                         : person_request(record, options, expiry);
}

ShareResult run_share_job(const ShareJob& job) {
  try {
    // The `ComposedShare` lambda takes its return type from `build_share_request`. The other two
    // declare it, because they return a bare request that has to convert into the same `expected`
    // type for `std::visit`.
    std::expected<ShareRequest, std::string> request =
        std::visit(sys::Overloaded{
                       [&](const PersonShare& s) -> std::expected<ShareRequest, std::string> {
                         return request_for(job, s);
                       },
                       [&](const ComposedShare& s) {
                         // The time is read when the job runs on the worker, not when the options
                         // were composed.
                         return build_share_request(job.record_id, s.options, now_ms());
                       },
                       [](const Revoke& r) -> std::expected<ShareRequest, std::string> {
                         return collab_messages::RevokeGrantRequest{r.grant_id};
                       },
                   },
                   job.ask);
    // A refused option ends the job here, so nothing connects to the socket.
    if (!request) return std::unexpected(std::move(request.error()));
    auto response = share_call(job.socket, *request, job.time_limit);
    // Failures of the call itself are passed on unchanged; they are already messages to show.
    if (!response) return response;
    // An answer of the wrong kind for the request becomes an error here rather than a result.
    return expect_answer_to(*request, std::move(*response));
  } catch (const std::exception& error) {
    // Nothing here is meant to throw but running out of memory; the window still needs its
    // one result to free the sharing slot.
    return std::unexpected(
        i18n::t_args("files-share-unavailable-error", {{"error", std::string(error.what())}}));
  }
}

}  // namespace files::sharing
