#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "vask_ui/canvas.h"
#include "vask_ui/icons.h"
#include "views/file_view/preview_source.h"

namespace files::views {

/// A muted colour per kind of file, for the tiles and list icons drawn where no preview is.
vask_ui::Color category_color(vask_ui::icons::Icon icon);

/// Up to four characters of the extension in ASCII upper case; empty when there is none or it
/// is not plain text.
std::string extension_label(std::string_view file_name);

/// The pictures the file view draws for its files, each painted once at the size and scale it
/// is shown at and then copied pixel for pixel: file-type tiles, which thousands of files
/// share, and previews, whose scaling through a rounded clip would cost more than the rest of
/// a frame if it were done for every tile of every frame.
class ItemImages {
 public:
  /// Starts a frame in which at most `new_previews` previews not painted before are painted,
  /// and after the first only until `paint_until`; previews that the last frame did not draw
  /// may be let go.
  void begin_frame(std::size_t new_previews, std::chrono::steady_clock::time_point paint_until) {
    ++frame_;
    new_previews_left_ = new_previews;
    paint_until_ = paint_until;
    previews_painted_ = 0;
  }

  /// The file-type tile of a file called `name`, with corners of 8 × `zoom`.
  void draw_file_tile(vask_ui::Canvas& canvas, std::string_view name, vask_ui::Rect rect,
                      float zoom);
  /// The preview in `rect` as its fit says (cover-fitted, or whole and centred), with corners
  /// of `radius` (less on a narrow page), and a 1-unit edge of `edge` unless that is
  /// transparent. False, drawing nothing, when it is not painted at this size yet and this
  /// frame has painted as many new previews as it may.
  bool draw_preview(vask_ui::Canvas& canvas, const Preview& preview, vask_ui::Rect rect,
                    float radius, vask_ui::Color edge);
  /// Previews painted anew in this frame.
  std::size_t previews_painted() const { return previews_painted_; }

 private:
  /// The rounded shape of previews shown in `rect` (opaque where they show) and their 1-unit
  /// edge (null when transparent), each painted once per size and colour.
  struct PreviewFrame {
    vask_ui::Image shape;
    vask_ui::Image edge;
  };
  const PreviewFrame& preview_frame(float scale, vask_ui::Rect rect, float radius,
                                    vask_ui::Color edge);

  using TileKey = std::tuple<int, std::string, float, float, float, float>;
  using PreviewKey =
      std::tuple<std::uint64_t, PreviewFit, float, float, float, float, std::uint32_t>;
  using FrameKey = std::tuple<float, float, float, float, std::uint32_t>;
  struct Painted {
    vask_ui::Image image;
    std::uint64_t drawn_in_frame = 0;
  };

  std::map<TileKey, vask_ui::Image> tiles_;
  std::map<PreviewKey, Painted> previews_;
  std::map<FrameKey, PreviewFrame> frames_;
  std::uint64_t frame_ = 0;
  std::size_t new_previews_left_ = 0;
  std::chrono::steady_clock::time_point paint_until_;
  std::size_t previews_painted_ = 0;
};

}  // namespace files::views
