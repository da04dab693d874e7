/*
 * Checks each piece picture in both themes as Qt draws it and as its SVG text reads. Every case is
 * rendered at 100 x 100 and reduced by footprintOf to a bounding box of covered pixels and the
 * median lightness of fully opaque pixels, so placement and tone can be compared across pieces.
 * Two tests scan the raw text instead, for colour syntax and gradients. allPieces yields 2 themes
 * × 9 types × 2 sides = 36 cases, and each runs through all four tests.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace zorvathan {
namespace {

struct PieceCase {
  const char* theme;
  const char* type;
  const char* side;
};

// Lets gtest print a failing case as e.g. "classic/pawn_white" rather than raw bytes.
void PrintTo(const PieceCase& piece, std::ostream* out) {
  *out << piece.theme << "/" << piece.type << "_" << piece.side;
}

// The theme loop is outermost and the side loop innermost, so each type appears as a white case
// followed by a black case.
std::vector<PieceCase> allPieces() {
  std::vector<PieceCase> cases;
  for (const char* theme : {"classic", "classic_gradient"}) {
    for (const char* type : {"pawn", "rook", "knight", "bishop", "king", "queen", "archbishop",
                             "chancellor", "amazon"}) {
      for (const char* side : {"white", "black"}) cases.push_back({theme, type, side});
    }
  }
  return cases;
}

// What the pixels of a picture drawn at 100 x 100 (one pixel per unit) look like.
struct Footprint {
  QRect painted;        // bounding box of the pixels with any coverage
  int medianLightness;  // of the opaque pixels, 0..255: the fill, not the outline
};

// The canvas starts transparent, so alpha 0 means untouched. Half-covered edge pixels still widen
// the box but are kept out of the lightness sample, so the median reflects the fill.
Footprint footprintOf(QSvgRenderer& renderer) {
  QImage image(100, 100, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter, QRectF(0, 0, 100, 100));
  // The painter must end before the pixels are read, so that all drawing is flushed into the
  // image.
  painter.end();

  // A default QRect is null, and uniting it with a 1 x 1 rect gives that rect, so the first
  // covered pixel starts the box.
  Footprint result{QRect(), 0};
  std::vector<int> lightness;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (pixel.alpha() == 0) continue;
      result.painted |= QRect(x, y, 1, 1);
      if (pixel.alpha() == 255) lightness.push_back(pixel.lightness());
    }
  }
  if (!lightness.empty()) {
    // Upper median: with 5 values the index is 2, and with 4 values it is also 2, the higher of
    // the middle pair.
    const auto middle = lightness.begin() + static_cast<std::ptrdiff_t>(lightness.size() / 2);
    std::nth_element(lightness.begin(), middle, lightness.end());
    // With no opaque pixel the median stays 0, which fails the white check and passes the black
    // one.
    result.medianLightness = *middle;
  }
  return result;
}

class PiecePicture : public ::testing::TestWithParam<PieceCase> {
 protected:
  static QByteArray readPicture() {
    const PieceCase& piece = GetParam();
    QFile file(QStringLiteral(ZORVATHAN_ASSETS_DIR "/images/pieces/%1/%2_%3.svg")
                   .arg(piece.theme, piece.type, piece.side));
    // An unreadable file gives an empty array, which the text tests reject with their non-empty
    // assertions.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
  }
};

TEST_P(PiecePicture, QtDrawsItUprightOnTheCommonBaseline) {
  const QByteArray text = readPicture();
  ASSERT_FALSE(text.isEmpty());
  QSvgRenderer renderer(text);
  ASSERT_TRUE(renderer.isValid());
  EXPECT_EQ(renderer.viewBoxF(), QRectF(0, 0, 100, 100));

  const Footprint footprint = footprintOf(renderer);
  // The plinth's outline ends at 91.5, so every piece's lowest pixels are in row 91.
  EXPECT_EQ(footprint.painted.bottom(), 91);
  // Nothing is cut off by the canvas edge.
  EXPECT_GT(footprint.painted.top(), 0);
  EXPECT_GT(footprint.painted.left(), 0);
  EXPECT_LT(footprint.painted.right(), 99);
  // Height above 55 with bottom row 91 puts the top at row 36 or higher.
  EXPECT_GT(footprint.painted.height(), 55);
}

TEST_P(PiecePicture, IsLightForWhiteAndDarkForBlack) {
  QSvgRenderer renderer(readPicture());
  ASSERT_TRUE(renderer.isValid());
  const int lightness = footprintOf(renderer).medianLightness;
  if (std::string(GetParam().side) == "white") {
    // The thresholds leave a middle band, 90..170, that fails for either side.
    EXPECT_GT(lightness, 170);
  } else {
    EXPECT_LT(lightness, 90);
  }
}

// Qt's renderer silently paints nothing for colours with an alpha part.
TEST_P(PiecePicture, UsesOnlyColoursQtCanPaint) {
  const QString text = QString::fromUtf8(readPicture());
  ASSERT_FALSE(text.isEmpty());
  EXPECT_FALSE(text.contains(QStringLiteral("rgba(")));
  // Matches eight hex digits after '#', a colour written with an alpha byte; six-digit colours
  // fall short of the pattern.
  EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("#[0-9A-Fa-f]{8}\\b"))));
}

TEST_P(PiecePicture, IsShadedOnlyInTheGradientTheme) {
  const QString text = QString::fromUtf8(readPicture());
  ASSERT_FALSE(text.isEmpty());
  // The check is case-sensitive, and any occurrence of "Gradient", such as an element name, counts
  // as shaded.
  const bool shaded = text.contains(QStringLiteral("Gradient"));
  EXPECT_EQ(shaded, std::string(GetParam().theme) == "classic_gradient");
}

// The name lambda joins theme, type and side with underscores, which keeps every generated test
// name to characters gtest accepts.
INSTANTIATE_TEST_SUITE_P(AllPieces, PiecePicture, ::testing::ValuesIn(allPieces()),
                         [](const ::testing::TestParamInfo<PieceCase>& info) {
                           return std::string(info.param.theme) + "_" + info.param.type + "_" +
                                  info.param.side;
                         });

}  // namespace
}  // namespace zorvathan
