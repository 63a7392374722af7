#pragma once

#include <QDBusVirtualObject>
#include <expected>
#include <functional>
#include <string>
#include <thread>

#include "vask_ui/host_requests.h"

namespace vask_ui::qt {

/// The desktop's file-manager interface, org.freedesktop.FileManager1 at
/// /org/freedesktop/FileManager1 on the session bus: other applications' "Show in folder" calls
/// reach the window through it. The bus name is asked for without queueing, so a file manager
/// that already serves it keeps it; the object answers calls sent to this process either way.
class FileManagerService final : public QDBusVirtualObject {
 public:
  /// Runs one request on the UI thread; an error text goes back to the caller.
  using Deliver = std::function<std::expected<void, std::string>(const host::ShowRequest&)>;

  /// Connects to the session bus on a worker thread, so a slow or absent bus never holds up the
  /// window; the interface is offered once the connection stands. Without a bus nothing is
  /// offered and the window runs as before.
  explicit FileManagerService(Deliver deliver);
  ~FileManagerService() override;
  FileManagerService(const FileManagerService&) = delete;
  FileManagerService& operator=(const FileManagerService&) = delete;

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  /// On the UI thread, once the worker has (or has not) connected.
  void offer(bool connected);

  Deliver deliver_;
  std::thread connector_;
  bool registered_ = false;
};

}  // namespace vask_ui::qt
