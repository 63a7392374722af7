#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vask_ui/widgets/widget_base.h"

namespace vask_ui {

/// Whether an entry draws a check mark: none (not a check entry), ticked or unticked.
enum class CheckState { None, Ticked, Unticked };

/// A pop-up menu of entries, with submenus; the logic behind ContextMenu<Command>, which adds the
/// commands.
///
/// An entry with an empty label and no command is a separator; one with a label but no
/// command is shown inactive; a submenu entry (drawn with a chevron) holds entries of its own
/// and opens them in a panel beside itself instead of being chosen. The menu places itself at
/// `open_at` (flipped and moved to stay inside the bounds) or beside a rectangle
/// (`open_beside`), and closes when an entry is chosen, on a press outside every open panel,
/// or on Escape in the menu itself. While open it takes every event; the keys act on the
/// innermost open panel: Up/Down (wrapping), Home/End, a letter jumps to the next entry
/// starting with it, Enter/Space choose or open a submenu, Right opens one, Left and Escape
/// close it again. The pointer opens a submenu by resting on its entry, highlights entries
/// and chooses one on release (after a press or a move inside the menu, so the release of the
/// click that opened it chooses nothing). It draws in `draw_overlay`.
class ContextMenuBase : public WidgetBase {
 public:
  struct Entry {
    std::string label;
    bool has_command = false;
    CheckState check = CheckState::None;
    /// Opens `children` beside itself instead of being chosen.
    bool submenu = false;
    std::vector<Entry> children;
    /// Where the owner keeps this entry's command (ContextMenu::command).
    std::size_t slot = 0;
    bool is_separator() const { return label.empty() && !has_command && !submenu; }
    bool is_active() const { return submenu ? !children.empty() : has_command; }
  };

  /// Removes every entry and closes the menu.
  void clear();
  /// The entries of the menu itself (submenus' entries are their children).
  std::size_t size() const { return entries_.size(); }
  const Entry& entry(std::size_t index) const { return entries_.at(index); }

  /// Opens with the top-left corner at `anchor`, inside `bounds` (the window).
  void open_at(Point anchor, Rect bounds);
  /// Opens inside the window size seen at the last frame.
  void open_at(Point anchor);
  /// Opens beside `item` (an entry rectangle of another menu): to its right, or to its left
  /// when there is no room.
  void open_beside(Rect item, Rect bounds);
  void close();
  bool is_open() const { return !panels_.empty(); }

  /// How many panels are open: the menu and each open submenu (0 while closed). Level 0 is
  /// the menu itself, level n the submenu opened from level n - 1.
  std::size_t depth() const { return panels_.size(); }
  /// The entries shown at an open level.
  const std::vector<Entry>& entries_at(std::size_t level) const;
  Rect rect() const { return rect(0); }
  Rect rect(std::size_t level) const;
  /// The entry of the menu itself under `position` (separators included), when open.
  std::optional<std::size_t> item_at(Point position) const { return item_at(0, position); }
  std::optional<std::size_t> item_at(std::size_t level, Point position) const;
  Rect item_rect(std::size_t index) const { return item_rect(0, index); }
  Rect item_rect(std::size_t level, std::size_t index) const;
  /// Whether the open panel at `level` is taller than its bounds allow, so that some of its
  /// entries show only by scrolling.
  bool scrolls(std::size_t level = 0) const;
  std::optional<std::size_t> highlighted() const { return highlighted(0); }
  std::optional<std::size_t> highlighted(std::size_t level) const;
  /// Highlights the first active entry of the innermost open panel (menus opened from the
  /// keyboard start there).
  void highlight_first();
  /// The chosen entry's slot, once.
  std::optional<std::size_t> take_chosen_index();

  LayoutNode build_layout(Size available) override;
  void apply_layout(const LayoutResult& layout) override;
  void draw(Canvas& canvas) override;
  void draw_overlay(Canvas& canvas) override;
  EventResult handle_event(const Event& event) override;
  AccessNode accessibility() const override;
  bool perform_semantic_action(const SemanticAction& action) override;
  bool accepts_focus() const override { return is_open(); }

 protected:
  ContextMenuBase() = default;
  /// Adds an entry to the submenu being filled (the menu itself outside one).
  void push_entry(std::string label, bool has_command, CheckState check, std::size_t slot);
  /// Adds a submenu entry; the entries pushed until `end_submenu_entry` go into it.
  void begin_submenu_entry(std::string label, std::size_t slot);
  void end_submenu_entry();
  virtual void clear_commands() {}

 private:
  /// One open panel: the menu itself or a submenu.
  struct Panel {
    /// The entry of the level above that opened it (unused at level 0).
    std::size_t parent = 0;
    Rect rect;
    float scroll = 0;
    std::optional<std::size_t> highlighted;
    /// It opened to the left of its entry; its own submenus go on that way while there is room.
    bool leftward = false;
  };

  std::vector<Entry>& filling();
  Size measure(const std::vector<Entry>& entries, Rect bounds) const;
  void place(Rect rect, Rect bounds);
  /// Where a panel of `size` opens beside `item`: on the side `leftward` prefers when it has
  /// room, else on the other. Sets `leftward` to the side taken.
  Rect beside(Rect item, Size size, bool& leftward) const;
  /// The innermost open level containing `position`.
  std::optional<std::size_t> level_at(Point position) const;
  void open_submenu(std::size_t level, std::size_t index, bool from_keyboard);
  /// Closes the panels below `level`.
  void close_below(std::size_t level);
  void activate(std::size_t level, std::size_t index, bool from_keyboard);
  void set_highlight(std::size_t level, std::optional<std::size_t> index);
  std::optional<std::size_t> step(std::size_t level, std::optional<std::size_t> from,
                                  int direction) const;
  EventResult handle_key(const KeyPress& key);
  void handle_move(Point position);
  void jump_to_letter(std::size_t level, const std::string& text);
  void scroll_by(std::size_t level, float dy);
  float content_height(std::size_t level) const;
  float item_top(std::size_t level, std::size_t index) const;
  void draw_panel(Canvas& canvas, std::size_t level) const;
  AccessNode panel_node(std::size_t level) const;
  std::string item_action(std::size_t level, std::size_t index) const;

  std::vector<Entry> entries_;
  /// The path of submenu entries being filled by `push_entry`.
  std::vector<std::size_t> filling_;
  std::vector<Panel> panels_;
  Rect bounds_;
  std::optional<std::size_t> chosen_;
  Point opened_at_;
  bool armed_ = false;
};

/// A menu whose entries carry commands of the owner's type (an enum, a tagged union, an id):
/// the menu only says which one was chosen.
template <class Command>
class ContextMenu final : public ContextMenuBase {
 public:
  /// An entry; without a command it is inactive, and with an empty label too a separator.
  void push(std::string label, std::optional<Command> command,
            CheckState check = CheckState::None) {
    bool has = command.has_value();
    commands_.push_back(std::move(command));
    push_entry(std::move(label), has, check, commands_.size() - 1);
  }
  void push_separator() { push({}, std::nullopt); }
  /// A submenu entry: the entries pushed until `end_submenu` are its own.
  void begin_submenu(std::string label) {
    commands_.push_back(std::nullopt);
    begin_submenu_entry(std::move(label), commands_.size() - 1);
  }
  void end_submenu() { end_submenu_entry(); }
  /// The command of the entry whose `slot` this is.
  const std::optional<Command>& command(std::size_t slot) const { return commands_.at(slot); }
  /// The chosen entry's command, once.
  std::optional<Command> take_chosen() {
    auto slot = take_chosen_index();
    if (!slot || *slot >= commands_.size()) return std::nullopt;
    return commands_[*slot];
  }

 private:
  void clear_commands() override { commands_.clear(); }
  std::vector<std::optional<Command>> commands_;
};

}  // namespace vask_ui
