#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>

#include "shrinker.h"
#include "thumbnail/decode.h"

namespace thumbnail {

namespace {

// The largest page PDF allows (200 inches), in points.
constexpr double kMaxPagePoints = 14400;

/// Poppler keeps process-wide state (its global parameters, font lookup) that this version
/// does not guard for documents rendered on several threads at once, so renders take turns.
/// Its error messages about damaged documents are dropped: a damaged PDF simply has no
/// preview.
std::mutex& render_lock() {
  static std::mutex lock;
  static std::once_flag quiet;
  std::call_once(
      quiet, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
  return lock;
}

std::optional<RgbaImage> shrink(const poppler::image& page_image, int edge) {
  if (!page_image.is_valid() || page_image.format() != poppler::image::format_argb32 ||
      page_image.width() <= 0 || page_image.height() <= 0) {
    return std::nullopt;
  }
  const int w = page_image.width(), h = page_image.height();
  detail::Shrinker shrinker(w, h, fit_within(w, h, edge));
  const auto* data = reinterpret_cast<const std::uint8_t*>(page_image.const_data());
  for (int y = 0; y < h; ++y) {
    shrinker.push_row(data + static_cast<std::size_t>(y) * page_image.bytes_per_row(),
                      detail::RowFormat::BgraPremultiplied);
  }
  return shrinker.take();
}

}  // namespace

std::optional<RgbaImage> decode::pdf(Bytes bytes, int edge, const DecodeLimits& limits) {
  if (edge <= 0 || bytes.size() > limits.max_memory || bytes.size() > INT_MAX) return std::nullopt;
  std::lock_guard lock(render_lock());
  std::unique_ptr<poppler::document> document(poppler::document::load_from_raw_data(
      reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())));
  if (!document || document->is_locked() || document->pages() < 1) return std::nullopt;
  std::unique_ptr<poppler::page> page(document->create_page(0));
  if (!page) return std::nullopt;
  const poppler::rectf box = page->page_rect(poppler::crop_box);
  const double longer = std::max(box.width(), box.height());
  const double shorter = std::min(box.width(), box.height());
  if (!(shorter > 0) || !(longer <= kMaxPagePoints)) return std::nullopt;
  // Rendered straight at thumbnail size: the longer side becomes `edge` pixels.
  const double dpi = 72.0 * edge / longer;
  poppler::page_renderer renderer;
  renderer.set_render_hint(poppler::page_renderer::antialiasing);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing);
  renderer.set_image_format(poppler::image::format_argb32);
  limits.give_way();
  return shrink(renderer.render_page(page.get(), dpi, dpi), edge);
}

}  // namespace thumbnail
