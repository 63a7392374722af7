#pragma once

#include <cstdint>
#include <optional>

#include "model/file_entry.h"
#include "vask_ui/canvas.h"

namespace files::views {

/// How a preview takes the square it is drawn in.
enum class PreviewFit : std::uint8_t {
  /// Photos and video frames fill it, cropped around the centre.
  Cover,
  /// Document pages and book covers are shown whole, scaled to fit inside it: what matters on
  /// a page (its title) is often at its top, which a centred crop would cut off.
  Contain,
};

/// A ready preview.
struct Preview {
  vask_ui::Image image;
  /// Names the picture: the same for the same picture and different for different ones, so
  /// that the view can keep what it painted of it.
  std::uint64_t id = 0;
  PreviewFit fit = PreviewFit::Cover;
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
