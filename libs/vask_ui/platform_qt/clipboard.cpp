#include <unistd.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstdlib>

#include "qt_support.h"
#include "vask_ui/clipboard.h"
#include "x11_selection.h"

namespace vask_ui::text_selection {
namespace {

// Every offer carries this form with the process id, so the process recognises its own offer on
// platforms that do not say who owns the clipboard.
constexpr const char* kOwnerType = "application/x-so.vask.clipboard-owner";

QByteArray owner_mark() {
  return QByteArray::number(static_cast<qlonglong>(::getpid()));
}

bool on_x11() {
  return QGuiApplication::platformName() == "xcb";
}

/// Reads the clipboard through Qt: at once where it lives in this process.
ClipboardReading read_here(const std::vector<std::string>& mime_types) {
  for (const std::string& type : mime_types) {
    if (auto bytes = clipboard_bytes(type)) {
      return {ClipboardReading::Status::Read, {type, std::move(*bytes)}};
    }
  }
  return {};
}

}  // namespace

std::expected<void, std::string> clipboard_copy(std::string_view text) {
  qt::ensure_application();
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return std::unexpected("the clipboard is not available");
  QString value = qt::to_qt(text);
  clipboard->setText(value, QClipboard::Clipboard);
  // X11 users paste with the middle button from the primary selection as well.
  if (clipboard->supportsSelection()) clipboard->setText(value, QClipboard::Selection);
  return {};
}

std::optional<std::string> clipboard_text() {
  qt::ensure_application();
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return std::nullopt;
  QString value = clipboard->text(QClipboard::Clipboard);
  if (value.isNull()) return std::nullopt;
  return value.toStdString();
}

std::expected<void, std::string> clipboard_offer(const std::vector<MimePart>& parts) {
  qt::ensure_application();
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return std::unexpected("the clipboard is not available");
  auto* data = new QMimeData;
  for (const MimePart& part : parts) {
    data->setData(QString::fromStdString(part.mime_type),
                  QByteArray(part.bytes.data(), static_cast<qsizetype>(part.bytes.size())));
  }
  data->setData(kOwnerType, owner_mark());
  // The clipboard takes the data over.
  clipboard->setMimeData(data, QClipboard::Clipboard);
  return {};
}

bool clipboard_holds_own_offer() {
  qt::ensure_application();
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return false;
  // Looking into another application's offer would ask that application and wait for it;
  // the X11 backend knows without asking whether this process holds the clipboard.
  if (on_x11() && !clipboard->ownsClipboard()) return false;
  const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
  return data != nullptr && data->hasFormat(kOwnerType) && data->data(kOwnerType) == owner_mark();
}

std::optional<std::string> clipboard_bytes(std::string_view mime_type) {
  qt::ensure_application();
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return std::nullopt;
  const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
  const QString type = qt::to_qt(mime_type);
  if (data == nullptr || !data->hasFormat(type)) return std::nullopt;
  const QByteArray bytes = data->data(type);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

ClipboardRead clipboard_read(std::vector<std::string> mime_types,
                             std::chrono::milliseconds deadline) {
  qt::ensure_application();
  if (!on_x11()) return read_here(mime_types);
  const char* display = std::getenv("DISPLAY");
  return std::function<ClipboardReading()>([display = std::string(display ? display : ""),
                                            mime_types = std::move(mime_types), deadline] {
    return qt::read_x11_clipboard(display, mime_types, std::chrono::steady_clock::now() + deadline);
  });
}

}  // namespace vask_ui::text_selection
