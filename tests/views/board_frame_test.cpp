/*
 * Checks the board frame's bevel and the textured tile. The rim is an eighth of the frame width
 * with a floor of 1, and the bevel lightens the top and left edges and darkens the bottom and
 * right ones. The inside of the square stays untouched, and each tile shows its own cell of the
 * theme picture.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "core/settings/board_themes.h"
#include "ui/kit/board_frame.h"

namespace zorvathan {
namespace {

TEST(BoardFrameTest, RimIsAnEighthOfTheFrameAtLeastOneWide) {
  // 4/8 = 0.5 is raised to the floor of 1, while 24/8 = 3.
  EXPECT_EQ(BoardFrameRelief::rimWidth(4), 1.0);
  EXPECT_EQ(BoardFrameRelief::rimWidth(24), 3.0);
}

TEST(BoardFrameTest, LightAtTheTopLeftShadeAtTheBottomRightNothingInside) {
  const int side = 200;
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(QColor(128, 128, 128));
  {
    QPainter painter(&image);
    BoardFrameRelief::paint(painter, side, 10);
  }
  EXPECT_GT(qGray(image.pixel(20, 5)), 128);
  EXPECT_LT(qGray(image.pixel(side - 5, side - 20)), 128);
  EXPECT_EQ(image.pixel(side / 2, side / 2), QColor(128, 128, 128).rgb());
  // (15, 15) lies just inside the 10-wide frame, so the bevel ends at the frame's inner edge.
  EXPECT_EQ(image.pixel(15, 15), QColor(128, 128, 128).rgb());
}

TEST(BoardFrameTest, TileShowsItsOwnEighth) {
  const QSizeF picture(800, 800);
  struct Case {
    int index;
    QRectF source;
  };
  const Case cases[] = {{0, QRectF(0, 0, 100, 100)},
                        {63, QRectF(700, 700, 100, 100)},
                        {9, QRectF(100, 100, 100, 100)},
                        {56, QRectF(0, 700, 100, 100)}};
  // Index i maps to column i % 8 and row i / 8, with cells 800/8 = 100 wide: 63 → (700, 700), 9 →
  // (100, 100), 56 → (0, 700).
  for (const Case& c : cases) EXPECT_EQ(BoardTileImage::sourceRect(picture, c.index), c.source);
}

TEST(BoardFrameTest, TileDrawsTheThemePicture) {
  const auto& themes = boardThemes();
  const auto textured =
      std::find_if(themes.begin(), themes.end(), [](const auto& t) { return t.imagePath; });
  ASSERT_NE(textured, themes.end());
  BoardTileImage tile(*textured, 0);
  tile.resize(40, 40);
  const QImage drawn = tile.grab().toImage();
  EXPECT_EQ(qAlpha(drawn.pixel(20, 20)), 255);
}

}  // namespace
}  // namespace zorvathan
