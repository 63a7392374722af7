#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "collab_messages/received_messages.h"
#include "collab_messages/share_messages.h"

/// The workspace simulator's model: the records of every item below a backing folder, the
/// collaborative attributes computed from them, and the reactions to control attributes. The
/// FUSE layer (mount.h) serves it; the share and received-file services call into it. Paths
/// are relative to the workspace root: "" is the root, "a/b" the item b in the folder a.
///
/// Thread-safe: every call takes the workspace's lock.
namespace workspace_sim {

class Editor;
class WorkspaceCore;

/// Which record index the root publishes.
enum class RecordIndexMode : std::uint8_t { V3, V2, V1, None };

struct Options {
  RecordIndexMode record_index = RecordIndexMode::V3;
  /// A fault mode: every control write (pin, availability, history, restore) is refused with
  /// this error number; 0 accepts them.
  int refuse_controls = 0;
  /// Published as "user.vask.share-control" on the root when set.
  std::optional<std::filesystem::path> share_socket;
  /// Where the mounted workspace is; admitted links answer paths below it.
  std::filesystem::path mount_point;
  /// Milliseconds since the Unix epoch; the system clock when empty.
  std::function<std::uint64_t()> clock;
};

/// An attribute read: the value, or an error number (ENODATA for an absent attribute).
using AttributeValue = std::expected<std::string, int>;

/// How a test or scenario describes the availability of one item.
struct AvailabilitySetup {
  enum class Residency : std::uint8_t { NotResident, Partial, Resident };
  Residency residency = Residency::Resident;
  bool pinned = false;
  /// Durable copies known elsewhere; none means replica safety was never verified.
  std::optional<std::uint32_t> durable_replicas;
  std::optional<std::string> last_error;
  /// A download speed for later transfers of this item; 0 brings content at once.
  std::uint64_t bytes_per_second = 0;
};

class Workspace {
 public:
  /// Opens (and on the first run creates) the records kept in the backing folder and brings
  /// them up to date with what the folder holds.
  static std::expected<std::unique_ptr<Workspace>, std::string> open(
      const std::filesystem::path& backing, Options options);
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  const std::filesystem::path& backing() const;
  /// The backing path of an item.
  std::filesystem::path backing_path(std::string_view rel) const;
  /// The simulator's own folder inside the backing folder, never shown in the workspace.
  static bool is_hidden(std::string_view rel);

  // What the filesystem reports of ordinary operations.
  void item_created(std::string_view rel);
  void item_removed(std::string_view rel);
  void item_renamed(std::string_view from, std::string_view to);
  /// A handle that wrote to the file was released: a new version when the content changed.
  void content_written(std::string_view rel);
  /// Before content is read: a read of content that is not on this device is logged and the
  /// content is fetched first (waiting for a transfer in flight). Returns 0 or an error number.
  int before_content_read(std::string_view rel);
  /// Whether the content of a file is on this device (a folder always is).
  bool is_resident(std::string_view rel);

  // Collaborative attributes. None: the name is not one of the workspace's, and the caller
  // treats it as an ordinary attribute of the backing item.
  std::optional<AttributeValue> read_attribute(std::string_view rel, std::string_view name);
  /// 0 when the write was carried out, else the error number that refuses it.
  std::optional<int> write_attribute(std::string_view rel, std::string_view name,
                                     std::string_view value);
  /// The workspace's attribute names present on an item (query names are not listed).
  std::vector<std::string> attribute_names(std::string_view rel);

  // Services.
  /// A share service request answered against the records: person shares and links add a
  /// grant to the item, a revoke marks one revoked; the share projection publishes them.
  collab_messages::ShareResponse handle_share(const collab_messages::ShareRequest& request);
  /// Admits a shared-file link of this workspace ("vask://shared-file/" and the grant id):
  /// counts a redemption and answers the folder in the mount where the item is (a shared
  /// folder itself). Unknown links, revoked ones and expired or used-up ones are refused.
  collab_messages::ReceivedResponse admit_link(std::string_view link);

  /// Changes records directly (scenarios and tests); saves afterwards.
  std::expected<void, std::string> edit(const std::function<void(Editor&)>& change);
  std::expected<void, std::string> set_availability(std::string_view rel,
                                                    const AvailabilitySetup& setup);
  /// The paths whose content was read while it was not on this device, in order.
  std::vector<std::string> content_reads() const;
  /// Writes the records to the backing folder.
  std::expected<void, std::string> save();

 private:
  explicit Workspace(std::unique_ptr<WorkspaceCore> core);
  std::unique_ptr<WorkspaceCore> core_;
};

}  // namespace workspace_sim
