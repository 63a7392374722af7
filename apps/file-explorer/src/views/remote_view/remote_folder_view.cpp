/*
 * Drives the remote folder screen. update() takes each new RemoteView snapshot, carries the
 * selection over by path and re-enables the buttons. RemoteRows, a friend that reads view_ and
 * selected_, draws the entries inside scroll_. Nothing here changes the listing: buttons, keys and
 * double clicks each become an ExplorerCommand pushed through post(). The name field lives only
 * between begin_new_folder()/begin_rename() and commit_edit()/cancel_edit(), and both children()
 * and apply_layout() consult editing(), so the field appears and disappears with it. Key presses
 * go first to this view's own handlers and otherwise fall through to the children via route().
 */
#include "views/remote_view/remote_folder_view.h"

#include "i18n/i18n.h"
#include "sys/utf8.h"
#include "vask_ui/text.h"
#include "views/remote_view/remote_rows.h"

namespace files::views {

using vask_ui::EventResult;
using vask_ui::Rect;

namespace {

// The header band leaves room for the title drawn at y0+14 and the subtitle at y0+40 in draw().
// kNameWidth caps the name field's width.
constexpr float kPadding = 20;
constexpr float kHeaderHeight = 64;
constexpr float kBarHeight = 32;
constexpr float kGap = 8;
constexpr float kNameWidth = 320;

struct ButtonSpec {
  const char* label_id;
  const char* control_id;
};
// Indexed by the Command enum in the header, so this order must match kUp through kCancel.
// set_up_buttons reads entry i for buttons_[i], and kCommandCount equals these seven rows.
constexpr ButtonSpec kButtons[] = {
    {"files-up", "files.remote.up"},
    {"files-menu-new-folder", "files.remote.new_folder"},
    {"files-menu-rename", "files.remote.rename"},
    {"files-remote-delete", "files.remote.delete"},
    {"files-remote-download", "files.remote.download"},
    {"files-remote-refresh", "files.remote.refresh"},
    {"files-remote-cancel", "files.remote.cancel"},
};

}  // namespace

// The header declares rows_ before scroll_, so *rows_ already exists when scroll_ is given a slot
// on it. The closing update_buttons() disables every command that needs a selection, a listing or
// a running operation, since view_ starts in Loading at the root with no entries.
RemoteFolderView::RemoteFolderView(command::CommandQueueHandle commands)
    : commands_(std::move(commands)),
      rows_(std::make_unique<RemoteRows>(*this)),
      scroll_("remote_view", vask_ui::WidgetSlot::borrow(*rows_)) {
  set_up_buttons();
  name_input_.set_control_id("files.remote.name_input");
  name_confirm_.set_control_id("files.remote.name_confirm");
  name_confirm_.set_style(vask_ui::ButtonStyle::Accent);
  // Clicking the confirm button commits exactly as Enter does in handle_edit_key.
  name_confirm_.set_on_activate([this] { commit_edit(); });
  update_buttons();
}

RemoteFolderView::~RemoteFolderView() = default;

void RemoteFolderView::set_up_buttons() {
  for (int i = 0; i < kCommandCount; ++i) {
    buttons_[i].set_label(i18n::t(kButtons[i].label_id));
    buttons_[i].set_control_id(kButtons[i].control_id);
    buttons_[i].set_style(vask_ui::ButtonStyle::Standard);
  }
  // Up asks to browse the parent of the shown folder in the same account. update_buttons enables
  // it only away from the root "".
  buttons_[kUp].set_on_activate([this] {
    post(command::BrowseRemote{view_.account_id, remote::parent_path(view_.folder)});
  });
  buttons_[kNewFolder].set_on_activate([this] { begin_new_folder(); });
  buttons_[kRename].set_on_activate([this] { begin_rename(); });
  // Delete posts ConfirmRemoteDelete, which asks first rather than deleting. With no selection
  // nothing is posted.
  buttons_[kDelete].set_on_activate([this] {
    if (const auto* entry = selected_entry()) post(command::ConfirmRemoteDelete{entry->path});
  });
  buttons_[kDownload].set_on_activate([this] {
    if (const auto* entry = selected_entry()) post(command::DownloadRemoteEntry{entry->path});
  });
  // Refresh browses the same account and folder again.
  buttons_[kRefresh].set_on_activate([this] {
    post(command::BrowseRemote{view_.account_id, view_.folder});
  });
  buttons_[kCancel].set_on_activate([this] { post(command::CancelRemoteOperation{}); });
}

// Cancel is included only while view_.busy, so the bar holds 6 buttons when idle and 7 while an
// operation runs. The method is const so the const children() can call it; the const_cast only
// undoes that.
std::vector<vask_ui::Button*> RemoteFolderView::shown_buttons() const {
  std::vector<vask_ui::Button*> out;
  for (int i = 0; i < kCommandCount; ++i) {
    if (i != kCancel || view_.busy) out.push_back(const_cast<vask_ui::Button*>(&buttons_[i]));
  }
  return out;
}

// Rerun after every change to view_ or selected_. Cancel also needs !cancelling, so a stop already
// asked for can't be asked again.
void RemoteFolderView::update_buttons() {
  const remote::RemoteEntry* entry = selected_entry();
  const bool listed = view_.phase == RemoteView::Phase::Listed;
  buttons_[kUp].set_enabled(!view_.folder.empty());
  buttons_[kNewFolder].set_enabled(listed);
  buttons_[kRename].set_enabled(entry != nullptr);
  buttons_[kDelete].set_enabled(entry != nullptr);
  // Folders are not downloaded whole.
  buttons_[kDownload].set_enabled(entry != nullptr && !entry->is_folder);
  buttons_[kCancel].set_enabled(view_.busy && !view_.cancelling);
}

// The selection is kept by path, not index, and only within the same account. For example, with
// "b" selected at index 1, a refresh listing "a0", "a", "b" reselects index 2.
void RemoteFolderView::update(RemoteView view) {
  std::optional<std::string> kept;
  if (const auto* entry = selected_entry(); entry && view.account_id == view_.account_id)
    kept = entry->path;
  // Leaving the account or folder closes any open name field and forgets the list's saved scroll
  // offset, so the new folder opens at the top.
  if (view.account_id != view_.account_id || view.folder != view_.folder) {
    cancel_edit();
    vask_ui::ScrollMemory::shared().reset("remote_view");
  }
  view_ = std::move(view);
  // If the kept path is no longer listed, nothing stays selected. If a path appears twice, the
  // last match wins.
  selected_.reset();
  for (std::size_t i = 0; kept && i < view_.entries.size(); ++i) {
    if (view_.entries[i].path == *kept) selected_ = i;
  }
  // Must run after view_ and selected_ are both replaced, since it reads both.
  update_buttons();
  rows_->changed();
  mark_dirty();
}

// An out-of-range index becomes no selection. Choosing the already-selected row returns early
// without scrolling or redrawing.
void RemoteFolderView::select(std::optional<std::size_t> index) {
  if (index && *index >= view_.entries.size()) index.reset();
  if (index == selected_) return;
  selected_ = index;
  if (selected_) {
    // Converts the row's rect into an offset within the scrolled content, which reveal brings into
    // view. With the rows' top at the content top, row 3 starts at 12 + 3×36 = 120, giving
    // reveal(120, 156).
    const Rect row = rows_->row_rect(*selected_);
    const float top = row.y0 - scroll_.content_rect().y0;
    scroll_.reveal(top, top + row.height());
  }
  update_buttons();
  rows_->changed();
  mark_dirty();
}

// Rechecks the index against entries, so a stale selected_ yields null instead of reading past the
// end.
const remote::RemoteEntry* RemoteFolderView::selected_entry() const {
  if (!selected_ || *selected_ >= view_.entries.size()) return nullptr;
  return &view_.entries[*selected_];
}

// Reached from Enter and from a double click. Folders are browsed into; any other entry is
// downloaded; an out-of-range index does nothing.
void RemoteFolderView::activate(std::size_t index) {
  if (index >= view_.entries.size()) return;
  const remote::RemoteEntry& entry = view_.entries[index];
  if (entry.is_folder) {
    post(command::BrowseRemote{view_.account_id, entry.path});
  } else {
    post(command::DownloadRemoteEntry{entry.path});
  }
}

// Refused unless the folder is listed, matching the button's enabled state. The default name is
// preselected, so typing replaces it.
void RemoteFolderView::begin_new_folder() {
  if (view_.phase != RemoteView::Phase::Listed) return;
  editing_ = Editing::NewFolder;
  name_input_.set_text(i18n::t("files-new-folder-default-name"));
  name_input_.set_accessible_name("Folder name");
  name_confirm_.set_label(i18n::t("files-remote-create"));
  name_input_.select_all();
  focus_child(&name_input_);
  mark_dirty();
}

// The path is stored now, so confirming renames this entry even if the selection changes before
// then.
void RemoteFolderView::begin_rename() {
  const remote::RemoteEntry* entry = selected_entry();
  if (entry == nullptr) return;
  editing_ = Editing::Rename;
  editing_path_ = entry->path;
  editing_shown_ = sys::visible_text(entry->name);
  name_input_.set_text(editing_shown_);
  name_input_.set_accessible_name("New name");
  name_confirm_.set_label(i18n::t("files-menu-rename"));
  name_input_.select_all();
  focus_child(&name_input_);
  mark_dirty();
}

// Posts at most one command, then always closes the field. A rename left exactly as first shown
// posts nothing.
void RemoteFolderView::commit_edit() {
  const std::string name = name_input_.text();
  if (editing_ == Editing::NewFolder) post(command::CreateRemoteFolder{name});
  // The field shows a name with control characters written out; confirming it as shown would
  // rename the file to that written-out text.
  if (editing_ == Editing::Rename && name != editing_shown_) {
    post(command::RenameRemoteEntry{editing_path_, name});
  }
  cancel_edit();
}

// With nothing open it returns before touching focus, so update() can call it on every folder
// change.
void RemoteFolderView::cancel_edit() {
  if (editing_ == Editing::None) return;
  editing_ = Editing::None;
  editing_path_.clear();
  editing_shown_.clear();
  focus_child(nullptr);
  mark_dirty();
}

// For example, account "Work", folder "docs/a" and an upload running give "Work · /docs/a ·
// Uploading 2 of 5 · 40%". The root shows as "Work · /".
std::string RemoteFolderView::subtitle() const {
  std::string text = view_.account_label + " · /" + sys::visible_text(view_.folder);
  if (!view_.progress.empty()) text += " · " + view_.progress;
  return text;
}

// Takes whatever room the parent gives; apply_layout places the children by hand.
vask_ui::LayoutNode RemoteFolderView::build_layout(vask_ui::Size) {
  return vask_ui::LayoutNode{.id = 0, .style = {.grow = 1, .shrink = 1}};
}

void RemoteFolderView::apply_layout(const vask_ui::LayoutResult& layout) {
  rect_ = layout.rect(0);
  clear_child_rects();
  auto place = [&](vask_ui::Widget& child, Rect rect) {
    vask_ui::layout_child(child, rect);
    set_child_rect(&child, rect);
  };
  // Buttons run left to right from the padding, each as wide as it measures at bar height, with 8
  // between them. For example, widths 60 and 90 put the second button at x0+88.
  const vask_ui::Size room{rect_.width(), kBarHeight};
  float x = rect_.x0 + kPadding;
  float y = rect_.y0 + kHeaderHeight;
  for (vask_ui::Button* button : shown_buttons()) {
    const float width = vask_ui::measure_layout(button->build_layout(room)).width;
    place(*button, Rect::from_xywh(x, y, width, kBarHeight));
    x += width + kGap;
  }
  y += kBarHeight + kGap;
  if (editing()) {
    // The field is at most 320 wide and leaves 120 for the confirm button inside the padding. A
    // 400-wide view gives min(320, 400−40−120) = 240.
    const float input_width = std::min(kNameWidth, rect_.width() - 2 * kPadding - 120);
    place(name_input_, Rect::from_xywh(rect_.x0 + kPadding, y, input_width, kBarHeight));
    const float width = vask_ui::measure_layout(name_confirm_.build_layout(room)).width;
    place(name_confirm_,
          Rect::from_xywh(rect_.x0 + kPadding + input_width + kGap, y, width, kBarHeight));
    y += kBarHeight + kGap;
  }
  // The scroll view takes the rest, from 4 below the last bar down to the bottom edge.
  place(scroll_, Rect{rect_.x0, y + 4, rect_.x1, rect_.y1});
}

void RemoteFolderView::draw(vask_ui::Canvas& canvas) {
  const vask_ui::Theme& t = theme();
  const vask_ui::TextStyle title{t.font_size_title, vask_ui::FontWeight::Semibold};
  const vask_ui::TextStyle body{t.font_size};
  const float width = rect_.width() - 2 * kPadding;
  canvas.draw_text("Remote files", title, {rect_.x0 + kPadding, rect_.y0 + 14}, t.text);
  canvas.draw_text(vask_ui::elide_end(subtitle(), body, width), body,
                   {rect_.x0 + kPadding, rect_.y0 + 40}, t.text_secondary);
  // Container draws the children at the rects apply_layout gave them, over the header text drawn
  // above.
  Container::draw(canvas);
  mark_drawn();
}

// Lists the same widgets apply_layout placed, in the same order. The name field and confirm button
// appear only while editing.
std::vector<vask_ui::Widget*> RemoteFolderView::children() const {
  std::vector<vask_ui::Widget*> out;
  for (vask_ui::Button* button : shown_buttons())
    out.push_back(button);
  if (editing()) {
    out.push_back(const_cast<vask_ui::TextInput*>(&name_input_));
    out.push_back(const_cast<vask_ui::Button*>(&name_confirm_));
  }
  out.push_back(const_cast<vask_ui::Scrollable*>(&scroll_));
  return out;
}

vask_ui::AccessNode RemoteFolderView::own_access_node() const {
  return vask_ui::AccessNode{.role = vask_ui::AccessRole::Group,
                             .name = "Remote files",
                             .description = subtitle(),
                             .bounds = rect_};
}

// Edit keys are tried while the name field is open, list keys otherwise. Anything they ignore, and
// every non-key event, is routed to the children.
EventResult RemoteFolderView::handle_event(const vask_ui::Event& event) {
  if (const auto* key = std::get_if<vask_ui::KeyPress>(&event)) {
    EventResult r = editing() ? handle_edit_key(*key) : handle_key(*key);
    if (r == EventResult::Handled) return r;
  }
  return route(event);
}

// Only Enter and Escape are taken here; every other key reaches the text input through route().
EventResult RemoteFolderView::handle_edit_key(const vask_ui::KeyPress& key) {
  if (key.key == vask_ui::Key::Enter) {
    commit_edit();
    return EventResult::Handled;
  }
  if (key.key == vask_ui::Key::Escape) {
    cancel_edit();
    return EventResult::Handled;
  }
  return EventResult::Ignored;
}

EventResult RemoteFolderView::handle_key(const vask_ui::KeyPress& key) {
  using vask_ui::Key;
  // Primary+V uploads what the clipboard holds into this folder, whichever part has the focus
  // (the name field, which pastes text, takes its keys before this).
  if (key.key == Key::Character && key.modifiers.primary && (key.text == "v" || key.text == "V")) {
    post(command::PasteIntoRemote{});
    return EventResult::Handled;
  }
  // Keys meant for a focused button (Enter, Space on it) go there.
  if (focused_child() != nullptr && focused_child() != &scroll_) return EventResult::Ignored;
  const std::size_t count = view_.entries.size();
  switch (key.key) {
    case Key::Down:
      // Down from no selection picks the first row and stops at the last. With 3 entries and row 2
      // selected, the selection stays on row 2.
      if (count > 0) select(selected_ ? std::min(*selected_ + 1, count - 1) : 0);
      return EventResult::Handled;
    case Key::Up:
      // Up from no selection, or from row 0, selects row 0.
      if (count > 0) select(selected_ && *selected_ > 0 ? *selected_ - 1 : 0);
      return EventResult::Handled;
    case Key::Home:
    case Key::End:
      if (count > 0) select(key.key == Key::Home ? 0 : count - 1);
      return EventResult::Handled;
    case Key::Enter:
      // Enter with no selection is still reported handled, so it isn't routed further.
      if (selected_) activate(*selected_);
      return EventResult::Handled;
    case Key::Delete:
      // Delete and Backspace go through the buttons' activate handlers, so they act as the
      // matching clicks do.
      buttons_[kDelete].activate();
      return EventResult::Handled;
    case Key::F2:
      begin_rename();
      return EventResult::Handled;
    case Key::Backspace:
      buttons_[kUp].activate();
      return EventResult::Handled;
    case Key::Character:
      // Primary+V uploads what the clipboard holds into this folder.
      if (!key.modifiers.primary || (key.text != "v" && key.text != "V"))
        return EventResult::Ignored;
      post(command::PasteIntoRemote{});
      return EventResult::Handled;
    default:
      return EventResult::Ignored;
  }
}

}  // namespace files::views
