#pragma once

#include "files_app/archive_controller.h"
#include "files_app/availability_controller.h"
#include "files_app/chrome_controller.h"
#include "files_app/controller_registry.h"
#include "files_app/desktop_drop_controller.h"
#include "files_app/file_ops_controller.h"
#include "files_app/history_controller.h"
#include "files_app/menu_controller.h"
#include "files_app/merge_review_controller.h"
#include "files_app/navigation_controller.h"
#include "files_app/nearby_controller.h"
#include "files_app/remote_controller.h"
#include "files_app/rename_controller.h"
#include "files_app/search_controller.h"
#include "files_app/search_field_controller.h"
#include "files_app/selection_controller.h"
#include "files_app/sharing_controller.h"
#include "files_app/sheet_controller.h"
#include "files_app/thumbnail_controller.h"
#include "files_app/type_ahead_controller.h"

namespace files::app {

/// The menus read the window's facts and stay inside its rectangle, both as they are when a
/// menu opens.
template <>
inline MenuController make_controller<MenuController>(WindowContext& window) {
  return MenuController(
      window.state(), window.commands(), [&window] { return window.menu_facts(); },
      [&window] { return window.window_rect(); });
}

/// Every controller of the window, one per domain, made in this order. Background results are
/// taken in this order too, one per controller and poll. Adding a controller is adding it here;
/// its handlers, `poll` and `wait_idle` are found by their shape.
using WindowControllers =
    ControllerRegistry<NavigationController, SelectionController, RenameController,
                       ArchiveController, AvailabilityController, SheetController, MenuController,
                       ChromeController, DesktopDropController, NearbyController,
                       ThumbnailController, HistoryController, MergeReviewController,
                       SharingController, RemoteController, FileOpsController, SearchController,
                       SearchFieldController, TypeAheadController>;

}  // namespace files::app
