/*
 * Starts the simulator's share, received-file and nearby services for one Workspace and keeps the
 * client ends that a child program inherits. start makes the object and records the mount point,
 * then start_all writes the trusted-identities file and starts the services in the order share,
 * received-file, nearby; the first failure is returned as text. The share and received-file
 * handlers capture the Workspace by reference, so it must outlive this object. Faults come from
 * SERVICE=MODE text read by parse_service_fault. environment tells the child where the mount, the
 * identity file and the user key are, and the destructor stops the services in reverse order.
 */
#include "workspace_sim/workspace_services.h"

#include "ids.h"
#include "workspace_sim/identity_file.h"
#include "workspace_sim/people.h"

namespace workspace_sim {
namespace {

namespace msg = collab_messages;

// A share mode that starts with this prefix names a refusal code rather than a fault mode, so
// "share=refuse-CODE" is parsed apart from the other modes.
constexpr std::string_view kRefusePrefix = "refuse-";
/// The offers waiting on the nearby runtime when the workspace starts: one from the phone and
/// one from the tablet, so that one can be accepted and the other declined.
constexpr std::string_view kOfferName = "Harbour sketch.txt";
constexpr std::string_view kOfferText =
    "Sketched on the phone at the harbour: three cranes, the ferry, the lighthouse.\n";
// This offer is posted from the last nearby device, and the first offer from the first device.
constexpr std::string_view kSecondOfferName = "Lighthouse notes.txt";
constexpr std::string_view kSecondOfferText = "Lamp lit at dusk; the keeper's log, page 12.\n";

// Goes through each enum value from 0 up to Internal and compares its text, so only codes in that
// range can be named. Text that matches none of them gives an error that quotes the text.
std::expected<msg::ShareRefusalCode, std::string> refusal_named(std::string_view text) {
  for (int code = 0; code <= static_cast<int>(msg::ShareRefusalCode::Internal); ++code) {
    auto candidate = static_cast<msg::ShareRefusalCode>(code);
    if (msg::refusal_code_text(candidate) == text) return candidate;
  }
  return std::unexpected("unknown refusal code: " + std::string(text));
}

// A retry is only acknowledged as queued under its admission id. Any other body is read as an
// AdmitLinkRequest, and std::get throws bad_variant_access if the body holds some other
// alternative.
msg::ReceivedResponse answer_received(Workspace& workspace, const msg::ReceivedRequest& request) {
  if (const auto* retry = std::get_if<msg::RetryAdmissionRequest>(&request.body))
    return msg::ReceivedResponse{.body = msg::RetryQueued{retry->admission_id}};
  return workspace.admit_link(std::get<msg::AdmitLinkRequest>(request.body).link);
}

// The id is derived from the folder's full path string. The display name is only the last path
// component, and the full path is passed as the third field.
runtime_collab::NearbyDestination destination(const std::filesystem::path& folder) {
  return {derived_uuid("nearby destination " + folder.string()), folder.filename().string(),
          folder.string()};
}

/// The folders of the mount an incoming offer may be saved into: the root, and the documents
/// folder where there is one.
std::vector<runtime_collab::NearbyDestination> approved_destinations(
    Workspace& workspace, const std::filesystem::path& mount_point) {
  // The mount root is always offered.
  std::vector<runtime_collab::NearbyDestination> out{destination(mount_point)};
  std::error_code ec;
  // The test uses the backing folder on disk rather than the mount path. Through ec, an error such
  // as a missing folder counts as "no Documents folder" and throws nothing.
  if (std::filesystem::is_directory(workspace.backing_path("Documents"), ec))
    out.push_back(destination(mount_point / "Documents"));
  return out;
}

}  // namespace

// Splits the text at the first '='. Only the field for the named service is assigned, so repeated
// calls add up and a later setting for the same service replaces the earlier one. For example,
// "received=X" changes only faults.received.
std::expected<void, std::string> parse_service_fault(std::string_view text, ServiceFaults& faults) {
  auto eq = text.find('=');
  if (eq == std::string_view::npos)
    return std::unexpected("expected SERVICE=MODE: " + std::string(text));
  auto service = text.substr(0, eq);
  auto mode_text = text.substr(eq + 1);
  // The refuse- prefix is checked only for share. "received=refuse-…" goes on to parse_fault_mode
  // and is rejected there as an unknown mode.
  if (service == "share" && mode_text.starts_with(kRefusePrefix)) {
    auto code = refusal_named(mode_text.substr(kRefusePrefix.size()));
    if (!code) return std::unexpected(code.error());
    faults.share_refusal = *code;
    return {};
  }
  auto mode = parse_fault_mode(mode_text);
  // The mode is checked before the service name, so "bogus=nonsense" reports the mode and not the
  // service.
  if (!mode) return std::unexpected("unknown fault mode: " + std::string(mode_text));
  if (service == "share") {
    faults.share = *mode;
  } else if (service == "received") {
    faults.received = *mode;
  } else if (service == "nearby") {
    faults.nearby = *mode;
  } else {
    return std::unexpected("unknown service: " + std::string(service));
  }
  return {};
}

// Built from the same two lists the parser accepts, each joined with ", ", so the help text
// matches what parse_service_fault allows.
std::string service_fault_help() {
  std::string modes;
  for (FaultMode m : all_fault_modes())
    modes += (modes.empty() ? "" : ", ") + std::string(fault_mode_name(m));
  std::string codes;
  for (int code = 0; code <= static_cast<int>(msg::ShareRefusalCode::Internal); ++code)
    codes += (codes.empty() ? "" : ", ") +
             std::string(msg::refusal_code_text(static_cast<msg::ShareRefusalCode>(code)));
  return "  SERVICE: share, received, nearby\n"
         "  MODE:    " +
         modes +
         "\n"
         "           share only: refuse-CODE answers every request with that refusal\n"
         "           (CODE: " +
         codes + ")\n";
}

std::filesystem::path WorkspaceServices::share_socket_path(
    const std::filesystem::path& runtime_folder) {
  return runtime_folder / "share.sock";
}

std::expected<std::unique_ptr<WorkspaceServices>, std::string> WorkspaceServices::start(
    Workspace& workspace, const std::filesystem::path& runtime_folder,
    const std::filesystem::path& mount_point, NearbyOffers offers, const ServiceFaults& faults) {
  // mount_point_ is set before start_all because offer_waiting, called during startup, builds its
  // destinations from it.
  std::unique_ptr<WorkspaceServices> services(new WorkspaceServices());
  services->mount_point_ = mount_point;
  // On failure the unique_ptr is dropped here, and the destructor stops any service that was
  // already started.
  if (auto ok = services->start_all(workspace, runtime_folder, offers, faults); !ok)
    return std::unexpected(ok.error());
  return services;
}

std::expected<void, std::string> WorkspaceServices::start_all(
    Workspace& workspace, const std::filesystem::path& runtime_folder, NearbyOffers offers,
    const ServiceFaults& faults) {
  identity_file_ = runtime_folder / "trusted-identities.json";
  // The identity file is written before any service starts. Multiplying milliseconds by 1,000,000
  // gives the nanosecond issue time.
  if (auto ok = write_trusted_identities(identity_file_, people(), system_now_ms() * 1'000'000);
      !ok)
    return std::unexpected("identity file: " + ok.error());
  auto share = ShareService::start(
      share_socket_path(runtime_folder),
      [&workspace](const msg::ShareRequest& r) { return workspace.handle_share(r); }, faults.share);
  if (!share) return std::unexpected("share service: " + share.error());
  share_ = std::move(*share);
  share_->refuse_every_request(faults.share_refusal);
  auto received = ReceivedFileService::start(
      [&workspace](const msg::ReceivedRequest& r) { return answer_received(workspace, r); },
      faults.received);
  if (!received) return std::unexpected("received-file service: " + received.error());
  received_ = std::move(*received);
  // The client end is kept so that handed_over can pass it to the child. The service keeps the
  // other end.
  received_end_ = received_->take_client();

  auto devices = nearby_devices();
  nearby_runtime_ = std::make_shared<NearbyRuntime>(devices);
  // A send to the tablet fails half-way, so a retry can be seen; when asked, the phone offers a
  // sketch and the tablet a page of notes.
  nearby_runtime_->fail_next_send_to(devices.back().id);
  // Offers are posted before the nearby service starts, so they are already waiting when a client
  // first connects.
  if (offers == NearbyOffers::Waiting) offer_waiting(workspace);
  auto nearby = NearbyService::on_socket_pair(nearby_runtime_, faults.nearby);
  if (!nearby) return std::unexpected("nearby runtime: " + nearby.error());
  nearby_ = std::move(*nearby);
  nearby_end_ = nearby_->take_client();
  return {};
}

// The first device sends the sketch and the last device the notes, and both offers get the same
// approved folders. With a single nearby device, both offers come from it.
void WorkspaceServices::offer_waiting(Workspace& workspace) {
  const auto devices = nearby_devices();
  nearby_runtime_->offer_incoming(devices.front().id, std::string(kOfferName),
                                  std::string(kOfferText),
                                  approved_destinations(workspace, mount_point_));
  nearby_runtime_->offer_incoming(devices.back().id, std::string(kSecondOfferName),
                                  std::string(kSecondOfferText),
                                  approved_destinations(workspace, mount_point_));
}

// Each pointer is checked because start_all can fail partway. Services are stopped in the reverse
// of the order they were started.
WorkspaceServices::~WorkspaceServices() {
  if (nearby_) nearby_->stop();
  if (received_) received_->stop();
  if (share_) share_->stop();
}

std::vector<InheritedService> WorkspaceServices::handed_over() const {
  // The ends handed out stay owned by this object. They remain valid only until
  // release_handed_over or destruction.
  return {{"vask-fs", received_end_.get()}, {"nearby", nearby_end_.get()}};
}

void WorkspaceServices::release_handed_over() {
  // After this call, handed_over returns empty ends.
  received_end_.reset();
  nearby_end_.reset();
}

std::vector<std::pair<std::string, std::string>> WorkspaceServices::environment() const {
  // The user of this machine is the first person (people.h).
  return {{"VASK_WORKSPACE_ROOTS", mount_point_.string()},
          {"VASK_TRUSTED_IDENTITIES", identity_file_.string()},
          {"VASK_USER_KEY", collab_types::digest_hex(people().front().root_key)}};
}

// Leaves out the user's device 0, which is this machine, and lists every other device of the first
// person as nearby with its flag set to true. For example, a user with three devices gives two
// nearby devices, index 1 first and index 2 last.
std::vector<runtime_collab::NearbyDevice> nearby_devices() {
  const SimPerson& user = people().front();
  std::vector<runtime_collab::NearbyDevice> out;
  for (std::size_t i = 1; i < user.devices.size(); ++i) {
    const auto& label = user.devices[i].label;
    out.push_back({derived_uuid("nearby device " + label), label, true});
  }
  return out;
}

}  // namespace workspace_sim
