#include "vask_ui/dnd.h"

#include <QGuiApplication>

#include "host_window.h"

namespace vask_ui::dnd {
namespace {

qt::HostWindow* shown_host_window() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    auto* host = dynamic_cast<qt::HostWindow*>(window);
    if (host != nullptr && host->isVisible()) return host;
  }
  return nullptr;
}

}  // namespace

bool start_system_drag(std::vector<MimePart> parts) {
  if (QGuiApplication::instance() == nullptr) return false;
  // Off screen there is no desktop and no other application to drag to.
  const QString platform = QGuiApplication::platformName();
  if (platform == "offscreen" || platform == "minimal") return false;
  qt::HostWindow* host = shown_host_window();
  if (host == nullptr) return false;
  host->start_system_drag(std::move(parts));
  return true;
}

}  // namespace vask_ui::dnd
