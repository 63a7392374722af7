#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "runtime_collab/nearby.h"
#include "workspace_sim/fault_mode.h"
#include "workspace_sim/socket_server.h"

namespace workspace_sim {

/// A nearby runtime with certified devices and transfers that move over time:
///   - a send to an online device is queued, starts after a short queueing delay and then
///     progresses at `bytes_per_second` until it completes;
///   - a device marked with `fail_next_send_to` fails the next send to it halfway; that
///     transfer is retryable and a retry resumes it where it stopped;
///   - a transfer that is queued or in progress can be cancelled;
///   - an incoming offer waits for a decision: accepting it into one of its approved
///     destinations writes the file there (never over an existing item), declining drops it.
/// Time comes from the clock given at construction, so tests move it by hand. Thread-safe.
class NearbyRuntime {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;
  using Uuid = collab_types::Uuid;

  static constexpr std::chrono::milliseconds kQueueDelay{200};
  static constexpr std::string_view kFailureText = "the device went out of range";

  explicit NearbyRuntime(std::vector<runtime_collab::NearbyDevice> devices, Now now = Clock::now,
                         std::uint64_t bytes_per_second = 1 << 20);

  /// The next send to `device` fails halfway through.
  void fail_next_send_to(const Uuid& device);
  /// An offer from `from_device` of a file `item_name` with `content`, to be saved into one of
  /// `approved_destinations`. Returns the transfer id.
  Uuid offer_incoming(const Uuid& from_device, std::string item_name, std::string content,
                      std::vector<runtime_collab::NearbyDestination> approved_destinations);
  /// The destination the user asked to remember for this session, if any.
  std::optional<std::string> remembered_destination() const;

  runtime_collab::NearbyResponse handle(const runtime_collab::NearbyRequest& request);
  runtime_collab::NearbyStatus status();

 private:
  struct Transfer {
    runtime_collab::NearbyTransferStatus status;
    Clock::time_point started{};
    std::uint64_t resumed_from = 0;
    bool fails_halfway = false;
    std::string content;  // incoming offers only
  };
  using Body = decltype(runtime_collab::NearbyResponse::body);

  Body send(const runtime_collab::SendRequest& request);
  Body decide(const runtime_collab::DecideRequest& request);
  Body retry(const Uuid& id);
  Body cancel(const Uuid& id);
  /// Brings an outgoing transfer's state and progress up to now.
  void advance(Transfer& transfer, Clock::time_point now) const;
  const runtime_collab::NearbyDevice* device(const Uuid& id) const;
  Uuid next_id();

  std::vector<runtime_collab::NearbyDevice> devices_;
  Now now_;
  std::uint64_t bytes_per_second_;
  mutable std::mutex mutex_;
  std::map<Uuid, Transfer> transfers_;
  std::vector<Uuid> order_;
  std::set<Uuid> failing_devices_;
  std::optional<std::string> remembered_;
  std::uint64_t ids_made_ = 0;
};

/// Serves a NearbyRuntime on a connected descriptor that a client inherits as
/// VASK_SERVICE_FD_NEARBY: any number of request frames on the one connection, each answered
/// with one response frame in order. A request that does not decode is answered with a
/// refusal carrying request id 0.
class NearbyService {
 public:
  /// Serves one connected pair; the client's end is `take_client()`.
  static std::expected<std::unique_ptr<NearbyService>, std::string> on_socket_pair(
      std::shared_ptr<NearbyRuntime> runtime, FaultMode fault = FaultMode::None);
  ~NearbyService();

  sys::UniqueFd take_client() { return std::move(client_); }
  void set_fault(FaultMode fault) { fault_ = fault; }
  void stop() { server_->stop(); }

 private:
  NearbyService(std::shared_ptr<NearbyRuntime> runtime, FaultMode fault)
      : runtime_(std::move(runtime)), fault_(fault) {}
  void serve(int fd);

  std::shared_ptr<NearbyRuntime> runtime_;
  std::atomic<FaultMode> fault_;
  sys::UniqueFd client_;
  std::unique_ptr<SocketServer> server_;
};

}  // namespace workspace_sim
