#include "files_app/desktop_clipboard.h"

#include "fileops/item_name.h"
#include "vask_ui/clipboard.h"

namespace files::app {
namespace {

namespace clip = vask_ui::text_selection;

constexpr const char* kUriList = "text/uri-list";
constexpr const char* kCopiedFiles = "x-special/gnome-copied-files";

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

std::optional<fileops::ForeignFiles> files_from_elsewhere() {
  if (clip::clipboard_holds_own_offer()) return std::nullopt;
  std::optional<fileops::ForeignFiles> files;
  // The form that says whether the items were cut comes first.
  if (auto copied = clip::clipboard_bytes(kCopiedFiles)) {
    files = fileops::parse_gnome_copied_files(*copied);
  }
  if (!files) {
    if (auto list = clip::clipboard_bytes(kUriList)) files = fileops::parse_uri_list(*list);
  }
  if (!files || (files->paths.empty() && files->skipped == 0)) return std::nullopt;
  fileops::drop_missing(*files);
  return files;
}

}  // namespace

DesktopClipboard DesktopClipboard::system() {
  return DesktopClipboard{offer_files, files_from_elsewhere};
}

}  // namespace files::app
