#include "file_manager_service.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QThread>
#include <cassert>
#include <optional>

#include "qt_support.h"
#include "sys/log.h"

namespace vask_ui::qt {
namespace {

const QString kConnectionName = QStringLiteral("vask_ui.file_manager");
const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString kInterface = QStringLiteral("org.freedesktop.FileManager1");
// Each call carries the URIs and the caller's startup-notification id, which the window does
// not use: raising it is left to the window system's focus rules.
const QString kSignature = QStringLiteral("ass");
// DBUS_NAME_FLAG_DO_NOT_QUEUE: when another file manager holds the name, keep out of its way
// rather than wait in line for it.
constexpr uint kDoNotQueue = 4;
constexpr uint kPrimaryOwner = 1;

std::optional<host::ShowKind> kind_of(const QString& member) {
  if (member == QLatin1String("ShowFolders")) return host::ShowKind::Folders;
  if (member == QLatin1String("ShowItems")) return host::ShowKind::Items;
  if (member == QLatin1String("ShowItemProperties")) return host::ShowKind::ItemProperties;
  return std::nullopt;
}

auto logger() {
  return sys::log::get("vask_ui::file_manager");
}

}  // namespace

FileManagerService::FileManagerService(Deliver deliver) : deliver_(std::move(deliver)) {
  connector_ = std::thread([this] {
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnectionName);
    const bool connected = bus.isConnected();
    // Queued to this object's thread; dropped if the object is gone by then (the destructor
    // joins this thread first, so `this` is alive while it is posted).
    QMetaObject::invokeMethod(
        this, [this, connected] { offer(connected); }, Qt::QueuedConnection);
  });
}

FileManagerService::~FileManagerService() {
  if (connector_.joinable()) connector_.join();
  if (registered_) {
    QDBusConnection(kConnectionName).unregisterObject(kPath);
  }
  QDBusConnection::disconnectFromBus(kConnectionName);
}

void FileManagerService::offer(bool connected) {
  if (!connected) {
    logger()->info("no session bus: other applications cannot ask this window to show items");
    return;
  }
  QDBusConnection bus(kConnectionName);
  registered_ = bus.registerVirtualObject(kPath, this);
  if (!registered_) {
    logger()->warn("could not offer {} on the session bus", kPath.toStdString());
    return;
  }
  QDBusMessage request = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
  request << kService << kDoNotQueue;
  // Asked without waiting: the answer only decides what is logged.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(request), this);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this,
                   [](QDBusPendingCallWatcher* call) {
                     QDBusPendingReply<uint> reply = *call;
                     if (reply.isError()) {
                       logger()->warn("asking for {}: {}", kService.toStdString(),
                                      reply.error().message().toStdString());
                     } else if (reply.value() == kPrimaryOwner) {
                       logger()->info("serving {} on the session bus", kService.toStdString());
                     } else {
                       logger()->info("{} is served by another program", kService.toStdString());
                     }
                     call->deleteLater();
                   });
}

QString FileManagerService::introspect(const QString&) const {
  QString methods;
  for (const char* member : {"ShowFolders", "ShowItems", "ShowItemProperties"}) {
    methods += QStringLiteral(
                   "  <method name=\"%1\">\n"
                   "   <arg type=\"as\" name=\"URIs\" direction=\"in\"/>\n"
                   "   <arg type=\"s\" name=\"StartupId\" direction=\"in\"/>\n"
                   "  </method>\n")
                   .arg(QLatin1String(member));
  }
  return QStringLiteral(" <interface name=\"%1\">\n%2 </interface>\n").arg(kInterface, methods);
}

bool FileManagerService::handleMessage(const QDBusMessage& message,
                                       const QDBusConnection& connection) {
  // Qt hands calls for an object to the thread it lives in: here, the UI thread.
  assert(QThread::currentThread() == thread() && "bus calls reach the window on its own thread");
  if (message.type() != QDBusMessage::MethodCallMessage) return false;
  if (!message.interface().isEmpty() && message.interface() != kInterface) return false;
  std::optional<host::ShowKind> kind = kind_of(message.member());
  if (!kind) return false;
  if (message.signature() != kSignature) {
    connection.send(message.createErrorReply(
        QDBusError::InvalidArgs, QStringLiteral("expected an array of URIs and a startup id")));
    return true;
  }
  host::ShowRequest request{*kind, {}};
  for (const QString& uri : message.arguments().at(0).toStringList())
    request.uris.push_back(uri.toStdString());
  auto done = deliver_(request);
  connection.send(done ? message.createReply()
                       : message.createErrorReply(QDBusError::InvalidArgs, to_qt(done.error())));
  return true;
}

}  // namespace vask_ui::qt
