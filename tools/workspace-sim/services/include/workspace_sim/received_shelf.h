#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "collab_messages/received_messages.h"

namespace workspace_sim {

/// What the received-file service admits: a handler for ReceivedFileService. Each known link
/// names a file; admitting the link copies that file into the inbox folder (once; a second
/// admission finds it there) and reports the inbox as the item's local place. While the mount
/// is "starting" nothing is copied and the item is reported as not present yet.
class ReceivedShelf {
 public:
  explicit ReceivedShelf(std::filesystem::path inbox) : inbox_(std::move(inbox)) {}

  void add_link(std::string link, std::filesystem::path source);
  void refuse_link(std::string link, collab_messages::ReceivedRefusalCode code);
  void set_mount_starting(bool starting);
  const std::filesystem::path& inbox() const { return inbox_; }

  collab_messages::ReceivedResponse handle(const collab_messages::ReceivedRequest& request);

 private:
  collab_messages::ReceivedResponse admit(const std::string& link);

  std::filesystem::path inbox_;
  std::mutex mutex_;
  std::map<std::string, std::filesystem::path> links_;
  std::map<std::string, collab_messages::ReceivedRefusalCode> refused_;
  std::map<std::string, collab_types::Uuid> admitted_;
  bool mount_starting_ = false;
};

}  // namespace workspace_sim
