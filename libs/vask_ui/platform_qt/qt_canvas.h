#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <vector>

#include "vask_ui/canvas.h"

namespace vask_ui::qt {

/// A cheap soft shadow of `base`: concentric rounded rectangles whose alpha fades outwards.
/// QtCanvas keeps what this paints and copies it.
void paint_shadow(QPainter& painter, Rect base, float radius, Color c, float blur);

/// Our Canvas over a QPainter whose device is already scaled to logical units.
///
/// Rectangles that cover whole device pixels are written straight into a 32-bit image device
/// with the raster engine's own arithmetic, so they come out pixel for pixel as Qt would draw
/// them. The point is speed: Qt 6.4's raster engine hands every fill of more than about a
/// hundred spans (a full-height sidebar, a one-pixel separator down the window) to its thread
/// pool and waits for it, which on two cores costs more than the fill.
class QtCanvas final : public Canvas {
 public:
  QtCanvas(QPainter& painter, float scale_factor);

  float scale_factor() const override { return scale_factor_; }
  void fill_rect(Rect r, Color c) override;
  void fill_rounded_rect(Rect r, float radius, Color c) override;
  void stroke_rounded_rect(Rect r, float radius, Color c, float width) override;
  void fill_path(const Path& path, Color c) override;
  void stroke_path(const Path& path, Color c, float width, LineCap cap) override;
  void draw_shadow(Rect r, float radius, Color c, float blur, Point offset) override;
  void draw_image(const Image& image, Rect source, Rect target, float opacity) override;
  void draw_text(std::string_view text, const TextStyle& style, Point origin, Color c) override;
  void push_clip(Rect r) override;
  void push_clip_rounded(Rect r, float radius) override;
  void pop_clip() override;
  void push_translate(float dx, float dy) override;
  void pop_translate() override;
  Rect clip_bounds() const override;

  QPainter& painter() { return painter_; }

 private:
  /// The painter's clip in device pixels, as far as direct fills are concerned.
  struct DeviceClip {
    bool set = false;    ///< a clip applies
    bool simple = true;  ///< it is exactly `rect`; false for shapes and part-pixel edges
    QRect rect;
  };
  void save();
  void restore();
  /// The painter's transform to device pixels when rectangles may be written directly into
  /// the image (a 32-bit image, plain blending, a clip of whole pixels), else null.
  const QTransform* direct_transform() const;
  /// Fills or blends `area` (device pixels) into the image; only after direct_transform().
  void fill_device(QRect area, Color c);

  QPainter& painter_;
  float scale_factor_;
  /// The image the painter draws on when its pixels may be written directly, else null.
  QImage* pixels_ = nullptr;
  std::vector<DeviceClip> clips_;  ///< one per painter state (pushes + 1); the last is current
};

}  // namespace vask_ui::qt
