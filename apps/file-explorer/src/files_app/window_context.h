#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "command/explorer_command.h"
#include "files_app/explorer_state.h"
#include "files_app/facts.h"
#include "files_app/menus.h"
#include "files_app/outcome.h"
#include "files_app/window_config.h"
#include "identity/identity_file.h"
#include "identity/key_names.h"
#include "places_sidebar/places.h"
#include "vask_actions/completion_slot.h"
#include "vask_ui/geometry.h"
#include "vask_ui/search.h"
#include "views/file_view/drop_targets.h"
#include "views/sheet_view/sheet.h"

namespace files::toolbar {
class FileToolbar;
}

/// What a controller sees of the window it works in. Controllers never hold each other or the
/// window's widgets: what they need of another part (a sheet shown, a menu opened, an entry
/// scrolled into sight) they ask of this, and what they want done later they post as a command.
namespace files::app {

class WindowContext {
 public:
  virtual ~WindowContext() = default;

  /// The folder on view, its entries, history, selection and notice.
  virtual ExplorerState& state() = 0;
  /// What the window was built from.
  virtual const WindowConfig& config() const = 0;
  /// The queue that widgets and controllers post commands into; the window runs them in order.
  virtual const command::CommandQueueHandle& commands() const = 0;
  /// Automation requests whose answer waits for background work.
  virtual vask_actions::CompletionSlot& completions() = 0;

  // The modal sheet.
  virtual void show_sheet(Sheet sheet) = 0;
  virtual void close_sheet() = 0;
  virtual const std::optional<Sheet>& sheet() const = 0;
  /// Counts the sheets opened, so a late result can tell whether its sheet was replaced.
  virtual std::uint64_t sheets_opened() const = 0;

  // Menus.
  /// Opens `menu` at `at`, in place of any open menu.
  virtual void show_menu(const Menu& menu, vask_ui::Point at) = 0;
  virtual bool menu_open() const = 0;
  /// What the menus, the catalog and the dispatcher read of the window right now.
  virtual Facts facts() const = 0;

  // The window's geometry and its views.
  /// The window's rectangle, which menus and sheets stay inside.
  virtual vask_ui::Rect window_rect() const = 0;
  /// Where the pointer was last seen.
  virtual std::optional<vask_ui::Point> pointer() const = 0;
  /// Scrolls an entry into sight.
  virtual void scroll_into_view(std::size_t index) = 0;
  /// Hands the file view the entries as they are now.
  virtual void rebuild_view() = 0;
  /// Opens the folder of `path` with that item selected and in sight.
  virtual void reveal(const std::filesystem::path& path) = 0;
  /// Invokes an action address of the window's own catalog, as a client's "invoke" would.
  virtual Outcome invoke_address(std::string_view address) = 0;
  /// The folders a drag may end on, as the file view last laid them out.
  virtual const views::DropTargetsHandle& drop_targets() const = 0;
  /// The places the sidebar shows (favourites, their drag state).
  virtual const places::PlacesStateHandle& places() const = 0;
  /// The toolbar with its path bar.
  virtual toolbar::FileToolbar& toolbar() = 0;
  /// Gives the keyboard to the toolbar's path bar.
  virtual void focus_path_bar() = 0;

  // People and search.
  /// The people of the workspace, reloaded at every re-check.
  virtual const identity::IdentityFile& identities() const = 0;
  /// Names people and devices by their keys.
  identity::KeyNames key_names() const { return identity::KeyNames(&identities().directory()); }
  /// The catalog the search field queries (records, places and accounts).
  virtual std::shared_ptr<const vask_ui::search::SearchCatalog> search_catalog() const = 0;
};

}  // namespace files::app
