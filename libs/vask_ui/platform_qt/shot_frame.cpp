/*
 * Renders a widget tree off screen into a fixed-size premultiplied ARGB image and reads the result
 * back. The constructor fills the image with the theme's window background. Callers lay out with
 * sync_and_layout, draw, and then save with write_png or inspect with pixel and
 * count_pixels_unlike_corner. Layout, drawing and the canvas all use a scale of 1, so one logical
 * unit is one image pixel. Events go straight to the root widget without any layout or drawing
 * around them.
 */
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include "qt_canvas.h"
#include "qt_support.h"
#include "vask_ui/clock.h"
#include "vask_ui/frame.h"
#include "vask_ui/launch.h"

namespace vask_ui {

// Holds the image; only the widget tree draws into it, through a QtCanvas in draw().
struct ShotFrame::Impl {
  QImage image;
};

ShotFrame::ShotFrame(Size size, const Theme& theme)
    : impl_(std::make_unique<Impl>()), size_(size), theme_(theme) {
  // The application must exist before any QImage or QPainter work, so this runs first.
  qt::ensure_application();
  impl_->image = QImage(static_cast<int>(size.width), static_cast<int>(size.height),
                        QImage::Format_ARGB32_Premultiplied);
  impl_->image.setDotsPerMeterX(3780);
  impl_->image.setDotsPerMeterY(3780);
  // Areas no widget paints keep the window background, which is also what the corner pixel usually
  // reads.
  impl_->image.fill(qt::to_qt(theme.window_background));
}

ShotFrame::~ShotFrame() = default;

void ShotFrame::sync_and_layout(Widget& root) {
  FrameContext context{ui_clock::now(), size_, 1.0f, &theme_};
  frame::sync_and_layout(root, context);
  // Runs at most one extra pass, with a fresh time, if the first left the tree wanting a redraw;
  // further requests are not chased.
  if (root.needs_redraw()) {
    context.now = ui_clock::now();
    frame::sync_and_layout(root, context);
  }
}

void ShotFrame::draw(Widget& root) {
  FrameContext context{ui_clock::now(), size_, 1.0f, &theme_};
  // The painter ends with this scope, so the image is complete once draw() returns.
  QPainter painter(&impl_->image);
  qt::QtCanvas canvas(painter, 1.0f);
  frame::draw(root, canvas, context);
}

EventResult ShotFrame::deliver(Widget& root, const Event& event) {
  return root.handle_event(event);
}

std::expected<void, std::string> ShotFrame::write_png(const std::filesystem::path& path) const {
  QImageWriter writer(QString::fromLocal8Bit(path.c_str()), "png");
  // Converting to RGB32 drops the alpha channel from the saved file; on failure the message names
  // the path and the writer's error.
  if (!writer.write(impl_->image.convertToFormat(QImage::Format_RGB32))) {
    return std::unexpected(path.string() + ": " + writer.errorString().toStdString());
  }
  return {};
}

// Compares raw premultiplied values against pixel (0,0); a null image counts as 0.
std::size_t ShotFrame::count_pixels_unlike_corner() const {
  const QImage& image = impl_->image;
  if (image.isNull()) return 0;
  QRgb corner = image.pixel(0, 0);
  std::size_t count = 0;
  for (int y = 0; y < image.height(); ++y) {
    // Reading a scan line as QRgb relies on the image's 32-bit-per-pixel format.
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      count += line[x] != corner ? 1 : 0;
  }
  return count;
}

Color ShotFrame::pixel(int x, int y) const {
  const QImage& image = impl_->image;
  // Coordinates outside the image give transparent black rather than failing.
  if (!image.valid(x, y)) return Color{0, 0, 0, 0};
  // pixelColor returns non-premultiplied channels, so a translucent pixel reads as its own colour
  // plus alpha.
  const QColor colour = image.pixelColor(x, y);
  return Color{static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
               static_cast<std::uint8_t>(colour.blue()), static_cast<std::uint8_t>(colour.alpha())};
}

}  // namespace vask_ui
