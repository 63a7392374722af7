#include "views/file_view/item_images.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>

#include "vask_ui/image_store.h"
#include "vask_ui/text.h"

namespace files::views {

using vask_ui::Color;
using vask_ui::Rect;
namespace icons = vask_ui::icons;

namespace {

/// A file-type tile: a tinted rounded square with the kind's icon and the extension under it.
void paint_file_tile(vask_ui::Canvas& canvas, icons::Icon icon, const std::string& ext, Rect rect,
                     float zoom) {
  Color color = category_color(icon);
  canvas.fill_rounded_rect(rect, 8 * zoom, color.with_alpha(0.12f));
  canvas.stroke_rounded_rect(rect, 8 * zoom, color.with_alpha(0.28f), 1);
  float side = std::min(rect.width(), rect.height());
  Rect icon_box = Rect::from_xywh(rect.center().x - side * 0.28f, rect.y0 + side * 0.12f,
                                  side * 0.56f, side * 0.56f);
  if (ext.empty()) icon_box = icon_box.translated(0, side * 0.08f);
  icons::draw_icon(canvas, icon, icon_box, color, 1.6f);
  if (!ext.empty()) {
    vask_ui::TextStyle style{std::clamp(0.2f * side, 8.0f, 13.0f), vask_ui::FontWeight::Semibold};
    auto m = vask_ui::TextRenderer::shared().measure(ext, style);
    canvas.draw_text(ext, style, {rect.center().x - m.width / 2, rect.y1 - side * 0.08f - m.height},
                     color);
  }
}

void paint_preview(vask_ui::Canvas& canvas, const vask_ui::Image& image, Rect rect, float radius,
                   Color edge) {
  vask_ui::image_store::paint_image_cover(canvas, image, rect, radius);
  if (edge.a > 0) canvas.stroke_rounded_rect(rect, radius, edge, 1);
}

// Room around a painted picture for the half of its edge stroke that lies outside it.
constexpr float kPad = 1;
// Tiles differ only by kind, extension and size, so a folder of thousands needs a few dozen;
// the cache starts over rather than grow without bound on unusual folders.
constexpr std::size_t kTileLimit = 512;
// A few screenfuls of previews; those off screen go first when there are more.
constexpr std::size_t kPreviewLimit = 384;
// Preview shapes and edges differ only by size and colour.
constexpr std::size_t kFrameLimit = 32;

/// Paints once into an image of `rect`'s size (plus the pad) at the canvas's scale.
vask_ui::Image paint_once(float scale, Rect rect,
                          const std::function<void(vask_ui::Canvas&, Rect)>& paint) {
  vask_ui::Size size{rect.width() + 2 * kPad, rect.height() + 2 * kPad};
  Rect inner = Rect::from_xywh(kPad, kPad, rect.width(), rect.height());
  return vask_ui::Image::render(size, scale, [&](vask_ui::Canvas& c) { paint(c, inner); });
}

/// Copies a picture made by paint_once pixel for pixel at a whole device pixel, so it is as
/// sharp as a direct drawing.
void copy_painted(vask_ui::Canvas& canvas, const vask_ui::Image& image, Rect rect) {
  const float scale = canvas.scale_factor();
  const float w = static_cast<float>(image.width()), h = static_cast<float>(image.height());
  Rect target = Rect::from_xywh(std::round((rect.x0 - kPad) * scale) / scale,
                                std::round((rect.y0 - kPad) * scale) / scale, w / scale, h / scale);
  canvas.draw_image(image, Rect{0, 0, w, h}, target);
}

/// Where a preview is drawn inside `box`: the whole box for one that covers it, else the largest
/// rectangle of the picture's proportions centred in it.
Rect preview_place(const Preview& preview, Rect box) {
  const auto w = static_cast<float>(preview.image.width());
  const auto h = static_cast<float>(preview.image.height());
  if (preview.fit == PreviewFit::Cover || w <= 0 || h <= 0) return box;
  const float scale = std::min(box.width() / w, box.height() / h);
  // Whole device-independent pixels keep the painted page's edges sharp.
  const float width = std::max(1.0f, std::round(w * scale));
  const float height = std::max(1.0f, std::round(h * scale));
  return Rect::from_xywh(std::round(box.center().x - width / 2),
                         std::round(box.center().y - height / 2), width, height);
}

std::uint32_t packed(Color c) {
  return std::uint32_t{c.r} << 24 | std::uint32_t{c.g} << 16 | std::uint32_t{c.b} << 8 | c.a;
}

}  // namespace

Color category_color(icons::Icon icon) {
  switch (icon) {
    case icons::Icon::FileImage:
      return Color::rgb(0xC2410C);
    case icons::Icon::FileAudio:
      return Color::rgb(0xBE185D);
    case icons::Icon::FileVideo:
      return Color::rgb(0x7C3AED);
    case icons::Icon::FileArchive:
      return Color::rgb(0x92400E);
    case icons::Icon::FileCode:
      return Color::rgb(0x0F766E);
    case icons::Icon::FilePdf:
      return Color::rgb(0xB91C1C);
    case icons::Icon::FileSpreadsheet:
      return Color::rgb(0x15803D);
    case icons::Icon::FilePresentation:
      return Color::rgb(0xB45309);
    case icons::Icon::FileFont:
      return Color::rgb(0x4338CA);
    case icons::Icon::FileText:
      return Color::rgb(0x1D4ED8);
    default:
      return Color::rgb(0x475569);
  }
}

std::string extension_label(std::string_view file_name) {
  std::string_view ext = icons::name_extension(file_name);
  if (ext.size() < 2) return {};
  ext.remove_prefix(1);
  std::string out;
  for (char c : ext) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 0x80 || u < 0x20) return {};
    out.push_back(static_cast<char>(std::toupper(u)));
    if (out.size() == 4) break;
  }
  return out;
}

void ItemImages::draw_file_tile(vask_ui::Canvas& canvas, std::string_view name, Rect rect,
                                float zoom) {
  icons::Icon icon = icons::icon_for_name(name, false);
  std::string ext = extension_label(name);
  const float scale = canvas.scale_factor();
  TileKey key{static_cast<int>(icon), ext, rect.width(), rect.height(), zoom, scale};
  auto found = tiles_.find(key);
  if (found == tiles_.end()) {
    if (tiles_.size() >= kTileLimit) tiles_.clear();
    auto image = paint_once(scale, rect, [&](vask_ui::Canvas& c, Rect inner) {
      paint_file_tile(c, icon, ext, inner, zoom);
    });
    found = tiles_.emplace(std::move(key), std::move(image)).first;
  }
  if (found->second.is_null()) return paint_file_tile(canvas, icon, ext, rect, zoom);
  copy_painted(canvas, found->second, rect);
}

const ItemImages::PreviewFrame& ItemImages::preview_frame(float scale, Rect rect, float radius,
                                                          Color edge) {
  FrameKey key{rect.width(), rect.height(), radius, scale, packed(edge)};
  auto found = frames_.find(key);
  if (found == frames_.end()) {
    if (frames_.size() >= kFrameLimit) frames_.clear();
    PreviewFrame frame;
    frame.shape = paint_once(scale, rect, [&](vask_ui::Canvas& c, Rect inner) {
      c.fill_rounded_rect(inner, radius, Color::rgb(0xFFFFFF));
    });
    if (edge.a > 0) {
      frame.edge = paint_once(scale, rect, [&](vask_ui::Canvas& c, Rect inner) {
        c.stroke_rounded_rect(inner, radius, edge, 1);
      });
    }
    found = frames_.emplace(key, std::move(frame)).first;
  }
  return found->second;
}

bool ItemImages::draw_preview(vask_ui::Canvas& canvas, const Preview& preview, Rect box,
                              float radius, Color edge) {
  const Rect rect = preview_place(preview, box);
  // A page keeps corners in proportion to its narrow side rather than those of the square.
  if (preview.fit == PreviewFit::Contain) {
    radius = std::min(radius, 0.15f * std::min(rect.width(), rect.height()));
  }
  const float scale = canvas.scale_factor();
  PreviewKey key{preview.id, preview.fit, rect.width(), rect.height(), radius, scale, packed(edge)};
  auto found = previews_.find(key);
  if (found == previews_.end()) {
    if (new_previews_left_ == 0) return false;
    if (previews_painted_ > 0 && std::chrono::steady_clock::now() >= paint_until_) return false;
    --new_previews_left_;
    ++previews_painted_;
    if (previews_.size() >= kPreviewLimit) {
      // Those the last frame drew are kept: most are drawn again further on in this one.
      std::erase_if(previews_,
                    [&](const auto& item) { return item.second.drawn_in_frame + 1 < frame_; });
      if (previews_.size() >= kPreviewLimit) previews_.clear();
    }
    // The rounded shape and the edge are painted once per size; each preview is scaled into
    // the shape and the edge laid over it without a painter (a clip path and a stroke cost
    // more than the scaling, and the toolkit hands tall clipped drawings to its helper threads).
    const PreviewFrame& frame = preview_frame(scale, rect, radius, edge);
    const Rect inner = Rect::from_xywh(kPad, kPad, rect.width(), rect.height());
    auto image = vask_ui::Image::masked_cover(preview.image, inner, scale, frame.shape,
                                              edge.a > 0 ? &frame.edge : nullptr);
    if (image.is_null()) {
      image = paint_once(scale, rect, [&](vask_ui::Canvas& c, Rect inside) {
        paint_preview(c, preview.image, inside, radius, edge);
      });
    }
    found = previews_.emplace(std::move(key), Painted{std::move(image), frame_}).first;
  }
  found->second.drawn_in_frame = frame_;
  if (found->second.image.is_null()) {
    paint_preview(canvas, preview.image, rect, radius, edge);
  } else {
    copy_painted(canvas, found->second.image, rect);
  }
  return true;
}

}  // namespace files::views
