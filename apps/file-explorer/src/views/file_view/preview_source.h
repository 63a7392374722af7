#pragma once

#include <cstdint>
#include <optional>

#include "model/file_entry.h"
#include "vask_ui/canvas.h"

namespace files::views {

/// A ready preview.
struct Preview {
  vask_ui::Image image;
  /// Names the picture: the same for the same picture and different for different ones, so
  /// that the view can keep what it painted of it.
  std::uint64_t id = 0;
};

/// Where the file view gets the previews of the files it draws. It is asked for every file
/// entry of every frame, so it answers at once: a preview that is not made yet is nothing now,
/// and the window draws again when it is ready.
class PreviewSource {
 public:
  virtual ~PreviewSource() = default;

  /// The entry's preview when one is ready; nothing means the file's type tile is drawn.
  virtual std::optional<Preview> preview(const model::FileEntry& entry) = 0;
};

}  // namespace files::views
