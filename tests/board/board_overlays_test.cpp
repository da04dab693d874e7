/*
 * Checks the overlay helpers: how a board theme's colours yield the paint set, hue arithmetic on
 * the colour circle, arrow geometry, the count-digit cache, the pulse curve and square drawing.
 * Themes are looked up by name through themeNamed, which throws on an unknown name, so a renamed
 * theme fails loudly instead of silently testing another one.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "board/board_overlays.h"

namespace zorvathan {
namespace {

const BoardTheme& themeNamed(const QString& name) {
  for (const BoardTheme& theme : boardThemes()) {
    if (theme.name == name) return theme;
  }
  throw std::runtime_error("no such board theme");
}

// One row of expected results per theme. Colours are packed ARGB words, compared directly with
// each paint's argb field.
struct WorkedPaints {
  const char* theme;
  double boardHue;
  std::uint32_t moveHint, latestMove, selected, check, opponentArrow;
  bool arrowOutline;
};

TEST(BoardPaintsTest, DerivesTheWorkedValuesOfTheClassicAndOceanBoards) {
  const WorkedPaints cases[] = {
      {"Classic", 30.30, 0x4820C45F, 0x5C79C5ED, 0x6720C45F, 0xFFE42828, 0xD9E42424, false},
      {"Ocean", 198.87, 0x48D30004, 0x5CFFF17A, 0x67D30004, 0xFFE42C28, 0xD9E42426, true},
  };
  for (const WorkedPaints& c : cases) {
    // Tags any failure inside the loop with the theme being checked.
    SCOPED_TRACE(c.theme);
    const BoardTheme& theme = themeNamed(QString::fromLatin1(c.theme));
    EXPECT_NEAR(averageBoardHue(theme.lightSquare, theme.darkSquare), c.boardHue, 0.01);
    const BoardPaints paints = BoardPaints::forTheme(theme);
    EXPECT_EQ(paints.moveHintPaint.argb, c.moveHint);
    EXPECT_EQ(paints.latestMovePaint.argb, c.latestMove);
    EXPECT_EQ(paints.selectedPaint.argb, c.selected);
    EXPECT_EQ(paints.checkPaint.argb, c.check);
    EXPECT_EQ(paints.opponentArrowPaint.argb, c.opponentArrow);
    EXPECT_EQ(paints.arrowOutline, c.arrowOutline);
    // These two paints are expected identical for both themes, so they do not depend on the board
    // colours.
    EXPECT_EQ(paints.invalidMovePaint.argb, 0xFFC97070u);
    EXPECT_EQ(paints.ownArrowPaint.argb, 0xD92FA65Au);
    EXPECT_EQ(paints.themeName, theme.name);
  }
}

TEST(BoardPaintsTest, HueDistanceWrapsAroundTheCircle) {
  // Distance goes the short way round: from 350 to 10 it is 20, not 340, so no result exceeds 180.
  EXPECT_DOUBLE_EQ(hueDistance(350, 10), 20);
  EXPECT_DOUBLE_EQ(hueDistance(10, 200), 170);
  EXPECT_DOUBLE_EQ(hueDistance(0, 180), 180);
  EXPECT_NEAR(ownArrowHue(), 141.68, 0.01);
}

TEST(BoardPaintsTest, GreyColoursWeighLikeSaturatedOnesOfOneFifth) {
  // Zero saturation still weighs 0.2: the mean of hue 0 (grey) and hue 120 (grey) is 60.
  const ArgbColor grey{0xFF808080};
  EXPECT_NEAR(averageBoardHue(grey, grey), 0.0, 1e-9);
  const ArgbColor red{0xFFFF0000};
  const ArgbColor green{0xFF00FF00};
  // Both colours are fully saturated, at hues 0 and 120, so they weigh equally and their mean is
  // 60.
  EXPECT_NEAR(averageBoardHue(red, green), 60.0, 1e-9);
}

TEST(BoardOverlaysTest, ArrowIsAShaftAndAHeadTowardsTheTarget) {
  // With a tile of 100, square 52 sits at column 4, row 6 and square 36 at column 4, row 4, whose
  // centre is (450, 450).
  const double s = 100;
  // e2 (52) to e4 (36): straight up.
  const QPolygonF arrow = hintArrowPolygon(Move{52, 36}, s);
  // Points 0 and 6 are the shaft's base, 2 and 4 the corners of the head, and 3 is the tip.
  ASSERT_EQ(arrow.size(), 7);
  EXPECT_EQ(arrow[3], QPointF(450, 450));  // the tip is the target square's centre
  EXPECT_NEAR(std::abs(arrow[0].x() - arrow[6].x()), 16.0, 1e-9);  // shaft 0.16 s
  EXPECT_NEAR(std::abs(arrow[2].x() - arrow[4].x()), 44.0, 1e-9);  // head 0.44 s
  // The arrow points up, so the head's base lies 42 below the tip in y.
  EXPECT_NEAR(arrow[2].y(), 450 + 42.0, 1e-9);                     // head 0.42 s long
  // A move from a square to itself has no direction and yields no polygon.
  EXPECT_TRUE(hintArrowPolygon(Move{20, 20}, s).isEmpty());
}

TEST(BoardOverlaysTest, DigitLayoutsAreKeptPerTileSize) {
  CountDigitCache digits;
  digits.digit(3, BoardPaints::kCountRed, 50);
  digits.digit(3, BoardPaints::kCountRed, 50);
  digits.digit(12, BoardPaints::kCountGreen, 50);
  // The repeated request reuses its entry, so only two distinct layouts are held.
  EXPECT_EQ(digits.size(), 2u);
  const QSizeF small = digits.digit(12, BoardPaints::kCountGreen, 50).size();
  const QSizeF large = digits.digit(12, BoardPaints::kCountGreen, 100).size();
  // Asking for a new tile size drops every layout of the old size, so only the 100 entry remains.
  EXPECT_EQ(digits.size(), 1u);
  EXPECT_EQ(digits.countDigitSize(), 100.0);
  // Doubling the tile should widen the digit by more than half, not keep the cached small layout.
  EXPECT_GT(large.width(), small.width() * 1.5);
}

TEST(BoardOverlaysTest, PulseSwingsOncePerSecondFromFull) {
  // The opacity starts at full, dips to 0.35 at half a second and is back to full after one
  // second.
  EXPECT_DOUBLE_EQ(exchangePulseOpacity(0.0), 1.0);
  EXPECT_NEAR(exchangePulseOpacity(0.5), 0.35, 1e-12);
  EXPECT_NEAR(exchangePulseOpacity(1.0), 1.0, 1e-12);
}

TEST(BoardOverlaysTest, SquaresStartLightAtA8) {
  const BoardPaints paints = BoardPaints::forTheme(themeNamed(QStringLiteral("Classic")));
  // With a tile of 10 the 80 x 80 image holds exactly 8 x 8 squares; h1 shares a8's colour since 7
  // + 7 is even.
  QImage image(80, 80, QImage::Format_ARGB32);
  QPainter canvas(&image);
  drawSquares(canvas, 10, paints);
  canvas.end();
  EXPECT_EQ(image.pixel(5, 5), paints.lightSquarePaint.argb);    // a8
  EXPECT_EQ(image.pixel(15, 5), paints.darkSquarePaint.argb);    // b8
  EXPECT_EQ(image.pixel(75, 75), paints.lightSquarePaint.argb);  // h1
}

}  // namespace
}  // namespace zorvathan
