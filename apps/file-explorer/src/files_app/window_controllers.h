#pragma once

#include "files_app/controllers/archive_controller.h"
#include "files_app/controllers/availability_controller.h"
#include "files_app/controllers/chrome_controller.h"
#include "files_app/controllers/controller_registry.h"
#include "files_app/controllers/desktop_drop_controller.h"
#include "files_app/controllers/file_ops_controller.h"
#include "files_app/controllers/history_controller.h"
#include "files_app/controllers/menu_controller.h"
#include "files_app/controllers/merge_review_controller.h"
#include "files_app/controllers/navigation_controller.h"
#include "files_app/controllers/nearby_controller.h"
#include "files_app/controllers/remote_controller.h"
#include "files_app/controllers/rename_controller.h"
#include "files_app/controllers/search_controller.h"
#include "files_app/controllers/search_field_controller.h"
#include "files_app/controllers/selection_controller.h"
#include "files_app/controllers/sharing_controller.h"
#include "files_app/controllers/sheet_controller.h"
#include "files_app/controllers/thumbnail_controller.h"
#include "files_app/controllers/type_ahead_controller.h"

namespace files::app {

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
