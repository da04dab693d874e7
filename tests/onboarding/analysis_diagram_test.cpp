// The analysis lesson: its fixed game against the rules core, the graph's seek and the line
// switch.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>

#include "rules/chess_board.h"
#include "ui/kit/review_graph.h"
#include "ui/kit/variation_bar.h"
#include "ui/screens/onboarding/analysis_diagram.h"

namespace zorvathan {
namespace {

// Replays every line of every lesson step on a fresh board. Legality is checked through
// movesForPiece and the resulting piece placement through the board's FEN.
TEST(AnalysisLessonTest, EveryLineIsPlayableAndItsPositionsMatch) {
  // Each ply is a legal move of the position before it and leads to the position it names.
  for (const LessonStep& step : analysisLessonSteps()) {
    for (const LessonLine& line : step.lines) {
      ChessBoard board;
      for (std::size_t i = 0; i < line.size(); ++i) {
        SCOPED_TRACE(line[i].san.toStdString());
        // from and to are tile indices 0 to 63 into board.tiles. An empty from square fails the
        // test.
        const ChessPiecePtr piece = board.tiles[std::size_t(line[i].from)];
        ASSERT_TRUE(piece);
        const std::vector<int> targets = board.movesForPiece(*piece);
        // The board marks castling by the king's square; the rules enter it on the rook's.
        int to = line[i].to;
        if (line[i].san.startsWith(QStringLiteral("O-O")) &&
            std::find(targets.begin(), targets.end(), to) == targets.end()) {
          // From the e-file king square, 3 to the right is the h-file rook square, so e1 60
          // becomes h1 63.
          to = line[i].from + 3;
        }
        ASSERT_NE(std::find(targets.begin(), targets.end(), to), targets.end());
        board.push(Move{line[i].from, to, ChessPieceType::promotion});
        // After an even ply index, a White move, Black is to move.
        const Player next = i % 2 == 0 ? Player::player2 : Player::player1;
        // Only the first FEN field, the piece placement, is compared, so side to move, castling
        // rights and clocks cannot fail the check.
        EXPECT_EQ(QString::fromStdString(board.toFen(next)).section(QLatin1Char(' '), 0, 0),
                  line[i].fen.section(QLatin1Char(' '), 0, 0));
      }
    }
  }
}

TEST(AnalysisLessonTest, GraphFollowsTheLineFromLevel) {
  // The fixed game gives 14 reviewed moves. Move 8 is the blunder that takes White from 0.502 to
  // 0.046, and the reply after it carries no mark.
  const auto reviewed = analysisReviewedMoves(analysisGame());
  ASSERT_EQ(reviewed.size(), 14u);
  EXPECT_DOUBLE_EQ(reviewed[0]->whiteBefore, 0.545);
  EXPECT_DOUBLE_EQ(reviewed[8]->whiteBefore, 0.502);
  EXPECT_DOUBLE_EQ(reviewed[8]->whiteAfter, 0.046);
  EXPECT_EQ(reviewed[8]->mark, MoveMark::blunder);
  EXPECT_FALSE(reviewed[9]->mark);
}

class AnalysisDiagramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    diagram.resize(720, 900);
    diagram.show();
    settle();
  }
  // Dispatches pending deferred deletions, so objects queued for deletion are gone before later
  // findChild lookups.
  static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  AnalysisDiagram diagram;
};

TEST_F(AnalysisDiagramTest, StepsOpenWhereTheyTeach) {
  // Step 0 opens at position 9 with no arrow. Each later step sets its own position, arrow and
  // shown line.
  EXPECT_EQ(diagram.position(), 9);
  EXPECT_EQ(diagram.arrow(), std::nullopt) << "Qxg2 has no better move";
  diagram.goToStep(1);
  EXPECT_EQ(diagram.position(), 8);
  EXPECT_EQ(diagram.arrow(), (LessonArrow{34, 13, true}));  // c4-f7 for White
  diagram.goToStep(2);
  EXPECT_EQ(diagram.line(), 1);
  EXPECT_EQ(diagram.position(), 10);
  EXPECT_EQ(diagram.arrow(), std::nullopt);
  ASSERT_NE(diagram.lineSwitch(), nullptr);
  EXPECT_EQ(diagram.lineSwitch()->index(), 1);
  EXPECT_EQ(diagram.lineSwitch()->count(), 2);
}

TEST_F(AnalysisDiagramTest, TheLineSwitchShowsWhereTheLinesPart) {
  diagram.goToStep(3);
  diagram.showLine(0);
  settle();
  EXPECT_EQ(diagram.line(), 0);
  EXPECT_EQ(diagram.position(), 8);
  EXPECT_EQ(diagram.arrow(), (LessonArrow{34, 13, true}));
  EXPECT_NE(diagram.findChild<QWidget*>(QStringLiteral("analysis-result")), nullptr);
  diagram.showLine(1);
  settle();
  EXPECT_EQ(diagram.position(), 9);
  EXPECT_EQ(diagram.findChild<QWidget*>(QStringLiteral("analysis-result")), nullptr);
  // A step without better moves shows a line at its end.
  diagram.goToStep(2);
  diagram.showLine(0);
  settle();
  EXPECT_EQ(diagram.position(), 8);
  EXPECT_EQ(diagram.findChild<QWidget*>(QStringLiteral("analysis-result")), nullptr);
  diagram.showLine(1);
  EXPECT_EQ(diagram.position(), 10);
}

TEST_F(AnalysisDiagramTest, GraphAndChipsSeekPositions) {
  ReviewGraph* graph = diagram.graph();
  ASSERT_NE(graph, nullptr);
  // The graph starts on the diagram's current position.
  EXPECT_EQ(graph->data().current, 9);
  // A press at the graph's left edge shows the start, at its right edge the last position.
  QTest::mousePress(graph, Qt::LeftButton, {}, QPoint(2, graph->height() / 2));
  // Seeking moves the diagram and the graph's own current position together and clears the arrow.
  EXPECT_EQ(diagram.position(), 0);
  EXPECT_EQ(graph->data().current, 0);
  EXPECT_EQ(diagram.arrow(), std::nullopt);
  QTest::mouseRelease(graph, Qt::LeftButton, {}, QPoint(2, graph->height() / 2));
  QTest::mousePress(graph, Qt::LeftButton, {}, QPoint(graph->width() - 2, graph->height() / 2));
  // The right edge selects 14, the position after the last of the 14 reviewed moves.
  EXPECT_EQ(diagram.position(), 14);
  QTest::mouseRelease(graph, Qt::LeftButton, {}, QPoint(graph->width() - 2, graph->height() / 2));
  settle();
  // Chips are found by the object name analysis-move-N; clicking chip 6 selects position 6.
  auto* chip = diagram.findChild<QAbstractButton*>(QStringLiteral("analysis-move-6"));
  ASSERT_NE(chip, nullptr);
  chip->click();
  EXPECT_EQ(diagram.position(), 6);
  // A position past the last one is clamped to 14.
  diagram.goToPosition(40);
  EXPECT_EQ(diagram.position(), 14);
}

}  // namespace
}  // namespace zorvathan
