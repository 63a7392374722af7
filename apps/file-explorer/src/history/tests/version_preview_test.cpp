/*
 * Exercises preview_of and display_line. Text is split into lines, with tabs widened to four
 * spaces, CR dropped and control bytes replaced, and a long line is cut on a character boundary. A
 * small PNG encoded in memory decodes to an image of its size, while NUL bytes, invalid UTF-8 or a
 * truncated PNG give UnsupportedContent.
 */
#include "history/version_preview.h"

#include <gtest/gtest.h>

#include <vector>

#include "vask_ui/canvas.h"
#include "vask_ui/image_encode.h"

namespace files::history {
namespace {

TEST(VersionPreviewTest, TextIsShownLineByLineMadeFitForDrawing) {
  const auto preview = preview_of("# Brief\n\tindented\r\nbell\x07 here\n");
  const auto* text = std::get_if<TextPreview>(&preview);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->lines,
            (std::vector<std::string>{"# Brief", "    indented", "bell\xEF\xBF\xBD here"}));
  // 399 'a' bytes plus the two-byte é make 401 bytes, over the 400-byte limit. Cutting at 400
  // would split é, so the cut backs up to 399.
  EXPECT_EQ(display_line(std::string(kPreviewMaxLineBytes - 1, 'a') + "\xC3\xA9").size(),
            kPreviewMaxLineBytes - 1)
      << "a long line is cut before a character that does not fit whole";
}

TEST(VersionPreviewTest, AnImageIsDecodedAndOtherBytesAreNotShown) {
  // 4 × 6 pixels × 4 channels, with every byte set to 200.
  const std::vector<std::uint8_t> rgba(4 * 6 * 4, 200);
  auto png =
      vask_ui::encode_image(vask_ui::Image::from_rgba(4, 6, rgba), vask_ui::ImageFormat::Png);
  ASSERT_TRUE(png.has_value());
  const auto image = preview_of(std::string(png->begin(), png->end()));
  ASSERT_TRUE(std::holds_alternative<ImagePreview>(image));
  EXPECT_EQ(std::get<ImagePreview>(image).image->width, 4);
  EXPECT_EQ(std::get<ImagePreview>(image).image->height, 6);

  EXPECT_TRUE(std::holds_alternative<UnsupportedContent>(preview_of(std::string("a\0b", 3))));
  EXPECT_TRUE(std::holds_alternative<UnsupportedContent>(preview_of("\xFF\xFE not text")));
  EXPECT_TRUE(std::holds_alternative<UnsupportedContent>(
      preview_of(std::string(png->begin(), png->begin() + 40))))
      << "a cut-off image";
}

}  // namespace
}  // namespace files::history
