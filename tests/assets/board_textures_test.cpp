/*
 * Checks each textured board image in the assets' images/boards folder: it must read as a 1024 by
 * 1024 WebP whose light and dark squares average within 20 per channel of the theme's colours,
 * with light squares over 60 lightness above dark. meanSquareColour samples every second pixel of
 * each square, 4 pixels in from its edges, and the parameterised suite runs once per file, named
 * by the file name without its extension.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>

namespace zorvathan {
namespace {

struct BoardCase {
  const char* file;
  QRgb lightSquare;
  QRgb darkSquare;
};

// Lets gtest name a failing parameter by its file rather than dumping raw bytes.
void PrintTo(const BoardCase& board, std::ostream* out) {
  *out << board.file;
}

// The average colour of the light or the dark squares, away from their joints.
QColor meanSquareColour(const QImage& image, bool light) {
  // For 1024 pixels a square is 128 wide; x and y run 4, 6, ... 122, so 60 by 60 samples per
  // square and 115200 over the 32 squares of one colour.
  const int square = image.width() / 8;
  double red = 0, green = 0, blue = 0;
  int count = 0;
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      // Squares with an even row plus column are light, matching the top-left light square.
      if (((row + column) % 2 == 0) != light) continue;
      for (int y = row * square + 4; y < (row + 1) * square - 4; y += 2) {
        for (int x = column * square + 4; x < (column + 1) * square - 4; x += 2) {
          const QColor pixel = image.pixelColor(x, y);
          red += pixel.red();
          green += pixel.green();
          blue += pixel.blue();
          ++count;
        }
      }
    }
  }
  return QColor(static_cast<int>(red / count), static_cast<int>(green / count),
                static_cast<int>(blue / count));
}

int largestChannelDifference(const QColor& a, const QColor& b) {
  return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                   std::abs(a.blue() - b.blue())});
}

class BoardTexture : public ::testing::TestWithParam<BoardCase> {};

// a1 (bottom left, row 7 and column 0) is a dark square, so the top-left square is light.
TEST_P(BoardTexture, IsAWholeBoardInTheThemeColours) {
  QImageReader reader(QStringLiteral(ZORVATHAN_ASSETS_DIR "/images/boards/") + GetParam().file);
  EXPECT_EQ(reader.format(), "webp");
  const QImage image = reader.read();
  ASSERT_FALSE(image.isNull()) << qPrintable(reader.errorString());
  EXPECT_EQ(image.size(), QSize(1024, 1024));

  const QColor light = meanSquareColour(image, true);
  const QColor dark = meanSquareColour(image, false);
  EXPECT_LE(largestChannelDifference(light, QColor(GetParam().lightSquare)), 20)
      << qPrintable(light.name());
  EXPECT_LE(largestChannelDifference(dark, QColor(GetParam().darkSquare)), 20)
      << qPrintable(dark.name());
  // Besides matching the theme, the two averages must be clearly apart in lightness.
  EXPECT_GT(light.lightness() - dark.lightness(), 60);
}

INSTANTIATE_TEST_SUITE_P(TexturedThemes, BoardTexture,
                         ::testing::Values(BoardCase{"mahogany.webp", 0xE5C797, 0x86442F},
                                           BoardCase{"wood.webp", 0xEFC288, 0x613D27},
                                           BoardCase{"rosewood.webp", 0xD3B082, 0x5A3222}),
                         [](const ::testing::TestParamInfo<BoardCase>& info) {
                           // Test names are the file stems, e.g. "mahogany" for mahogany.webp.
                           const std::string file = info.param.file;
                           return file.substr(0, file.find('.'));
                         });

}  // namespace
}  // namespace zorvathan
