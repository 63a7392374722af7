#include "files_app/desktop_clipboard.h"

#include <chrono>

#include "fileops/item_name.h"
#include "vask_ui/clipboard.h"

namespace files::app {
namespace {

namespace clip = vask_ui::text_selection;

constexpr const char* kUriList = "text/uri-list";
constexpr const char* kCopiedFiles = "x-special/gnome-copied-files";
// How long Paste waits for the application holding the clipboard; an owner that answers at
// all answers in milliseconds.
constexpr std::chrono::milliseconds kAnswerDeadline{3000};

void offer_files(const fileops::FileClipboard& clipboard) {
  std::string plain;
  for (const auto& path : clipboard.paths) {
    if (!plain.empty()) plain += '\n';
    plain += fileops::path_text(path);
  }
  // A clipboard the desktop refuses leaves Copy and Cut working inside the window.
  (void)clip::clipboard_offer(
      {{kUriList, fileops::uri_list_text(clipboard.paths)},
       {kCopiedFiles, fileops::gnome_copied_files_text(clipboard.paths, clipboard.cut)},
       {"text/plain;charset=utf-8", plain}});
}

/// The files a reading names; runs on the worker, which also looks for the missing ones.
ForeignClipboard files_of(const clip::ClipboardReading& reading) {
  using Status = clip::ClipboardReading::Status;
  if (reading.status == Status::NoAnswer) return {.no_answer = true};
  if (reading.status != Status::Read) return {};
  std::optional<fileops::ForeignFiles> files =
      reading.part.mime_type == kCopiedFiles ? fileops::parse_gnome_copied_files(reading.part.bytes)
                                             : fileops::parse_uri_list(reading.part.bytes);
  if (!files || (files->paths.empty() && files->skipped == 0)) return {};
  fileops::drop_missing(*files);
  return {.files = std::move(files)};
}

ForeignRead read_from_elsewhere() {
  if (clip::clipboard_holds_own_offer()) return ForeignClipboard{};
  // The form that says whether the items were cut comes first.
  clip::ClipboardRead read = clip::clipboard_read({kCopiedFiles, kUriList}, kAnswerDeadline);
  if (auto* now = std::get_if<clip::ClipboardReading>(&read)) return files_of(*now);
  return [job = std::get<1>(std::move(read))] { return files_of(job()); };
}

}  // namespace

DesktopClipboard DesktopClipboard::system() {
  return DesktopClipboard{offer_files, read_from_elsewhere};
}

}  // namespace files::app
