/*
 * Holds the link table behind the received-file handler. Links map to source files, and some links
 * are refused with fixed codes. Admitting a link copies its file into the inbox and returns an
 * admission record. Every public call takes mutex_.
 */
#include "workspace_sim/received_shelf.h"

#include "workspace_sim/ids.h"

namespace workspace_sim {
namespace {

using collab_messages::ReceivedRefusalCode;
using collab_messages::ReceivedRefused;
using collab_messages::ReceivedResponse;

ReceivedResponse refused(ReceivedRefusalCode code) {
  return ReceivedResponse{.body = ReceivedRefused{code}};
}

}  // namespace

void ReceivedShelf::add_link(std::string link, std::filesystem::path source) {
  std::lock_guard lock(mutex_);
  links_[std::move(link)] = std::move(source);
}

void ReceivedShelf::refuse_link(std::string link, ReceivedRefusalCode code) {
  std::lock_guard lock(mutex_);
  refused_[std::move(link)] = code;
}

void ReceivedShelf::set_mount_starting(bool starting) {
  std::lock_guard lock(mutex_);
  mount_starting_ = starting;
}

ReceivedResponse ReceivedShelf::handle(const collab_messages::ReceivedRequest& request) {
  std::lock_guard lock(mutex_);
  // A retry is always reported as queued under the same id; the id is not checked against earlier
  // admissions.
  if (const auto* retry = std::get_if<collab_messages::RetryAdmissionRequest>(&request.body)) {
    return ReceivedResponse{.body = collab_messages::RetryQueued{retry->admission_id}};
  }
  // Any body other than a retry is read as an AdmitLinkRequest.
  return admit(std::get<collab_messages::AdmitLinkRequest>(request.body).link);
}

ReceivedResponse ReceivedShelf::admit(const std::string& link) {
  // The refusal table is checked first, so refuse_link wins over add_link for the same link.
  if (auto it = refused_.find(link); it != refused_.end()) return refused(it->second);
  auto it = links_.find(link);
  if (it == links_.end()) return refused(ReceivedRefusalCode::UnknownLink);
  const std::filesystem::path& source = it->second;
  const std::string name = source.filename().string();
  // While the mount is starting, nothing is copied and the item is reported as not present, but it
  // still receives an admission id.
  if (!mount_starting_) {
    std::error_code ec;
    std::filesystem::create_directories(inbox_, ec);
    // With skip_existing, an inbox file of the same name is kept and is not an error, so two
    // sources with one file name share one inbox file.
    std::filesystem::copy_file(source, inbox_ / name, std::filesystem::copy_options::skip_existing,
                               ec);
    if (ec) return refused(ReceivedRefusalCode::Internal);
  }
  // Ids count from 1 in the order links are first admitted, and readmitting a link keeps its first
  // id: admitting A, then B, then A gives 1, 2 and 1 again.
  auto [admission, added] =
      admitted_.try_emplace(link, counter_uuid(0x72, 0x66, admitted_.size() + 1));
  (void)added;
  collab_messages::ShareAdmitted admitted{.present = !mount_starting_,
                                          .record = {admission->second, name, inbox_.string()}};
  return ReceivedResponse{.body = admitted};
}

}  // namespace workspace_sim
