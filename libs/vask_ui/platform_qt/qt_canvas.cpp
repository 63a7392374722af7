#include "qt_canvas.h"

#include <QPaintEngine>
#include <QPainterPath>
#include <QRgba64>
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cwchar>
#include <optional>
#include <unordered_map>

#include "image_impl.h"
#include "qt_support.h"
#include "vask_ui/text.h"

namespace vask_ui::qt {

namespace {

/// `r` as whole device pixels, when its edges lie on pixel boundaries.
std::optional<QRect> whole_pixels(const QRectF& r) {
  const double edges[] = {r.left(), r.top(), r.right(), r.bottom()};
  int whole[4];
  for (int i = 0; i < 4; ++i) {
    const double rounded = std::round(edges[i]);
    if (std::abs(edges[i] - rounded) > 1.0 / 1024 || std::abs(rounded) > 1 << 24) {
      return std::nullopt;
    }
    whole[i] = static_cast<int>(rounded);
  }
  return QRect(whole[0], whole[1], whole[2] - whole[0], whole[3] - whole[1]);
}

/// `r` in whole device pixels under `transform`, when the transform only scales and moves and
/// the edges land on pixel boundaries.
std::optional<QRect> whole_device_pixels(const QTransform& transform, Rect r) {
  if (transform.type() > QTransform::TxScale) return std::nullopt;
  return whole_pixels(transform.mapRect(to_qt(r)).normalized());
}

/// The image a raster painter draws on, when it holds 32-bit pixels we may write.
QImage* writable_pixels(QPainter& painter) {
  QPaintEngine* engine = painter.paintEngine();
  if (engine == nullptr || engine->type() != QPaintEngine::Raster) return nullptr;
  QPaintDevice* device = engine->paintDevice();
  if (device == nullptr || device->devType() != QInternal::Image) return nullptr;
  auto* image = static_cast<QImage*>(device);
  const QImage::Format format = image->format();
  if (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_RGB32) {
    return nullptr;
  }
  return image;
}

/// A shadow as painted: its size, scale, shape and colour, and where it starts within a
/// device pixel (all in sixteenths of a pixel).
struct ShadowKey {
  std::int32_t x_fraction, y_fraction, width, height, scale_x, scale_y, radius, blur;
  QRgb color;
  bool operator==(const ShadowKey&) const = default;
};

struct ShadowKeyHash {
  std::size_t operator()(const ShadowKey& key) const {
    std::size_t hash = key.color;
    for (std::int32_t part : {key.x_fraction, key.y_fraction, key.width, key.height, key.scale_x,
                              key.scale_y, key.radius, key.blur}) {
      hash = hash * 1000003u ^ static_cast<std::uint32_t>(part);
    }
    return hash;
  }
};

// Rounded rectangles with fewer rows than this between their corners are drawn whole.
constexpr double kShortestSplitRoundedRect = 16;

// Shadows of a window are a handful of sizes; one larger than this (a full-height panel) is
// drawn directly, and the cache starts over rather than grow past its budget.
constexpr qsizetype kLargestCachedShadow = 512 * 512;
constexpr qsizetype kShadowCacheBudget = 4 * 1024 * 1024;  // pixels

class ShadowCache {
 public:
  const QImage* find(const ShadowKey& key) const {
    const auto found = images_.find(key);
    return found == images_.end() ? nullptr : &found->second;
  }
  const QImage& keep(const ShadowKey& key, QImage image) {
    const qsizetype pixels = static_cast<qsizetype>(image.width()) * image.height();
    if (pixels_ + pixels > kShadowCacheBudget) {
      images_.clear();
      pixels_ = 0;
    }
    pixels_ += pixels;
    return images_.insert_or_assign(key, std::move(image)).first->second;
  }

 private:
  std::unordered_map<ShadowKey, QImage, ShadowKeyHash> images_;
  qsizetype pixels_ = 0;
};

/// Painting happens on the thread that owns the window; images made elsewhere get their own.
ShadowCache& shadow_cache() {
  thread_local ShadowCache cache;
  return cache;
}

}  // namespace

void paint_shadow(QPainter& painter, Rect base, float radius, Color c, float blur) {
  constexpr int kSteps = 6;
  painter.setPen(Qt::NoPen);
  for (int i = kSteps; i >= 1; --i) {
    float spread = blur * static_cast<float>(i) / kSteps;
    float alpha = static_cast<float>(c.a) / 255.0f / kSteps * 0.9f;
    QColor color = to_qt(c);
    color.setAlphaF(alpha);
    painter.setBrush(color);
    Rect grown{base.x0 - spread / 2, base.y0 - spread / 3, base.x1 + spread / 2,
               base.y1 + spread / 2};
    painter.drawRoundedRect(to_qt(grown), radius + spread / 2, radius + spread / 2);
  }
}

QtCanvas::QtCanvas(QPainter& painter, float scale_factor)
    : painter_(painter), scale_factor_(scale_factor), pixels_(writable_pixels(painter)) {
  painter_.setRenderHint(QPainter::Antialiasing, true);
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
  // A clip set before we were made is not tracked: everything goes through the painter then.
  DeviceClip clip;
  clip.set = painter_.hasClipping();
  clip.simple = !clip.set;
  clips_.push_back(clip);
}

void QtCanvas::save() {
  painter_.save();
  clips_.push_back(clips_.back());
}

void QtCanvas::restore() {
  assert(clips_.size() > 1 && "a pop without its push");
  painter_.restore();
  clips_.pop_back();
}

const QTransform* QtCanvas::direct_transform() const {
  if (pixels_ == nullptr || !clips_.back().simple || !pixels_->isDetached()) return nullptr;
  if (painter_.compositionMode() != QPainter::CompositionMode_SourceOver ||
      painter_.opacity() != 1.0) {
    return nullptr;
  }
  const QTransform& transform = painter_.deviceTransform();
  return transform.type() <= QTransform::TxScale ? &transform : nullptr;
}

void QtCanvas::fill_device(QRect area, Color c) {
  const DeviceClip& clip = clips_.back();
  area &= pixels_->rect();
  if (clip.set) area &= clip.rect;
  if (area.isEmpty() || c.a == 0) return;
  // The colour as the raster engine makes it: premultiplied at 16 bits, then narrowed.
  const QRgb color = qPremultiply(to_qt(c).rgba64()).toArgb32();
  const std::uint32_t keep = 255 - qAlpha(color);
  const qsizetype stride = pixels_->bytesPerLine();
  uchar* row = pixels_->bits() + area.top() * stride;
  for (int y = area.top(); y <= area.bottom(); ++y, row += stride) {
    QRgb* pixel = reinterpret_cast<QRgb*>(row) + area.left();
    if (keep == 0) {
      // glibc's wmemset stores a 32-bit value with the widest vector stores the processor has.
      static_assert(sizeof(wchar_t) == sizeof(QRgb));
      std::wmemset(reinterpret_cast<wchar_t*>(pixel), static_cast<wchar_t>(color),
                   static_cast<std::size_t>(area.width()));
    } else {
      for (int x = 0; x < area.width(); ++x)
        pixel[x] = color + byte_mul(pixel[x], keep);
    }
  }
}

void QtCanvas::fill_rect(Rect r, Color c) {
  if (const QTransform* transform = direct_transform()) {
    if (auto area = whole_device_pixels(*transform, r)) {
      return fill_device(*area, c);
    }
  }
  painter_.fillRect(to_qt(r), to_qt(c));
}

void QtCanvas::fill_rounded_rect(Rect r, float radius, Color c) {
  if (radius <= 0) return fill_rect(r, c);
  painter_.setPen(Qt::NoPen);
  painter_.setBrush(to_qt(c));
  // A tall one (a scroll bar, a panel) is its two ends and a plain rectangle between them,
  // when its sides lie on pixel boundaries: the rows between the corners are written
  // directly, and the painter draws only the rows the corners touch.
  if (const QTransform* transform = direct_transform(); transform && !r.is_empty()) {
    const QRectF device = transform->mapRect(to_qt(r)).normalized();
    const double corner = std::min<double>(radius, r.height() / 2) * std::abs(transform->m22());
    const double top = std::floor(device.top()), bottom = std::ceil(device.bottom());
    const double middle_top = std::ceil(device.top() + corner);
    const double middle_bottom = std::floor(device.bottom() - corner);
    const std::optional<QRect> middle =
        middle_bottom - middle_top >= kShortestSplitRoundedRect
            ? whole_pixels(
                  QRectF(device.left(), middle_top, device.width(), middle_bottom - middle_top))
            : std::nullopt;
    if (middle) {
      const QTransform to_logical = transform->inverted();
      for (const auto& [from, to] :
           {std::pair{top, middle_top}, std::pair{middle_bottom, bottom}}) {
        painter_.save();
        painter_.setClipRect(
            to_logical.mapRect(QRectF(device.left() - 1, from, device.width() + 2, to - from)),
            Qt::IntersectClip);
        painter_.drawRoundedRect(to_qt(r), radius, radius);
        painter_.restore();
      }
      return fill_device(*middle, c);
    }
  }
  painter_.drawRoundedRect(to_qt(r), radius, radius);
}

void QtCanvas::stroke_rounded_rect(Rect r, float radius, Color c, float width) {
  QPen pen(to_qt(c));
  pen.setWidthF(width);
  painter_.setPen(pen);
  painter_.setBrush(Qt::NoBrush);
  // Stroke inside the rectangle so the edge lines up with fills of the same rectangle.
  QRectF rect = to_qt(r).adjusted(width / 2, width / 2, -width / 2, -width / 2);
  painter_.drawRoundedRect(rect, radius, radius);
}

void QtCanvas::fill_path(const Path& path, Color c) {
  painter_.fillPath(to_qt(path), to_qt(c));
}

void QtCanvas::stroke_path(const Path& path, Color c, float width, LineCap cap) {
  QPen pen(to_qt(c));
  pen.setWidthF(width);
  pen.setJoinStyle(Qt::RoundJoin);
  switch (cap) {
    case LineCap::Butt:
      pen.setCapStyle(Qt::FlatCap);
      break;
    case LineCap::Round:
      pen.setCapStyle(Qt::RoundCap);
      break;
    case LineCap::Square:
      pen.setCapStyle(Qt::SquareCap);
      break;
  }
  painter_.strokePath(to_qt(path), pen);
}

void QtCanvas::draw_shadow(Rect r, float radius, Color c, float blur, Point offset) {
  const Rect base = r.translated(offset.x, offset.y);
  const QTransform& transform = painter_.deviceTransform();
  if (transform.type() > QTransform::TxScale || transform.m11() <= 0 || transform.m22() <= 0 ||
      base.is_empty()) {
    return paint_shadow(painter_, base, radius, c, blur);
  }
  // The shadow is painted once into an image at its place within a device pixel, and then
  // copied wherever whole pixels move it: six translucent rounded rectangles a frame cost
  // more than the copy, and each of them goes to Qt's thread pool when it is tall.
  const QRectF device = transform.mapRect(to_qt(base));
  const double left = std::floor(device.left()), top = std::floor(device.top());
  const auto sixteenths = [](double v) { return static_cast<std::int32_t>(std::lround(v * 16)); };
  const ShadowKey key{sixteenths(device.left() - left),
                      sixteenths(device.top() - top),
                      sixteenths(device.width()),
                      sixteenths(device.height()),
                      sixteenths(transform.m11()),
                      sixteenths(transform.m22()),
                      sixteenths(radius),
                      sixteenths(blur),
                      qRgba(c.r, c.g, c.b, c.a)};
  const double scale = std::max(transform.m11(), transform.m22());
  const int margin = static_cast<int>(std::ceil(scale * blur)) + 2;
  const QImage* image = shadow_cache().find(key);
  if (image == nullptr) {
    const int width = static_cast<int>(std::ceil(device.width() + 1)) + 2 * margin;
    const int height = static_cast<int>(std::ceil(device.height() + 1)) + 2 * margin;
    if (static_cast<qsizetype>(width) * height > kLargestCachedShadow) {
      return paint_shadow(painter_, base, radius, c, blur);
    }
    QImage painted(width, height, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    {
      QPainter painter(&painted);
      painter.setRenderHint(QPainter::Antialiasing, true);
      // The same device pixels as the direct drawing, moved by whole pixels.
      painter.setTransform(QTransform(transform.m11(), 0, 0, transform.m22(),
                                      transform.dx() - left + margin,
                                      transform.dy() - top + margin));
      paint_shadow(painter, base, radius, c, blur);
    }
    image = &shadow_cache().keep(key, std::move(painted));
  }
  painter_.save();
  // In device pixels: what is left after the reset is the device's own pixel ratio.
  painter_.resetTransform();
  painter_.setTransform(painter_.deviceTransform().inverted());
  painter_.drawImage(QPointF(left - margin, top - margin), *image);
  painter_.restore();
}

void QtCanvas::draw_image(const Image& image, Rect source, Rect target, float opacity) {
  if (image.is_null()) return;
  double old = painter_.opacity();
  painter_.setOpacity(old * opacity);
  painter_.drawImage(to_qt(target), image.impl()->image, to_qt(source));
  painter_.setOpacity(old);
}

void QtCanvas::draw_text(std::string_view text, const TextStyle& style, Point origin, Color c) {
  TextRenderer::shared().draw_text(*this, text, style, origin, c);
}

void QtCanvas::push_clip(Rect r) {
  save();
  painter_.setClipRect(to_qt(r), Qt::IntersectClip);
  DeviceClip& clip = clips_.back();
  const std::optional<QRect> pixels = whole_device_pixels(painter_.deviceTransform(), r);
  if (!pixels) {
    clip.simple = false;
  } else {
    clip.rect = clip.set ? clip.rect & *pixels : *pixels;
    clip.set = true;
  }
}

void QtCanvas::push_clip_rounded(Rect r, float radius) {
  save();
  clips_.back().simple = false;
  QPainterPath path;
  path.addRoundedRect(to_qt(r), radius, radius);
  painter_.setClipPath(path, Qt::IntersectClip);
}

void QtCanvas::pop_clip() {
  restore();
}

void QtCanvas::push_translate(float dx, float dy) {
  save();
  painter_.translate(dx, dy);
}

void QtCanvas::pop_translate() {
  restore();
}

Rect QtCanvas::clip_bounds() const {
  if (!painter_.hasClipping()) return Canvas::clip_bounds();
  QRectF r = painter_.clipBoundingRect();
  return Rect::from_xywh(static_cast<float>(r.x()), static_cast<float>(r.y()),
                         static_cast<float>(r.width()), static_cast<float>(r.height()));
}

}  // namespace vask_ui::qt
