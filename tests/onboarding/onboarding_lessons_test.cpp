// The Pieces page's lessons: the move diagram against the rules core, the castling animation as
// a function of its progress.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QVariantAnimation>
#include <algorithm>
#include <set>
#include <tuple>

#include "rules/chess_board.h"
#include "ui/screens/onboarding/castling_diagram.h"
#include "ui/screens/onboarding/game_mode_card.h"
#include "ui/screens/onboarding/game_mode_selector.h"
#include "ui/screens/onboarding/move_diagram.h"
#include "ui/screens/onboarding/placement_rules_diagram.h"
#include <QAbstractButton>

namespace zorvathan {
namespace {

// Row 0 is the top rank, so a8 is 0 and h1 is 63.
int tileOf(const LessonSquare& square) {
  return square.row * 8 + square.col;
}

// The rules core's targets of `type` alone on the lesson square (kings out of its lines).
struct RulesTargets {
  // Every target square of the piece.
  std::set<int> all;
  // The targets a knight's step away from the origin.
  std::set<int> leaps;
};
RulesTargets rulesTargets(ChessPieceType type) {
  CustomGameSetup setup;
  const auto add = [&](int id, ChessPieceType pieceType, Player side, int tile) {
    auto piece = std::make_shared<ChessPiece>();
    piece->id = id;
    piece->type = pieceType;
    piece->player = side;
    piece->tile = tile;
    setup.pieces.push_back(piece);
  };
  // Each side needs a king for the setup; the corners keep them clear of the squares being
  // counted.
  add(1, ChessPieceType::king, Player::player1, 63);  // h1
  add(2, ChessPieceType::king, Player::player2, 0);   // a8
  add(3, type, Player::player1, tileOf(kMoveDiagramOrigin));
  ChessBoard board = ChessBoard::fromSetup(setup);
  const ChessPiecePtr piece = board.tiles[std::size_t(tileOf(kMoveDiagramOrigin))];
  const std::vector<int> targets = board.movesForPiece(*piece);
  RulesTargets result;
  result.all = {targets.begin(), targets.end()};
  for (int tile : targets) {
    const int dr = std::abs(tile / 8 - kMoveDiagramOrigin.row);
    const int dc = std::abs(tile % 8 - kMoveDiagramOrigin.col);
    // A target differing by 1 row and 2 columns, or 2 and 1, is a leap; the test treats every
    // other target as a slide.
    if ((dr == 1 && dc == 2) || (dr == 2 && dc == 1)) result.leaps.insert(tile);
  }
  return result;
}

TEST(MoveDiagramTest, DotsAreTheRulesCoreMovesSplitIntoSlidesAndLeaps) {
  struct Case {
    ChessPieceType type;
    std::size_t slides;
  };
  // Expected slide squares per piece. Each piece also has all 8 leaps, which requires the origin
  // to be at least two squares from every edge.
  for (const Case& c : {Case{ChessPieceType::amazon, 27}, Case{ChessPieceType::archbishop, 13},
                        Case{ChessPieceType::chancellor, 14}}) {
    SCOPED_TRACE(pieceTypeToString(c.type));
    const LessonMoves moves = moveDiagramMoves(c.type);
    std::set<int> slides;
    std::set<int> leaps;
    for (const LessonSquare& s : moves.slides) slides.insert(tileOf(s));
    for (const LessonSquare& s : moves.leaps) leaps.insert(tileOf(s));
    EXPECT_EQ(moves.slides.size(), c.slides);
    // A set smaller than the list means some square is listed twice.
    EXPECT_EQ(slides.size(), c.slides) << "a square is dotted twice";
    EXPECT_EQ(leaps.size(), 8u);
    const RulesTargets rules = rulesTargets(c.type);
    std::set<int> dotted = slides;
    dotted.insert(leaps.begin(), leaps.end());
    EXPECT_EQ(dotted, rules.all);
    EXPECT_EQ(leaps, rules.leaps);
    // Slides and leaps must not overlap, and the origin itself is never dotted.
    EXPECT_EQ(dotted.size(), slides.size() + leaps.size()) << "a leap is also a slide";
    EXPECT_FALSE(dotted.count(tileOf(kMoveDiagramOrigin)));
  }
}

TEST(MoveDiagramTest, OpensOnTheZorvathanAndSwitchesPieces) {
  MoveDiagram diagram;
  // A new diagram shows the amazon first, and select switches the piece.
  EXPECT_EQ(diagram.selectedPiece(), ChessPieceType::amazon);
  diagram.select(ChessPieceType::chancellor);
  EXPECT_EQ(diagram.selectedPiece(), ChessPieceType::chancellor);
}

TEST(CastlingDiagramTest, FrameAtTheKeyMoments) {
  struct Moment {
    double t;
    double kingSquare;
    double target;
    double dot;
    double progress;
  };
  // 0 ms, 832 ms (target starts), 988 ms, 1144 ms (target full, dot starts fading), 1508 ms
  // (dot gone, pieces start), 1872 ms (king square gone), halfway, 2392 ms (arrived), 2600 ms.
  const Moment moments[] = {
      {0.0, 1, 0, 1, 0},       {0.32, 1, 0, 1, 0},     {0.38, 1, 0.5, 1, 0},
      {0.44, 1, 1, 1, 0},      {0.51, 1, 1, 0.5, 0},   {0.58, 1, 1, 0, 0},
      {0.65, 0.5, 1, 0, -1},   {0.72, 0, 1, 0, -1},    {0.75, 0, 0.85, 0, 0.5169},
      {0.82, 0, 0.5, 0, -1},   {0.92, 0, 0, 0, 1},     {1.0, 0, 0, 0, 1},
  };
  // Each moment is a time t as a fraction of the 2600 ms run (0.32 × 2600 = 832 ms), with the
  // expected king square, target and hint dot opacities and the move progress. A progress of -1
  // leaves it unchecked.
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.t);
    const CastlingFrame frame = castlingFrameAt(m.t);
    EXPECT_NEAR(frame.kingSquareOpacity, m.kingSquare, 1e-9);
    EXPECT_NEAR(frame.targetOpacity, m.target, 1e-9);
    EXPECT_NEAR(frame.hintDotOpacity, m.dot, 1e-9);
    // Move progress is checked only where given, within 1e-3 since it is eased.
    if (m.progress >= 0) {
      EXPECT_NEAR(frame.moveProgress, m.progress, 1e-3);
    }
  }
  // The eased move starts slowly and ends slowly, and never goes back.
  EXPECT_LT(castlingFrameAt(0.60).moveProgress, (0.60 - 0.58) / 0.34);
  EXPECT_GT(castlingFrameAt(0.90).moveProgress, (0.90 - 0.58) / 0.34);
  double last = 0;
  // Samples every 20 ms across the whole run, so any step where progress falls back is caught.
  for (int ms = 0; ms <= 2600; ms += 20) {
    const double progress = castlingFrameAt(ms / 2600.0).moveProgress;
    EXPECT_GE(progress, last);
    last = progress;
  }
}

TEST(CastlingDiagramTest, PiecesTravelBetweenTheSidesSquares) {
  const CastlingData king = castlingDataFor(CastlingSide::kingSide);
  EXPECT_EQ(king.kingFrom, 4);
  EXPECT_EQ(king.kingTo, 6);
  EXPECT_EQ(king.rookFrom, 7);
  EXPECT_EQ(king.rookTo, 5);
  const CastlingData queen = castlingDataFor(CastlingSide::queenSide);
  EXPECT_EQ(queen.kingTo, 2);
  EXPECT_EQ(queen.rookFrom, 0);
  EXPECT_EQ(queen.rookTo, 3);
  // Squares of 122 (a strip 976 wide): the piece box starts 0.09 of a square in.
  EXPECT_DOUBLE_EQ(castlingPieceLeft(0, 3, 0.0, 122), 0.09 * 122);
  EXPECT_DOUBLE_EQ(castlingPieceLeft(0, 3, 1.0, 122), 3 * 122 + 0.09 * 122);
  EXPECT_DOUBLE_EQ(castlingPieceLeft(4, 2, 0.5, 100), 300 + 9);
}

TEST(CastlingDiagramTest, TapRestartsAndANewSideStops) {
  CastlingDiagram diagram;
  // Runs last 2600 ms, so 1300 ms is halfway.
  EXPECT_EQ(diagram.animation()->duration(), 2600);
  diagram.playAnimation();
  ASSERT_TRUE(diagram.isRunning());
  diagram.animation()->setCurrentTime(1300);
  EXPECT_NEAR(diagram.progress(), 0.5, 1e-9);
  // Playing again mid-run restarts from the beginning instead of continuing.
  diagram.playAnimation();
  EXPECT_TRUE(diagram.isRunning());
  EXPECT_LT(diagram.progress(), 0.1);
  // The side already shown neither resets nor stops a run.
  diagram.animation()->setCurrentTime(1300);
  diagram.setSide(CastlingSide::kingSide);
  EXPECT_TRUE(diagram.isRunning());
  EXPECT_NEAR(diagram.progress(), 0.5, 1e-9);
  // kingSide is the side already shown; switching to queenSide stops the run and resets progress
  // to 0.
  diagram.setSide(CastlingSide::queenSide);
  EXPECT_FALSE(diagram.isRunning());
  EXPECT_EQ(diagram.progress(), 0.0);
  // A run that ends shows the starting position again.
  diagram.playAnimation();
  diagram.animation()->setCurrentTime(2600);
  EXPECT_FALSE(diagram.isRunning());
  EXPECT_EQ(diagram.progress(), 0.0);
}

// The strip is the white pieces' first rank, coloured as on a board: a1 dark, b1 light.
TEST(CastlingDiagramTest, TheStripIsTheFirstRank) {
  CastlingDiagram diagram;
  diagram.resize(800, 400);
  diagram.show();
  QCoreApplication::processEvents();
  auto* strip = diagram.findChild<QWidget*>(QStringLiteral("castling-demo-board"));
  ASSERT_NE(strip, nullptr);
  const QImage image = strip->grab().toImage();
  // The square size assumes the strip draws at most 976 wide, split into 8 files.
  const double square = std::min<double>(strip->width(), 976) / 8.0;
  const auto lightness = [&](int file) {
    // A corner of the square, away from the piece and the highlights' centre.
    return image.pixelColor(int((file + 0.15) * square), int(0.15 * square)).lightnessF();
  };
  // a1 and c1 must both be darker than b1.
  EXPECT_LT(lightness(0), lightness(1));
  EXPECT_LT(lightness(2), lightness(1));
}

TEST(GameModeSelectorTest, AtMostOneCardIsOpen) {
  GameModeSelector selector;
  selector.resize(600, 800);
  // Reads which of the four cards are expanded, in order.
  const auto open = [&] {
    std::vector<bool> shown;
    for (GameModeCard* card : selector.cards()) shown.push_back(card->isExpanded());
    return shown;
  };
  EXPECT_EQ(open(), (std::vector<bool>{false, false, false, false}));
  selector.cards()[2]->click();
  EXPECT_EQ(selector.expandedIndex(), 2);
  EXPECT_EQ(open(), (std::vector<bool>{false, false, true, false}));
  EXPECT_TRUE(selector.cards()[2]->showsDetails());
  // Opening another card closes the open one and hides its details.
  selector.cards()[0]->click();
  EXPECT_EQ(open(), (std::vector<bool>{true, false, false, false}));
  EXPECT_FALSE(selector.cards()[2]->showsDetails());
  // Clicking the open card again closes it and leaves no expanded index.
  selector.cards()[0]->click();
  EXPECT_EQ(selector.expandedIndex(), std::nullopt);
  EXPECT_EQ(open(), (std::vector<bool>{false, false, false, false}));
}

TEST(GameModeSelectorTest, NarrowCardsDropTheBadgeThenTheChevron) {
  GameModeSelector selector;
  selector.resize(600, 600);
  selector.show();
  GameModeCard* card = selector.cards()[1];
  for (const auto& [width, badge, chevron] :
       {std::tuple{400, true, true}, std::tuple{170, false, true}, std::tuple{140, false, false}}) {
    card->resize(width, 80);
    EXPECT_EQ(card->showsBadge(), badge) << width;
    EXPECT_EQ(card->showsChevron(), chevron) << width;
  }
}

TEST(PlacementRulesDiagramTest, EachStepSpendsWhatItsBarShows) {
  // The points of every step are the army weight of its pieces (the king weighs nothing).
  const int expected[4] = {19, 35, 39, 39};
  for (int i = 0; i < 4; ++i) {
    const PlacementStep& step = placementSteps()[std::size_t(i)];
    int weight = 0;
    // Sums weights over the grid, skipping empty squares.
    for (const auto& row : step.pieces) {
      for (const auto& piece : row) {
        if (piece) weight += pieceTypeArmyWeight(*piece);
      }
    }
    EXPECT_EQ(step.points, expected[i]) << i;
    EXPECT_EQ(weight, step.points) << i;
  }
  // The invalid step marks the gap on rank 3 and the pawns beyond it in red.
  const PlacementStep& invalid = placementSteps()[3];
  // Row 5 is rank 3 when row 0 is rank 8. The gap square there is empty and red, the square at row
  // 3, column 2 beyond it is red, and a1 (row 7, column 0) is unmarked.
  EXPECT_FALSE(invalid.pieces[5][3]);
  EXPECT_EQ(invalid.highlights[5][3], PlacementStep::Highlight::red);
  EXPECT_EQ(invalid.highlights[3][2], PlacementStep::Highlight::red);
  EXPECT_EQ(invalid.highlights[7][0], PlacementStep::Highlight::none);
}

TEST(PlacementRulesDiagramTest, BackAndNextStayWithinTheSteps) {
  PlacementRulesDiagram diagram;
  // Finds the visible button among possibly several children with that object name.
  const auto shown = [&](const char* name) {
    for (auto* button : diagram.findChildren<QAbstractButton*>(QString::fromLatin1(name))) {
      if (button->isVisibleTo(&diagram)) {
        return button;
      }
    }
    return static_cast<QAbstractButton*>(nullptr);
  };
  // Flushes deferred deletions so buttons queued for deletion no longer count as children.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(shown("onboarding-back"), nullptr);
  ASSERT_NE(shown("onboarding-next"), nullptr);
  // Three Next clicks move from step 0 to the last step, 3.
  for (int i = 0; i < 3; ++i) {
    shown("onboarding-next")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_EQ(diagram.step(), 3);
  EXPECT_EQ(shown("onboarding-next"), nullptr);
  ASSERT_NE(shown("onboarding-back"), nullptr);
  // goTo past the last step leaves the step at 3.
  diagram.goTo(4);
  EXPECT_EQ(diagram.step(), 3);
  shown("onboarding-back")->click();
  EXPECT_EQ(diagram.step(), 2);
}

}  // namespace
}  // namespace zorvathan
