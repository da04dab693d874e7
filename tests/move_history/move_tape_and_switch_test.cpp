/*
 * Drives a MoveTape widget and a VariationSwitch through Qt test events and checks what they show
 * and report. Before each tape test, the MoveTapeTest fixture sizes the tape to 240 by 24, records
 * every position passed to its seek callback and shows the tape. Each test then calls setData and
 * pumps events so the tape can lay out and scroll. It reads back tile geometry, the scroll offset
 * and the follows flag. Tile rectangles span the whole tape, so the fixture subtracts scrollOffset
 * to get view coordinates. The VariationSwitch cases are parameterised over the shown line, the
 * line count, the arrow pressed and the line expected back.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "move_history_test_support.h"
#include "support/widget_test_support.h"
#include "ui/kit/variation_bar.h"
#include "ui/screens/game/move_tape.h"

namespace zorvathan {
namespace {

// Twelve plies, with a mistake on ply 1 and a blunder on ply 5. current counts the plies played,
// so 0 is the start and 12 is after the last ply.
MoveTapeData sampleTape(int current) {
  MoveTapeData data;
  data.plies = {"e4", "e5", "Nf3", "Nc6", "Bb5", "a6", "Ba4", "Nf6", "O-O", "Be7", "Re1", "b5"};
  // One mark slot per ply, empty unless set below, so marks and plies stay the same length.
  data.marks.assign(data.plies.size(), std::nullopt);
  data.marks[1] = MoveMark::mistake;
  data.marks[5] = MoveMark::blunder;
  data.current = current;
  return data;
}

class MoveTapeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tape.resize(240, 24);
    tape.setOnSeek([this](int position) { seeks.push_back(position); });
    tape.show();
  }
  const MoveTapeTile& tile(int ply) const { return tape.tiles().at(ply); }
  // Tile rects are laid out along the whole tape, so the scroll offset is subtracted. On the 240
  // wide tape, a centred tile gives 120.
  double tileCentreInView(int ply) const {
    const QRect geometry = tile(ply).rect;
    return geometry.x() + geometry.width() / 2.0 - tape.scrollOffset();
  }
  // Sends the event straight to the tape with the left button as its cause and `buttons` as the
  // held state, so a drag can be built from separate press, move and release events.
  void sendMouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, tape.mapToGlobal(at), Qt::LeftButton, buttons, {});
    QCoreApplication::sendEvent(&tape, &event);
  }

  MoveTape tape;
  std::vector<int> seeks;
};

TEST_F(MoveTapeTest, TilesCarryNumbersMarksAndTheCurrentBox) {
  tape.setData(sampleTape(2));
  EXPECT_EQ(tile(0).text(), QStringLiteral("1. e4"));
  EXPECT_EQ(tile(1).text(), QStringLiteral("e5?"));
  EXPECT_EQ(tile(4).text(), QStringLiteral("3. Bb5"));
  EXPECT_EQ(tile(5).text(), QStringLiteral("a6??"));
  // The current ply is the last played one: bold on the gold box; later plies are faded.
  EXPECT_TRUE(tile(1).box.has_value());
  EXPECT_EQ(tile(1).runs.front().font.weight(), QFont::Bold);
  EXPECT_FALSE(tile(0).box.has_value());
  EXPECT_EQ(tile(0).runs.front().color.alphaF(), 1.0);
  // Tile 2 is the first ply not yet played at position 2, so it is drawn at 0.45 opacity.
  EXPECT_NEAR(tile(2).runs.front().color.alphaF(), 0.45, 0.01);
  // No result was given, so no result tile exists.
  EXPECT_FALSE(tape.resultTile());
  // A move's place is as wide as its text and the box's insets; the moves follow each other.
  EXPECT_EQ(tile(1).rect.width(), styledRunsSize(tile(1).runs, tile(1).box).width());
  EXPECT_EQ(tile(1).rect.height(), tape.height());
  EXPECT_GT(tile(1).rect.left(), tile(0).rect.right());

  MoveTapeData finished = sampleTape(12);
  finished.result = QStringLiteral("1-0");
  tape.setData(finished);
  ASSERT_TRUE(tape.resultTile());
  EXPECT_EQ(tape.resultTile()->text(), QStringLiteral("1-0"));
  // With result 1-0 at position 12, the result tile is placed after the last ply, tile 11.
  EXPECT_GT(tape.resultTile()->rect.x(), tile(11).rect.right());
}

TEST_F(MoveTapeTest, TappingATileSeeksThePositionAfterIt) {
  tape.setData(sampleTape(8));
  testing::pumpEvents();
  // Tile 7 holds the eighth ply, so tapping it asks for position 8, the position after that ply.
  testing::clickTapeTile(tape, 7);
  ASSERT_EQ(seeks, std::vector<int>{8});
  // Scrolled by hand, the tap still finds the move under it.
  tape.setData(sampleTape(12));
  testing::pumpEvents();
  // At position 12 the tape has scrolled to keep the last ply centred, so the click below must
  // correct for the offset. Tile 10 gives position 11.
  ASSERT_GT(tape.scrollOffset(), 0);
  testing::clickTapeTile(tape, 10);
  EXPECT_EQ(seeks, (std::vector<int>{8, 11}));
  // Between two moves is no move.
  const int gap = tile(10).rect.right() + 3 - tape.scrollOffset();
  QTest::mouseClick(&tape, Qt::LeftButton, {}, QPoint(gap, 12));
  EXPECT_EQ(seeks.size(), 2u);
}

TEST_F(MoveTapeTest, KeepsTheCurrentMoveCentredUntilTheUserDrags) {
  tape.setData(sampleTape(8));
  testing::pumpEvents();
  EXPECT_TRUE(tape.follows());
  // At position 8 the eighth ply, tile 7, sits at the tape's centre: 120 of 240.
  EXPECT_NEAR(tileCentreInView(7), 120, 1);

  const int before = tape.scrollOffset();
  // Dragging 50 px right from the centre moves the content right, so the offset falls by 50 and
  // following stops.
  sendMouse(QEvent::MouseButtonPress, {120, 12}, Qt::LeftButton);
  sendMouse(QEvent::MouseMove, {170, 12}, Qt::LeftButton);
  sendMouse(QEvent::MouseButtonRelease, {170, 12}, Qt::NoButton);
  EXPECT_FALSE(tape.follows());
  EXPECT_EQ(tape.scrollOffset(), before - 50);
  EXPECT_TRUE(seeks.empty());  // a drag is no tap

  // A rebuild with the same position leaves the user's scroll alone...
  MoveTapeData same = sampleTape(8);
  // Only the result differs, so the current position is still 8.
  same.result = QStringLiteral("*");
  tape.setData(same);
  testing::pumpEvents();
  EXPECT_EQ(tape.scrollOffset(), before - 50);
  // ... the next position recentres.
  tape.setData(sampleTape(10));
  testing::pumpEvents();
  EXPECT_TRUE(tape.follows());
  EXPECT_NEAR(tileCentreInView(9), 120, 1);
}

TEST_F(MoveTapeTest, PaintsEachMoveInSightAsALabelWouldWhereverTheTapeIsScrolled) {
  tape.setData(sampleTape(8));
  testing::pumpEvents();
  // Requires a scrolled tape, so the comparison below covers painting at a nonzero offset.
  ASSERT_GT(tape.scrollOffset(), 0);
  for (int ply : {6, 7, 8}) {
    const QRect inView = tile(ply).rect.translated(-tape.scrollOffset(), 0);
    ASSERT_TRUE(tape.rect().contains(inView)) << ply;
    // Each visible tile's pixels must equal what labelPainting produces for the same runs, box and
    // size.
    EXPECT_EQ(testing::paintedPart(tape, inView), testing::labelPainting(tile(ply).runs, tile(ply).box,
                                                            tile(ply).rect.size()))
        << ply;
  }
}

TEST_F(MoveTapeTest, TheStartPositionScrollsToTheBeginning) {
  tape.setData(sampleTape(12));
  testing::pumpEvents();
  EXPECT_GT(tape.scrollOffset(), 0);
  // Position 0 has no current ply to centre on, and the tape returns to offset 0.
  tape.setData(sampleTape(0));
  testing::pumpEvents();
  EXPECT_EQ(tape.scrollOffset(), 0);
}

// The line shown, the number of lines, the object name of the arrow to press, and the index the
// switch must report.
struct SwitchCase {
  int index;
  int count;
  const char* arrow;
  int selected;
};

class VariationSwitchTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(VariationSwitchTest, ArrowsWrapAround) {
  const SwitchCase& c = GetParam();
  VariationSwitch line;
  line.setLines(c.index, c.count);
  std::vector<int> selected;
  line.setOnSelect([&](int index) { selected.push_back(index); });
  line.show();
  auto* arrow = line.findChild<StyledRunsLabel*>(c.arrow);
  ASSERT_TRUE(arrow);
  // The tap target reaches beyond the glyph.
  QTest::mouseClick(arrow, Qt::LeftButton, {}, QPoint(2, arrow->height() / 2));
  EXPECT_EQ(selected, std::vector<int>{c.selected});
  // The counter is one-based, so index 2 of 3 reads 3/3. It still shows c.index after the click,
  // because the press only reports a choice through the callback.
  EXPECT_EQ(line.findChild<StyledRunsLabel*>("variation-count")->text(),
            QStringLiteral("%1/%2").arg(c.index + 1).arg(c.count));
}

// Previous from the first line and next from the last line wrap. Previous from 0 of 3 gives 2, and
// with two lines both arrows from 0 reach 1.
INSTANTIATE_TEST_SUITE_P(Lines, VariationSwitchTest,
                         ::testing::Values(SwitchCase{0, 2, "variation-next", 1},
                                           SwitchCase{0, 2, "variation-previous", 1},
                                           SwitchCase{0, 3, "variation-previous", 2},
                                           SwitchCase{2, 3, "variation-next", 0},
                                           SwitchCase{1, 3, "variation-previous", 0}));

// Branch is shown only after setShowLabel(true). Hiding it narrows the width hint, and setHeight
// fixes the hinted height.
TEST(VariationSwitchLabel, ShownOnlyWhenAsked) {
  VariationSwitch line;
  line.setLines(0, 2);
  line.setShowLabel(true);
  auto* label = line.findChild<StyledRunsLabel*>("variation-label");
  ASSERT_TRUE(label);
  EXPECT_FALSE(label->isHidden());
  EXPECT_EQ(label->text(), QStringLiteral("Branch"));
  const int withLabel = line.sizeHint().width();
  line.setShowLabel(false);
  EXPECT_TRUE(label->isHidden());
  EXPECT_LT(line.sizeHint().width(), withLabel);
  line.setHeight(24);
  EXPECT_EQ(line.sizeHint().height(), 24);
}

}  // namespace
}  // namespace zorvathan
