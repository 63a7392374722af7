/*
 * Simulates a nearby-transfer runtime in memory: a fixed device list, outgoing transfers whose
 * progress comes from the clock, and incoming offers that are saved to an approved folder when
 * accepted. NearbyRuntime::handle dispatches decoded requests under mutex_. Transfers live in a
 * map by id, and order_ lets status report them in creation order. Outgoing progress is not driven
 * by a timer; advance computes it from now_ and bytes_per_second_ whenever status, retry or cancel
 * looks at a transfer. NearbyService joins the runtime to one end of a socket pair and serves
 * framed requests through serve_exchange, applying the configured fault.
 */
#include "workspace_sim/nearby_runtime.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "sys/overloaded.h"
#include "sys/system_error.h"
#include "sys/unique_fd.h"
#include "wire_frame/frame_io.h"

namespace workspace_sim {
namespace {

using runtime_collab::NearbyDirection;
using runtime_collab::NearbyRefused;
using runtime_collab::NearbyTransferState;
using runtime_collab::TransferDone;
using runtime_collab::TransferQueued;

constexpr std::string_view kGone = "nearby transfer is no longer available";

// For a file, this returns its size. For a directory, it returns the sum of the regular files
// beneath it at any depth, and the walk stops at the first error left in ec.
std::uint64_t item_size(const std::filesystem::path& path, std::error_code& ec) {
  if (!std::filesystem::is_directory(path, ec)) return std::filesystem::file_size(path, ec);
  std::uint64_t total = 0;
  for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec)) total += it->file_size(ec);
  }
  return total;
}

// Writes a new file and never replaces an existing item of the same name.
std::expected<void, std::string> write_new_file(const std::filesystem::path& path,
                                                const std::string& content) {
  // O_EXCL makes the open fail whenever the name already exists, so an existing item is never
  // overwritten. That failure becomes a refusal.
  sys::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (!fd) return std::unexpected("could not save: " + sys::system_error_text(errno));
  const auto bytes =
      std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
  if (auto ok = wire_frame::write_all(fd.get(), bytes, wire_frame::poll_until(std::nullopt)); !ok) {
    return std::unexpected("could not save: " + ok.error().text());
  }
  if (const int error = fd.close_checked(); error != 0) {
    return std::unexpected("could not save: " + sys::system_error_text(error));
  }
  return {};
}

// Rejects an empty name, "." and "..", and any name containing '/', so the joined path stays
// directly inside the destination folder.
bool is_plain_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

/// Transfer ids readable in a status dump: "nb", the version and variant bits of a random
/// UUID, and a counter in the last six bytes.
collab_types::Uuid transfer_id(std::uint64_t n) {
  collab_types::Uuid id;
  id.bytes[0] = 0x6e;
  id.bytes[1] = 0x62;
  id.bytes[6] = 0x40;
  id.bytes[8] = 0x80;
  for (int i = 0; i < 6; ++i)
    id.bytes[15 - i] = static_cast<std::uint8_t>(n >> (8 * i));
  return id;
}

}  // namespace

// Every time reading goes through now, so a substitute clock fully controls transfer progress.
NearbyRuntime::NearbyRuntime(std::vector<runtime_collab::NearbyDevice> devices, Now now,
                             std::uint64_t bytes_per_second)
    : devices_(std::move(devices)), now_(std::move(now)), bytes_per_second_(bytes_per_second) {}

// A one-shot mark kept in a set: any number of calls before the next send to that device still
// cause only that one send to fail. send consumes the mark.
void NearbyRuntime::fail_next_send_to(const Uuid& device) {
  std::lock_guard lock(mutex_);
  failing_devices_.insert(device);
}

// The offer holds its content in memory and stays Offered until decide, because advance ignores
// transfers that are not outgoing.
collab_types::Uuid NearbyRuntime::offer_incoming(
    const Uuid& from_device, std::string item_name, std::string content,
    std::vector<runtime_collab::NearbyDestination> approved_destinations) {
  std::lock_guard lock(mutex_);
  Transfer t;
  t.status.transfer_id = next_id();
  t.status.peer_device = from_device;
  t.status.direction = NearbyDirection::Incoming;
  t.status.state = NearbyTransferState::Offered;
  t.status.item_name = std::move(item_name);
  t.status.size_bytes = content.size();
  t.status.approved_destinations = std::move(approved_destinations);
  t.content = std::move(content);
  const Uuid id = t.status.transfer_id;
  transfers_.emplace(id, std::move(t));
  order_.push_back(id);
  return id;
}

std::optional<std::string> NearbyRuntime::remembered_destination() const {
  std::lock_guard lock(mutex_);
  return remembered_;
}

runtime_collab::NearbyResponse NearbyRuntime::handle(const runtime_collab::NearbyRequest& request) {
  runtime_collab::NearbyResponse response{.request_id = request.request_id};
  // A request without a sender name is refused before anything else, status included.
  if (request.sender_app_id.empty()) {
    response.body = NearbyRefused{"the sending application is not named"};
    return response;
  }
  // status() takes mutex_ itself, so it is called before the lock below is taken.
  if (std::holds_alternative<runtime_collab::StatusRequest>(request.body)) {
    response.body = status();
    return response;
  }
  std::lock_guard lock(mutex_);
  response.body =
      std::visit(sys::Overloaded{
                     [](const runtime_collab::StatusRequest&) -> Body { return NearbyRefused{}; },
                     [&](const runtime_collab::SendRequest& r) { return send(r); },
                     [&](const runtime_collab::DecideRequest& r) { return decide(r); },
                     [&](const runtime_collab::RetryRequest& r) { return retry(r.transfer_id); },
                     [&](const runtime_collab::CancelRequest& r) { return cancel(r.transfer_id); },
                 },
                 request.body);
  return response;
}

runtime_collab::NearbyStatus NearbyRuntime::status() {
  std::lock_guard lock(mutex_);
  runtime_collab::NearbyStatus out{.devices = devices_, .transfers = {}};
  const auto now = now_();
  // Each transfer is advanced before it is copied, so reading status also updates the stored
  // states.
  for (const Uuid& id : order_) {
    Transfer& t = transfers_.at(id);
    advance(t, now);
    out.transfers.push_back(t.status);
  }
  return out;
}

NearbyRuntime::Body NearbyRuntime::send(const runtime_collab::SendRequest& request) {
  const runtime_collab::NearbyDevice* target = device(request.target_device);
  if (target == nullptr) return NearbyRefused{"the device is not one of your certified devices"};
  if (!target->online) return NearbyRefused{"the device is not online"};
  std::error_code ec;
  const std::filesystem::path item(request.item_path);
  // Only the size is used; the item is never read or copied.
  const std::uint64_t size = item_size(item, ec);
  if (ec) return NearbyRefused{"the item is not available: " + ec.message()};
  Transfer t;
  t.status.transfer_id = next_id();
  t.status.peer_device = target->id;
  t.status.item_name = item.filename().string();
  t.status.size_bytes = size;
  // The start lies kQueueDelay in the future. Until then, advance reports resumed_from bytes,
  // which is zero for a new send.
  t.started = now_() + kQueueDelay;
  // erase returns 1 only if the device was marked, which both reads the mark and consumes it.
  t.fails_halfway = failing_devices_.erase(target->id) > 0;
  const Uuid id = t.status.transfer_id;
  transfers_.emplace(id, std::move(t));
  order_.push_back(id);
  return TransferQueued{id};
}

NearbyRuntime::Body NearbyRuntime::decide(const runtime_collab::DecideRequest& request) {
  auto it = transfers_.find(request.transfer_id);
  if (it == transfers_.end()) return NearbyRefused{std::string(kGone)};
  Transfer& t = it->second;
  // Only an Offered transfer can be decided, so a second decision after completion or decline is
  // refused.
  if (t.status.state != NearbyTransferState::Offered) {
    return NearbyRefused{"nearby transfer is not waiting for a decision"};
  }
  if (request.decision == runtime_collab::NearbyDecision::Decline) {
    t.status.state = NearbyTransferState::Declined;
    t.status.approved_destinations.clear();
    return TransferDone{request.transfer_id};
  }
  const auto& approved = t.status.approved_destinations;
  // The destination must equal an approved folder exactly as a string; "/a/b/" does not match
  // "/a/b".
  if (std::none_of(approved.begin(), approved.end(),
                   [&](const auto& d) { return d.folder == request.destination; })) {
    return NearbyRefused{"the destination is not approved for this transfer"};
  }
  if (!is_plain_name(t.status.item_name)) return NearbyRefused{"the item's name is not usable"};
  const auto path = std::filesystem::path(request.destination) / t.status.item_name;
  // On a failed save the transfer stays Offered, so a later decide can try again.
  if (auto saved = write_new_file(path, t.content); !saved) return NearbyRefused{saved.error()};
  // The destination is remembered only after a successful save.
  if (request.remember_destination) remembered_ = request.destination;
  t.status.state = NearbyTransferState::Completed;
  t.status.transferred_bytes = t.status.size_bytes;
  t.status.approved_destinations.clear();
  t.content.clear();
  return TransferDone{request.transfer_id};
}

// Only a Failed transfer marked retryable can be retried. It resumes from the bytes already moved
// and restarts the clock now, with no queue delay. advance already cleared fails_halfway when it
// failed, so the retry runs to completion. With size 1000 at 100 B/s, a failure at 500 and a retry
// at time R give 700 bytes at R+2s.
NearbyRuntime::Body NearbyRuntime::retry(const Uuid& id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return NearbyRefused{std::string(kGone)};
  Transfer& t = it->second;
  const auto now = now_();
  advance(t, now);
  if (t.status.state != NearbyTransferState::Failed || !t.status.retryable) {
    return NearbyRefused{"nearby transfer is not retryable"};
  }
  t.resumed_from = t.status.transferred_bytes;
  t.started = now;
  t.status.state = NearbyTransferState::InProgress;
  t.status.retryable = false;
  t.status.error.reset();
  return TransferQueued{id};
}

NearbyRuntime::Body NearbyRuntime::cancel(const Uuid& id) {
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return NearbyRefused{std::string(kGone)};
  Transfer& t = it->second;
  // Advancing first means a transfer that has already finished by now is refused instead of
  // cancelled.
  advance(t, now_());
  const auto state = t.status.state;
  if (state != NearbyTransferState::Queued && state != NearbyTransferState::InProgress) {
    return NearbyRefused{"nearby transfer is not in progress"};
  }
  t.status.state = NearbyTransferState::Cancelled;
  return TransferDone{id};
}

// Progress is resumed_from plus rate times elapsed milliseconds over 1000. With size 1000, 200 B/s
// and a start at T, time T+2.5s gives 0+200*2500/1000=500, so the transfer is InProgress at 500;
// by T+5s it reaches 1000 and is Completed. When fails_halfway is set, the limit is 500, so at
// T+2.5s the 500 moved is not below the limit and the transfer becomes Failed at 500 and
// retryable.
void NearbyRuntime::advance(Transfer& t, Clock::time_point now) const {
  auto& s = t.status;
  if (s.direction != NearbyDirection::Outgoing) return;
  if (s.state != NearbyTransferState::Queued && s.state != NearbyTransferState::InProgress) return;
  if (now < t.started) {
    s.transferred_bytes = t.resumed_from;
    return;
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - t.started).count();
  const std::uint64_t moved =
      t.resumed_from + bytes_per_second_ * static_cast<std::uint64_t>(ms) / 1000;
  // Integer halving, so an odd size of 1001 fails at 500.
  const std::uint64_t limit = t.fails_halfway ? s.size_bytes / 2 : s.size_bytes;
  if (moved < limit) {
    s.state = NearbyTransferState::InProgress;
    s.transferred_bytes = moved;
  } else if (t.fails_halfway) {
    t.fails_halfway = false;
    s.state = NearbyTransferState::Failed;
    s.transferred_bytes = limit;
    s.retryable = true;
    s.error = std::string(kFailureText);
  } else {
    s.state = NearbyTransferState::Completed;
    s.transferred_bytes = s.size_bytes;
  }
}

const runtime_collab::NearbyDevice* NearbyRuntime::device(const Uuid& id) const {
  for (const auto& d : devices_) {
    if (d.id == id) return &d;
  }
  return nullptr;
}

// Pre-increment makes the first id use counter 1. Incoming and outgoing transfers share this one
// counter.
collab_types::Uuid NearbyRuntime::next_id() {
  return transfer_id(++ids_made_);
}

// The serving callback holds a raw pointer to the service, and the destructor stops the server
// before members are destroyed. The server end is adopted by the server; the client end stays in
// client_.
std::expected<std::unique_ptr<NearbyService>, std::string> NearbyService::on_socket_pair(
    std::shared_ptr<NearbyRuntime> runtime, FaultMode fault) {
  auto pair = socket_pair();
  if (!pair) return std::unexpected(pair.error());
  std::unique_ptr<NearbyService> service(new NearbyService(std::move(runtime), fault));
  service->client_ = std::move(pair->second);
  service->server_ = SocketServer::without_listener([s = service.get()](int fd) { s->serve(fd); });
  service->server_->adopt(std::move(pair->first));
  return service;
}

NearbyService::~NearbyService() {
  if (server_) server_->stop();
}

void NearbyService::serve(int fd) {
  const auto respond = [this](const auto& request) -> std::optional<std::vector<std::uint8_t>> {
    // A frame that could not be read ends the connection with no reply. A frame that reads but
    // does not decode is answered with a refusal whose request id is left at its default.
    if (!request) return std::nullopt;
    auto decoded = runtime_collab::decode_nearby_request(*request);
    runtime_collab::NearbyResponse response;
    if (decoded) {
      response = runtime_->handle(*decoded);
    } else {
      response.body = NearbyRefused{"the request could not be read: " + decoded.error().text};
    }
    return runtime_collab::encode_nearby_response(response);
  };
  while (serve_exchange(fd, std::nullopt, fault_, respond)) {
  }
}

}  // namespace workspace_sim
