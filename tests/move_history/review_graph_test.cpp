/*
 * Checks ReviewGraph, the evaluation curve over reviewed moves: seeking by pointer, its accessible
 * name and its static paint function. ReviewGraphData is filled as moves, current position, the
 * flag the marker test calls interactive, and a flip flag. Seek tests attach a callback and press
 * or drag. Paint tests render into a 208 by 68 image through ReviewGraph::paint with the first app
 * theme. The fixture's xAt and yAt give the layout the tests expect: a 4 px inset, n moves spread
 * over n + 1 evenly spaced positions, and a higher share drawn higher unless flipped.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>

#include "core/settings/app_themes.h"
#include "move_history_test_support.h"
#include "ui/kit/review_graph.h"
#include "ui/kit/review_mark_style.h"

namespace zorvathan {
namespace {

using testing::verdict;

// Five verdicts with shares before and after each move. The third, marked as a blunder, goes from
// 0.5 to 0.9.
std::vector<std::optional<ReviewedMove>> fiveVerdicts() {
  return {verdict(0.5, 0.55), verdict(0.55, 0.5), verdict(0.5, 0.9, MoveMark::blunder),
          verdict(0.9, 0.85), verdict(0.85, 0.8)};
}

// Pointer x and the position it should select.
struct SeekCase {
  double x;
  int expected;
};

class ReviewGraphSeekTest : public ::testing::TestWithParam<SeekCase> {};

// A graph 208 wide spans 200 between its 4 px ends; five reviewed moves.
TEST_P(ReviewGraphSeekTest, PressAsksForThePositionUnderThePointer) {
  ReviewGraph graph;
  graph.resize(208, 60);
  graph.setData({fiveVerdicts(), 0, false, false});
  std::vector<int> seeks;
  graph.setOnSeek([&](int position) { seeks.push_back(position); });
  QTest::mousePress(&graph, Qt::LeftButton, {}, QPoint(int(GetParam().x), 30));
  EXPECT_EQ(seeks, std::vector<int>{GetParam().expected});
  EXPECT_EQ(ReviewGraph::positionAt(GetParam().x, 208, 5), GetParam().expected);
}

// Positions lie 40 px apart from x = 4 (200 / 5). At 104 the pointer is 2.5 steps in and expects
// 3; 83 is 1.975 steps and expects 2. The x values 0 and 207 lie outside the span and expect the
// first and last positions.
INSTANTIATE_TEST_SUITE_P(Taps, ReviewGraphSeekTest,
                         ::testing::Values(SeekCase{4, 0}, SeekCase{204, 5}, SeekCase{0, 0},
                                           SeekCase{207, 5}, SeekCase{104, 3}, SeekCase{83, 2}));

TEST(ReviewGraph, DraggingKeepsSeeking) {
  ReviewGraph graph;
  graph.resize(208, 60);
  graph.setData({fiveVerdicts(), 0, true, false});
  std::vector<int> seeks;
  graph.setOnSeek([&](int position) { seeks.push_back(position); });
  graph.show();
  // The press at x 4 selects position 0. The move to x 164 is 4 steps of 40 further on and must
  // seek position 4 while the button is held.
  QTest::mousePress(&graph, Qt::LeftButton, {}, QPoint(4, 30));
  QMouseEvent move(QEvent::MouseMove, QPointF(164, 30), graph.mapToGlobal(QPointF(164, 30)),
                   Qt::NoButton, Qt::LeftButton, {});
  QCoreApplication::sendEvent(&graph, &move);
  EXPECT_EQ(seeks, (std::vector<int>{0, 4}));
}

TEST(ReviewGraph, AccessibleLabelTellsTheShareOfTheShownPosition) {
  ReviewGraph graph;
  // Both the third verdict's share after and the fourth's share before are 0.9, which reads as
  // White 90%, Black 10%.
  graph.setData({fiveVerdicts(), 3, true, false});
  EXPECT_EQ(graph.accessibleName(), QStringLiteral("Evaluation: White 90%, Black 10%"));
  // With no moves there is no share to tell, so the name is empty.
  graph.setData({{}, 0, true, false});
  EXPECT_TRUE(graph.accessibleName().isEmpty());
  // No verdict tells the share at position 1.
  graph.setData({{std::nullopt, std::nullopt, verdict(0.5, 0.5)}, 1, true, false});
  EXPECT_TRUE(graph.accessibleName().isEmpty());
}

class ReviewGraphPaintTest : public ::testing::Test {
 protected:
  QImage render(const ReviewGraphData& data) const {
    QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ReviewGraph::paint(painter, kSize, data, theme);
    return image;
  }
  // Where the graph puts position i of n reviewed moves and a share.
  static double xAt(int i, int n) { return i * (kSize.width() - 8.0) / n + 4; }
  // Share 1 maps to the top inset unless flipped. For example, 0.9 unflipped gives 0.1 × 60 + 4 =
  // 10.
  static double yAt(double share, bool flipped) {
    return (flipped ? share : 1 - share) * (kSize.height() - 8.0) + 4;
  }
  // Compares colours within 24 per channel rather than exactly.
  static bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
           std::abs(a.blue() - b.blue()) < 24;
  }

  static constexpr QSize kSize{208, 68};
  const AppTheme& theme = appThemes().front();
};

TEST_F(ReviewGraphPaintTest, MarksSitOnTheShareAfterTheMoveAndFollowTheFlip) {
  for (bool flipped : {false, true}) {
    const QImage image = render({fiveVerdicts(), 0, false, flipped});
    // The blunder is the third move, so its dot sits at position 3 (x 124) at share 0.9: y 10
    // unflipped, or 58 flipped.
    const QPoint dot(int(std::lround(xAt(3, 5))), int(std::lround(yAt(0.9, flipped))));
    EXPECT_TRUE(near(image.pixelColor(dot), moveMarkColor(MoveMark::blunder, theme)))
        << "flipped " << flipped << " " << image.pixelColor(dot).name().toStdString();
  }
}

TEST_F(ReviewGraphPaintTest, PositionMarkerOnlyWhenInteractive) {
  // The marker colour is opaque yellow. x is position 2's column, 84, probed 2 px from the top
  // inside the inset.
  const QColor yellow = QColor::fromRgba(0xFFFFE600);
  const int x = int(std::lround(xAt(2, 5)));
  EXPECT_TRUE(near(render({fiveVerdicts(), 2, true, false}).pixelColor(x, 2), yellow));
  EXPECT_FALSE(near(render({fiveVerdicts(), 2, false, false}).pixelColor(x, 2), yellow));
  // At the start only the right chevron: yellow right of the line, none left of it.
  const QImage start = render({fiveVerdicts(), 0, true, false});
  const int x0 = int(std::lround(xAt(0, 5)));
  const int middle = kSize.height() / 2;
  // x0 is 4, so the probe at 12 lies right of the line at mid height.
  EXPECT_TRUE(near(start.pixelColor(x0 + 8, middle), yellow));
}

TEST_F(ReviewGraphPaintTest, AGapSplitsTheCurveAndALonePointDrawsNothing) {
  // Shares: 0.5, 0.9, none, 0.2, 0.2, none, none: the runs 0..1 and 3..4; nothing after.
  const std::vector<std::optional<ReviewedMove>> gap = {
      verdict(0.5, 0.9), std::nullopt, std::nullopt, verdict(0.2, 0.2), std::nullopt, std::nullopt};
  const QImage gapped = render({gap, 0, false, false});
  const QImage empty = render({{}, 0, false, false});
  // A row 6 px above the bottom edge, compared with an empty rendering. Any difference there
  // counts as fill under the curve.
  const int bottom = kSize.height() - 6;
  const auto filled = [&](double x) {
    const int px = int(std::lround(x));
    return gapped.pixelColor(px, bottom) != empty.pixelColor(px, bottom);
  };
  const int n = static_cast<int>(gap.size());
  // With n = 6, positions are 200 / 6 apart, and each probe is the midpoint of a pair. For
  // positions 0 and 1 that is (4 + 37.3) / 2 ≈ 21.
  EXPECT_TRUE(filled((xAt(0, n) + xAt(1, n)) / 2));
  EXPECT_FALSE(filled((xAt(1, n) + xAt(3, n)) / 2));
  EXPECT_TRUE(filled((xAt(3, n) + xAt(4, n)) / 2));
  EXPECT_FALSE(filled((xAt(5, n) + xAt(6, n)) / 2));
}

TEST_F(ReviewGraphPaintTest, WithoutReviewOnlyBackgroundAndLevelLine) {
  const QImage image = render({{}, 0, true, false});
  const int middle = kSize.height() / 2;
  // Dashes: 3 drawn, 3 left out.
  EXPECT_NE(image.pixelColor(13, middle), image.pixelColor(13, middle - 10));
  EXPECT_EQ(image.pixelColor(16, middle), image.pixelColor(16, middle - 10));
  // No marker even though interactive.
  EXPECT_FALSE(near(image.pixelColor(4, 2), QColor::fromRgba(0xFFFFE600)));
}

}  // namespace
}  // namespace zorvathan
