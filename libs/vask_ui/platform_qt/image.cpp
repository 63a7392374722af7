/*
 * Wraps a QImage held in a private Impl and provides the ways to make one: load a file, decode
 * bytes, paint through a Canvas, copy tightly packed RGBA, or borrow premultiplied pixels that
 * another owner keeps alive. Most of these convert to premultiplied ARGB32, the format
 * masked_cover requires of its mask and overlay. masked_cover crops the picture's middle to the
 * target's proportions, scales it, weights it by the mask's alpha and lays the overlay over it.
 * encode_image turns an Image into PNG or JPEG bytes, and paint_image_cover draws the same centred
 * crop through a Canvas.
 */
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "image_impl.h"
#include "qt_canvas.h"
#include "qt_support.h"
#include "vask_ui/canvas.h"
#include "vask_ui/image_encode.h"
#include "vask_ui/image_store.h"

namespace vask_ui {

Image::Image() : impl_(std::make_unique<Impl>()) {}
Image::~Image() = default;
// Copying gives this Image its own Impl, built from a copy of the other's.
Image::Image(const Image& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
Image& Image::operator=(const Image& other) {
  if (this != &other) impl_ = std::make_unique<Impl>(*other.impl_);
  return *this;
}
Image::Image(Image&&) noexcept = default;
Image& Image::operator=(Image&&) noexcept = default;

std::optional<Image> Image::load(const std::filesystem::path& path) {
  qt::ensure_application();
  QImage image(QString::fromLocal8Bit(path.c_str()));
  if (image.isNull()) return std::nullopt;
  Image out;
  out.impl_->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return out;
}

Image Image::render(Size size, float scale, const std::function<void(Canvas&)>& paint) {
  qt::ensure_application();
  Image out;
  // Logical size times scale, rounded up: 10.2 wide at scale 1.5 gives 15.3, so 16 pixels.
  const int width = static_cast<int>(std::ceil(size.width * scale));
  const int height = static_cast<int>(std::ceil(size.height * scale));
  // A size or scale that yields no pixels returns a null Image.
  if (width <= 0 || height <= 0 || scale <= 0) return out;
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  // With this ratio Qt treats the image as the logical size, matching the scale handed to
  // QtCanvas.
  image.setDevicePixelRatio(scale);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    qt::QtCanvas canvas(painter, scale);
    paint(canvas);
  }
  out.impl_->image = std::move(image);
  return out;
}

std::optional<Image> Image::decode(std::span<const std::uint8_t> bytes) {
  qt::ensure_application();
  QImage image;
  if (!image.loadFromData(bytes.data(), static_cast<int>(bytes.size()))) return std::nullopt;
  Image out;
  out.impl_->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return out;
}

Image Image::from_rgba(int width, int height, std::span<const std::uint8_t> rgba) {
  Image out;
  if (width <= 0 || height <= 0 ||
      rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    return out;
  }
  QImage image(width, height, QImage::Format_RGBA8888);
  for (int y = 0; y < height; ++y) {
    // Input rows are packed at width * 4 bytes; each one is copied into the image's own scan line.
    std::memcpy(image.scanLine(y), rgba.data() + static_cast<std::size_t>(y) * width * 4,
                static_cast<std::size_t>(width) * 4);
  }
  out.impl_->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return out;
}

Image Image::wrap_premultiplied_rgba(int width, int height, std::span<const std::uint8_t> rgba,
                                     std::shared_ptr<const void> owner) {
  Image out;
  if (width <= 0 || height <= 0 ||
      rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    return out;
  }
  // Qt calls the clean-up when the last copy of the image goes, and only then lets go of the
  // pixels' owner.
  auto* keeper = new std::shared_ptr<const void>(std::move(owner));
  // The QImage reads the caller's pixels in place with a stride of width * 4, so they must stay
  // unchanged while any copy of the image lives.
  out.impl_->image = QImage(
      rgba.data(), width, height, static_cast<qsizetype>(width) * 4,
      QImage::Format_RGBA8888_Premultiplied,
      [](void* info) { delete static_cast<std::shared_ptr<const void>*>(info); }, keeper);
  return out;
}

Image Image::masked_cover(const Image& image, Rect inner, float scale, const Image& mask,
                          const Image* overlay) {
  Image out;
  if (image.is_null() || mask.is_null() || inner.is_empty() || scale <= 0) return out;
  const QImage& shape = mask.impl()->image;
  // The mask's alpha is read straight from each QRgb, which only holds for premultiplied ARGB32.
  if (shape.format() != QImage::Format_ARGB32_Premultiplied) return out;
  const QImage* over =
      overlay != nullptr && !overlay->is_null() ? &overlay->impl()->image : nullptr;
  // The overlay is walked pixel by pixel over the whole result, so it must match the mask's size
  // and format.
  if (over != nullptr &&
      (over->size() != shape.size() || over->format() != QImage::Format_ARGB32_Premultiplied)) {
    return out;
  }
  // The device pixels `inner` touches; the mask gives the part-covered ones at its edges.
  const int x0 = std::max(0, static_cast<int>(std::floor(inner.x0 * scale)));
  const int y0 = std::max(0, static_cast<int>(std::floor(inner.y0 * scale)));
  const int x1 = std::min(shape.width(), static_cast<int>(std::ceil(inner.x1 * scale)));
  const int y1 = std::min(shape.height(), static_cast<int>(std::ceil(inner.y1 * scale)));
  // For example inner x from 10.3 to 50.6 at scale 2 covers pixels 20 up to 102, 82 wide.
  const int width = x1 - x0, height = y1 - y0;
  if (width <= 0 || height <= 0) return out;
  // The middle of the picture with the target's proportions.
  const QImage& picture = image.impl()->image;
  // The larger ratio makes the picture cover the target: a 400x400 picture for 200x100 gives fit
  // 0.5, a 400x200 crop starting at y 100.
  const double fit = std::max(static_cast<double>(width) / picture.width(),
                              static_cast<double>(height) / picture.height());
  const int crop_width = std::clamp(static_cast<int>(std::lround(width / fit)), 1, picture.width());
  const int crop_height =
      std::clamp(static_cast<int>(std::lround(height / fit)), 1, picture.height());
  const QRect crop((picture.width() - crop_width) / 2, (picture.height() - crop_height) / 2,
                   crop_width, crop_height);
  const QImage scaled = picture.copy(crop)
                            .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // A scaled image of any other size would not line up with the loops below, so none is produced.
  if (scaled.width() != width || scaled.height() != height) return out;

  // The result takes the mask's full size; pixels outside the inner box stay transparent.
  QImage result(shape.size(), QImage::Format_ARGB32_Premultiplied);
  result.setDevicePixelRatio(shape.devicePixelRatio());
  result.fill(Qt::transparent);
  for (int y = 0; y < height; ++y) {
    const auto* from = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
    const auto* cover = reinterpret_cast<const QRgb*>(shape.constScanLine(y0 + y)) + x0;
    auto* to = reinterpret_cast<QRgb*>(result.scanLine(y0 + y)) + x0;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t a = qAlpha(cover[x]);
      // Pixels the mask covers fully are copied; the rest go through qt::byte_mul with the mask's
      // alpha.
      to[x] = a == 255 ? from[x] : qt::byte_mul(from[x], a);
    }
  }
  if (over != nullptr) {
    for (int y = 0; y < result.height(); ++y) {
      const auto* top = reinterpret_cast<const QRgb*>(over->constScanLine(y));
      auto* to = reinterpret_cast<QRgb*>(result.scanLine(y));
      for (int x = 0; x < result.width(); ++x) {
        // Premultiplied source-over: the overlay plus what remains of the picture after the
        // overlay's alpha; fully transparent overlay pixels are skipped.
        if (top[x] != 0) to[x] = top[x] + qt::byte_mul(to[x], 255 - qAlpha(top[x]));
      }
    }
  }
  out.impl_->image = std::move(result);
  return out;
}

int Image::width() const {
  return impl_->image.width();
}
int Image::height() const {
  return impl_->image.height();
}
bool Image::is_null() const {
  return impl_->image.isNull();
}

std::expected<std::vector<std::uint8_t>, std::string> encode_image(const Image& image,
                                                                   ImageFormat format,
                                                                   int quality) {
  if (image.is_null()) return std::unexpected(std::string("cannot encode an empty image"));
  qt::ensure_application();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Any format other than Png is written as JPEG.
  const char* name = format == ImageFormat::Png ? "PNG" : "JPEG";
  // JPEG has no alpha channel; flatten onto white so transparent pixels do not turn black.
  QImage source = image.impl()->image;
  if (format == ImageFormat::Jpeg && source.hasAlphaChannel()) {
    QImage flat(source.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    // The painter is ended before the flattened image replaces the source.
    QPainter painter(&flat);
    painter.drawImage(0, 0, source);
    painter.end();
    source = flat;
  }
  // Quality applies only to JPEG; -1 leaves PNG at Qt's default.
  if (!source.save(&buffer, name, format == ImageFormat::Jpeg ? quality : -1)) {
    return std::unexpected(std::string("the platform cannot write ") + name + " images");
  }
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

namespace image_store {

void paint_image_cover(Canvas& canvas, const Image& image, Rect target, float radius) {
  if (image.is_null() || target.is_empty()) return;
  float iw = static_cast<float>(image.width());
  float ih = static_cast<float>(image.height());
  // The larger ratio makes the image cover the target: 600x600 into 300x100 gives scale 0.5, a
  // 600x200 source rectangle starting at y 200.
  float scale = std::max(target.width() / iw, target.height() / ih);
  float sw = target.width() / scale;
  float sh = target.height() / scale;
  Rect source = Rect::from_xywh((iw - sw) / 2, (ih - sh) / 2, sw, sh);
  // The rounded clip is pushed only around this draw and popped straight after, so later drawing
  // is not clipped.
  if (radius > 0) {
    canvas.push_clip_rounded(target, radius);
    canvas.draw_image(image, source, target);
    canvas.pop_clip();
    return;
  }
  canvas.draw_image(image, source, target);
}

}  // namespace image_store
}  // namespace vask_ui
