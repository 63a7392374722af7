#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command/explorer_command.h"
#include "remote/listing.h"
#include "remote/operations.h"
#include "vask_ui/widgets/button.h"
#include "vask_ui/widgets/container.h"
#include "vask_ui/widgets/scrollable.h"
#include "vask_ui/widgets/text_input.h"

namespace files::views {

/// What the remote folder view shows: one folder of one account.
struct RemoteView {
  enum class Phase { Loading, Failed, Listed };
  std::string account_id;
  std::string account_label;
  /// Relative to the account's root; "" is the root.
  std::string folder;
  Phase phase = Phase::Loading;
  /// Why the first listing failed (Failed).
  std::string error;
  std::vector<remote::RemoteEntry> entries;
  /// An operation is running.
  bool busy = false;
  /// ... and the person has asked to stop it.
  bool cancelling = false;
  /// How far a running upload has come ("Uploading 2 of 5 · 40%"); empty otherwise.
  std::string progress;
};

class RemoteRows;

/// The remote folder view, shown in place of the file view while a remote account is browsed:
/// the title "Remote files" with the account and folder, the commands (up, new folder, rename,
/// delete, download, refresh, and cancel while an operation runs), a name field while a folder
/// is made or an entry renamed, and the rows. Folders are labelled "Remote folder". Like every
/// widget it posts commands and changes nothing itself; deleting asks first.
class RemoteFolderView final : public vask_ui::Container {
 public:
  static constexpr float kRowHeight = 36;

  explicit RemoteFolderView(command::CommandQueueHandle commands);
  ~RemoteFolderView() override;

  /// Shows a new state; the selection follows its entry by path.
  void update(RemoteView view);
  const RemoteView& shown() const { return view_; }
  std::optional<std::size_t> selected() const { return selected_; }
  void select(std::optional<std::size_t> index);
  /// Opens the name field for a new folder, or for the selected entry's new name.
  void begin_new_folder();
  void begin_rename();
  bool editing() const { return editing_ != Editing::None; }
  vask_ui::Rect rect() const { return rect_; }

  vask_ui::LayoutNode build_layout(vask_ui::Size available) override;
  void apply_layout(const vask_ui::LayoutResult& layout) override;
  void draw(vask_ui::Canvas& canvas) override;
  vask_ui::EventResult handle_event(const vask_ui::Event& event) override;
  bool accepts_focus() const override { return true; }

 protected:
  std::vector<vask_ui::Widget*> children() const override;
  vask_ui::AccessNode own_access_node() const override;

 private:
  friend class RemoteRows;
  enum class Editing { None, NewFolder, Rename };
  enum Command { kUp, kNewFolder, kRename, kDelete, kDownload, kRefresh, kCancel, kCommandCount };

  void set_up_buttons();
  void update_buttons();
  /// The buttons on show: Cancel only while an operation runs.
  std::vector<vask_ui::Button*> shown_buttons() const;
  vask_ui::EventResult handle_key(const vask_ui::KeyPress& key);
  vask_ui::EventResult handle_edit_key(const vask_ui::KeyPress& key);
  void commit_edit();
  void cancel_edit();
  /// Opens a folder row, or downloads a file row.
  void activate(std::size_t index);
  void post(command::ExplorerCommand command) { commands_->push(std::move(command)); }
  const remote::RemoteEntry* selected_entry() const;
  std::string subtitle() const;

  command::CommandQueueHandle commands_;
  RemoteView view_;
  std::optional<std::size_t> selected_;
  std::array<vask_ui::Button, kCommandCount> buttons_;
  vask_ui::TextInput name_input_;
  vask_ui::Button name_confirm_;
  Editing editing_ = Editing::None;
  std::string editing_path_;
  /// The entry's name as the rename field first showed it (control and direction characters
  /// written out), so that confirming it unchanged renames nothing.
  std::string editing_shown_;
  std::unique_ptr<RemoteRows> rows_;
  vask_ui::Scrollable scroll_;
  vask_ui::Rect rect_;
};

}  // namespace files::views
