// The canvas writes whole-pixel rectangles into the image itself; what it writes must be what
// Qt's raster engine would have drawn, pixel for pixel.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image_impl.h"
#include "qt_canvas.h"
#include "qt_support.h"

namespace vask_ui::qt {
namespace {

/// A background with every channel varying, so a wrong blend shows.
QImage background(QImage::Format format, float scale) {
  // Every channel varies with x and y, and alpha runs 128..255 except in RGB32; at x=3, y=1 alpha
  // is 128 + 7 = 135.
  QImage image(64, 48, format);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int a = format == QImage::Format_RGB32 ? 255 : 128 + (x * 2 + y) % 128;
      // qPremultiply keeps each stored pixel valid for the premultiplied format.
      line[x] = qPremultiply(qRgba((x * 7) % 256, (y * 11) % 256, (x * y) % 256, a));
    }
  }
  // With this ratio a painter works in logical units, so a 64×48-pixel image at scale 2 is 32×24
  // units.
  image.setDevicePixelRatio(scale);
  return image;
}

// Only the reference painter is set up this way; the canvas's painter is passed in untouched.
void hints(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

void rounded(QPainter& painter, const QRectF& r, qreal radius, Color c) {
  // No pen, so only the fill is drawn, as with a canvas fill.
  painter.setPen(Qt::NoPen);
  painter.setBrush(to_qt(c));
  painter.drawRoundedRect(r, radius, radius);
}

// One drawing expressed twice: through the canvas, and as the plain Qt calls it should equal.
struct Case {
  std::string name;
  std::function<void(Canvas&)> through_canvas;
  std::function<void(QPainter&)> through_qt;
};

constexpr Color kOpaque = Color::rgb(0x2563EB);
// Alpha 77 makes every fill a blend with the varied background, not a plain overwrite.
constexpr Color kTranslucent{200, 30, 90, 77};

/// Draws each case through the canvas and through Qt onto the same background, in both image
/// formats and at several scales, and expects the two images to agree in every pixel.
void expect_drawn_as_qt(const std::vector<Case>& cases) {
  ensure_application();
  for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
    // At twice the scale, half-pixel logical edges are whole device pixels.
    for (const float scale : {1.0f, 2.0f, 1.5f}) {
      for (const Case& test : cases) {
        // Each case starts from a fresh pair of identical backgrounds.
        QImage ours = background(format, scale);
        QImage qts = background(format, scale);
        {
          QPainter painter(&ours);
          QtCanvas canvas(painter, scale);
          test.through_canvas(canvas);
        }
        {
          QPainter painter(&qts);
          hints(painter);
          test.through_qt(painter);
        }
        int differing = 0;
        for (int y = 0; y < ours.height(); ++y) {
          for (int x = 0; x < ours.width(); ++x)
            differing += ours.pixel(x, y) != qts.pixel(x, y) ? 1 : 0;
        }
        EXPECT_EQ(differing, 0) << test.name << ", format " << format << ", scale " << scale;
      }
    }
  }
}

TEST(QtCanvas, RectanglesComeOutAsQtFillsThem) {
  expect_drawn_as_qt({
      {"opaque fill",
       [](Canvas& c) {
         // Canvas rects are corner pairs while QRectF takes width and height: {4, 5, 40, 30} is
         // QRectF(4, 5, 36, 25).
         c.fill_rect({4, 5, 40, 30}, kOpaque);
       },
       [](QPainter& p) { p.fillRect(QRectF(4, 5, 36, 25), to_qt(kOpaque)); }},
      {"translucent fill",
       [](Canvas& c) {
         c.fill_rect({4, 5, 40, 30}, kTranslucent);
       },
       [](QPainter& p) { p.fillRect(QRectF(4, 5, 36, 25), to_qt(kTranslucent)); }},
      {"one-pixel line",
       [](Canvas& c) {
         // One unit wide and the full 48 high, a tall thin fill.
         c.fill_rect({20, 0, 21, 48}, kTranslucent);
       },
       [](QPainter& p) { p.fillRect(QRectF(20, 0, 1, 48), to_qt(kTranslucent)); }},
      {"part-pixel edges",
       [](Canvas& c) {
         // At scale 1 these edges split pixels; at 2, x becomes 9 and 81 but y still lands on
         // 10.5.
         c.fill_rect({4.5f, 5.25f, 40, 30.5f}, kTranslucent);
       },
       [](QPainter& p) { p.fillRect(QRectF(4.5, 5.25, 35.5, 25.25), to_qt(kTranslucent)); }},
      {"past the image's edges",
       [](Canvas& c) {
         // Runs past the image on the left, the right and the bottom (x to 90, y to 60), so the
         // write must be clipped to the image.
         c.fill_rect({-10, 40, 90, 60}, kTranslucent);
       },
       [](QPainter& p) { p.fillRect(QRectF(-10, 40, 100, 20), to_qt(kTranslucent)); }},
  });
}

TEST(QtCanvas, ClipsComeOutAsQtAppliesThem) {
  expect_drawn_as_qt({
      {"nested clips",
       [](Canvas& c) {
         // The two clips intersect to x 10..30, y 20..40; after the first pop, the outer clip
         // alone limits the next fill to x 10..50, y 10..15.
         c.push_clip({10, 10, 50, 40});
         c.push_clip({0, 20, 30, 48});
         c.fill_rect({0, 0, 64, 48}, kTranslucent);
         c.pop_clip();
         c.fill_rect({0, 0, 64, 15}, kOpaque);
         c.pop_clip();
         // Both clips are popped, so this fill is unclipped.
         c.fill_rect({0, 44, 64, 48}, kOpaque);
       },
       [](QPainter& p) {
         p.save();
         p.setClipRect(QRectF(10, 10, 40, 30), Qt::IntersectClip);
         p.save();
         p.setClipRect(QRectF(0, 20, 30, 28), Qt::IntersectClip);
         p.fillRect(QRectF(0, 0, 64, 48), to_qt(kTranslucent));
         p.restore();
         p.fillRect(QRectF(0, 0, 64, 15), to_qt(kOpaque));
         p.restore();
         p.fillRect(QRectF(0, 44, 64, 4), to_qt(kOpaque));
       }},
      {"part-pixel clip",
       [](Canvas& c) {
         // An edge at 10.5 is not on a device pixel at scales 1 and 1.5; at 2 it lands on pixel
         // 21.
         c.push_clip({10.5f, 10, 50, 40});
         c.fill_rect({0, 0, 64, 48}, kTranslucent);
         c.pop_clip();
       },
       [](QPainter& p) {
         p.save();
         p.setClipRect(QRectF(10.5, 10, 39.5, 30), Qt::IntersectClip);
         p.fillRect(QRectF(0, 0, 64, 48), to_qt(kTranslucent));
         p.restore();
       }},
      {"rounded clip",
       [](Canvas& c) {
         // A rounded clip is not a rectangle, so the fill must honour its corners.
         c.push_clip_rounded({8, 8, 56, 40}, 10);
         c.fill_rect({0, 0, 64, 48}, kOpaque);
         c.pop_clip();
       },
       [](QPainter& p) {
         p.save();
         QPainterPath path;
         path.addRoundedRect(QRectF(8, 8, 48, 32), 10, 10);
         p.setClipPath(path, Qt::IntersectClip);
         p.fillRect(QRectF(0, 0, 64, 48), to_qt(kOpaque));
         p.restore();
       }},
  });
}

TEST(QtCanvas, ATranslationComesOutAsQtAppliesIt) {
  expect_drawn_as_qt({
      {"translated",
       [](Canvas& c) {
         // The translation moves the clip and the fill alike: clip x 7..37, y -3..27; fill x
         // 9..47, y -1..37; they meet in x 9..37, y 0..27.
         c.push_translate(7, -3);
         c.push_clip({0, 0, 30, 30});
         c.fill_rect({2, 2, 40, 40}, kTranslucent);
         c.pop_clip();
         c.pop_translate();
       },
       [](QPainter& p) {
         p.save();
         p.translate(7, -3);
         p.save();
         p.setClipRect(QRectF(0, 0, 30, 30), Qt::IntersectClip);
         p.fillRect(QRectF(2, 2, 38, 38), to_qt(kTranslucent));
         p.restore();
         p.restore();
       }},
  });
}

TEST(QtCanvas, RoundedRectanglesComeOutAsQtDrawsThem) {
  expect_drawn_as_qt({
      {"tall pill between pixel rows",
       [](Canvas& c) {
         // Top and bottom at 3.3 and 44.6 fall between pixel rows; the radius of 2 is half the
         // width of 4.
         c.fill_rounded_rect({50, 3.3f, 54, 44.6f}, 2, kTranslucent);
       },
       [](QPainter& p) { rounded(p, QRectF(50, 3.3, 4, 41.3), 2, kTranslucent); }},
      {"tall panel with wide corners",
       [](Canvas& c) {
         c.fill_rounded_rect({6, 2, 40, 46}, 9, kOpaque);
       },
       [](QPainter& p) { rounded(p, QRectF(6, 2, 34, 44), 9, kOpaque); }},
      {"tall, clipped",
       [](Canvas& c) {
         c.push_clip({0, 10, 64, 30});
         c.fill_rounded_rect({6, 2.5f, 40, 46}, 6, kTranslucent);
         c.pop_clip();
       },
       [](QPainter& p) {
         p.save();
         p.setClipRect(QRectF(0, 10, 64, 20), Qt::IntersectClip);
         rounded(p, QRectF(6, 2.5, 34, 43.5), 6, kTranslucent);
         p.restore();
       }},
      {"tall with part-pixel sides",
       [](Canvas& c) {
         c.fill_rounded_rect({6.5f, 2, 40, 46}, 6, kTranslucent);
       },
       [](QPainter& p) { rounded(p, QRectF(6.5, 2, 33.5, 44), 6, kTranslucent); }},
      {"short",
       [](Canvas& c) {
         // Only 16 units tall, so the corners take a larger share of the height.
         c.fill_rounded_rect({6, 10, 40, 26}, 6, kTranslucent);
       },
       [](QPainter& p) { rounded(p, QRectF(6, 10, 34, 16), 6, kTranslucent); }},
  });
}

TEST(QtCanvas, ReducedOpacityComesOutAsQtBlendsIt) {
  expect_drawn_as_qt({
      {"under reduced opacity",
       [](Canvas& c) {
         // Opacity is set on the underlying painter, behind the canvas; the cast holds because
         // expect_drawn_as_qt always passes a QtCanvas.
         dynamic_cast<QtCanvas&>(c).painter().setOpacity(0.5);
         c.fill_rect({4, 5, 40, 30}, kOpaque);
       },
       [](QPainter& p) {
         p.setOpacity(0.5);
         p.fillRect(QRectF(4, 5, 36, 25), to_qt(kOpaque));
       }},
  });
}

TEST(QtCanvas, AShadowCopiedFromWhatWasPaintedLooksAsPaintedDirectly) {
  ensure_application();
  const Color shadow{10, 20, 40, 90};
  // The second and third shadows differ from the first by whole device pixels and so are
  // copies of it; the last starts a quarter pixel further and is painted anew. All fit the
  // image at both scales.
  const Rect places[] = {{6.25f, 5, 18.25f, 13},
                         {13.25f, 9, 25.25f, 17},
                         {4.25f, 12, 16.25f, 20},
                         {6.5f, 5.5f, 18.5f, 13.5f}};
  for (const float scale : {1.0f, 2.0f}) {
    for (const Rect place : places) {
      QImage ours = background(QImage::Format_ARGB32_Premultiplied, scale);
      // The reference starts from the same background, copied.
      QImage direct = ours;
      {
        QPainter painter(&ours);
        QtCanvas canvas(painter, scale);
        canvas.draw_shadow(place, 6, shadow, 4, {0, 1});
      }
      {
        QPainter painter(&direct);
        hints(painter);
        // The canvas's offset of (0, 1) is applied by hand to the reference.
        paint_shadow(painter, place.translated(0, 1), 6, shadow, 4);
      }
      // `worst` is the largest difference in any one channel; `touched` counts pixels the
      // reference changed.
      int worst = 0, touched = 0;
      const QImage plain = background(QImage::Format_ARGB32_Premultiplied, scale);
      for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x) {
          const QRgb a = ours.pixel(x, y), b = direct.pixel(x, y);
          touched += b != plain.pixel(x, y) ? 1 : 0;
          // Shifting by 0, 8, 16 and 24 visits the four 8-bit channels of a QRgb.
          for (const int shift : {0, 8, 16, 24})
            worst = std::max(worst, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
        }
      }
      EXPECT_GT(touched, 150) << "the shadow was drawn at all";
      // Blending the six layers among themselves first rounds a little differently.
      EXPECT_LE(worst, 4) << "scale " << scale << " at " << place.x0 << "," << place.y0;
    }
  }
}

TEST(Image, AMaskedCoverShowsThePictureMiddleInsideTheShapeWithTheOverlayOnTop) {
  ensure_application();
  // Red, green and blue thirds: cover-fitted into a square, only the green middle shows.
  std::vector<std::uint8_t> rgba(300 * 100 * 4);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 300; ++x) {
      std::uint8_t* px = &rgba[(y * 300 + x) * 4];
      // Picks the red, green or blue channel by which third x is in; the other channels stay zero
      // from the vector's initialisation.
      px[x < 100 ? 0 : x < 200 ? 1 : 2] = 255;
      px[3] = 255;
    }
  }
  const Image picture = Image::from_rgba(300, 100, rgba);
  for (const float scale : {1.0f, 2.0f}) {
    const Rect inner = Rect::from_xywh(1, 1, 40, 40);
    // The white rounded rect sets which pixels of the result are covered; its colour plays no
    // other part.
    const Image shape = Image::render(
        {42, 42}, scale, [&](Canvas& c) { c.fill_rounded_rect(inner, 10, Color::rgb(0xFFFFFF)); });
    const Image edge = Image::render({42, 42}, scale, [&](Canvas& c) {
      // A black bar at x 20..22, y 1..3, laid over the picture.
      c.fill_rect({20, 1, 22, 3}, Color::rgb(0x000000));
    });
    const Image out = Image::masked_cover(picture, inner, scale, shape, &edge);
    ASSERT_FALSE(out.is_null());
    const QImage& pixels = out.impl()->image;
    ASSERT_EQ(pixels.size(), shape.impl()->image.size());
    // Turns logical coordinates into device pixels by truncation; at scale 2, (1.5, 1.5) reads
    // pixel (3, 3).
    const auto at = [&](float x, float y) {
      return pixels.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale));
    };
    EXPECT_EQ(at(21, 30), qRgb(0, 255, 0)) << "the middle of the picture, opaque";
    // Even at the square's left edge the colour is green, so the cover fit crops the picture's
    // outer thirds.
    EXPECT_EQ(at(2, 21), qRgb(0, 255, 0)) << "its left edge is still the middle third";
    EXPECT_EQ(qAlpha(at(1.5f, 1.5f)), 0) << "outside the rounded corner";
    // x 0.5 lies left of the shape, which starts at 1.
    EXPECT_EQ(qAlpha(at(0.5f, 21)), 0) << "outside the shape";
    // (21, 2) falls inside the black bar.
    EXPECT_EQ(at(21, 2), qRgb(0, 0, 0)) << "the overlay lies on top";

    // An overlay of 10×10 units against a 42×42 shape must make masked_cover return a null image.
    const Image small = Image::render({10, 10}, scale, [](Canvas&) {});
    EXPECT_TRUE(Image::masked_cover(picture, inner, scale, shape, &small).is_null())
        << "an overlay of another size";
  }
}

}  // namespace
}  // namespace vask_ui::qt
