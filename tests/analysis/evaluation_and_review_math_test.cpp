/*
 * Checks the evaluation and review arithmetic against fixed numbers. PositionEvaluation turns an
 * engine score from the mover's side into white's share and percentages. GameReview turns shares
 * back into centipawns, measures and marks a move's loss, fills graph gaps and scores accuracy,
 * and ReviewSummary counts one side's marks. Each table row is a worked example that the math must
 * reproduce within the stated tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "core/analysis/game_review.h"
#include "core/analysis/position_evaluation.h"

namespace zorvathan {
namespace {

constexpr Player white = Player::player1;
constexpr Player black = Player::player2;

TEST(PositionEvaluationTest, ShareFromScoreTable) {
  struct Case {
    int cp, mate;
    Player side;
    double whiteShare;
    int whiteMate, whitePercent;
  };
  for (const Case& c : {
           Case{200, 0, white, 0.6792, 0, 68},
           Case{200, 0, black, 0.3208, 0, 32},
           Case{0, 0, white, 0.5, 0, 50},
           Case{0, 0, black, 0.5, 0, 50},
           Case{-200, 0, white, 0.3208, 0, 32},
           Case{3, 3, black, 0.0, -3, 0},
           Case{0, 2, white, 1.0, 2, 100},
           Case{0, -4, white, 0.0, -4, 0},
           Case{0, -1, black, 1.0, 1, 100},
       }) {
    const PositionEvaluation value = PositionEvaluation::fromScore(c.cp, c.mate, c.side);
    EXPECT_NEAR(value.whiteShare, c.whiteShare, 5e-5) << c.cp << " " << c.mate;
    EXPECT_EQ(value.mate, c.whiteMate) << c.cp << " " << c.mate;
    EXPECT_EQ(value.whitePercent(), c.whitePercent) << c.cp << " " << c.mate;
    EXPECT_EQ(value.blackPercent(), 100 - c.whitePercent);
    EXPECT_EQ(value.percentFor(white), c.whitePercent);
    EXPECT_EQ(value.percentFor(black), 100 - c.whitePercent);
  }
}

TEST(PositionEvaluationTest, FinishedGamesAndText) {
  // A finished game needs no search: the winner gets the whole share, and a draw (nullopt) splits
  // it evenly.
  EXPECT_EQ(PositionEvaluation::finished(white), (PositionEvaluation{1.0, 0}));
  EXPECT_EQ(PositionEvaluation::finished(black), (PositionEvaluation{0.0, 0}));
  const PositionEvaluation draw = PositionEvaluation::finished(std::nullopt);
  EXPECT_EQ(draw, (PositionEvaluation{0.5, 0}));
  EXPECT_EQ(draw.whitePercent(), 50);
  EXPECT_EQ(draw.blackPercent(), 50);
  EXPECT_EQ(PositionEvaluation::fromScore(200, 0, white).toString(),
            "PositionEvaluation(white 68%, mate 0)");
  // Halves round away from zero; out-of-range shares are clamped.
  EXPECT_EQ((PositionEvaluation{0.675, 0}).whitePercent(), 68);
  EXPECT_EQ((PositionEvaluation{0.125, 0}).whitePercent(), 13);
  EXPECT_EQ((PositionEvaluation{1.2, 0}).whitePercent(), 100);
  EXPECT_EQ((PositionEvaluation{-0.1, 0}).whitePercent(), 0);
}

// centipawns inverts the logistic share and is capped at ±2000. Shares of 1.0, 0.0 or as close as
// 0.9999999 land on the cap instead of infinity, and NaN maps to 0.
TEST(GameReviewTest, CentipawnsFromShareTable) {
  struct Case {
    double share, cp;
  };
  for (const Case& c :
       {Case{0.5, 0.0}, Case{0.6792, 200.0}, Case{0.3208, -200.0}, Case{1.0, 2000.0},
        Case{0.0, -2000.0}, Case{0.9999999, 2000.0}, Case{std::nan(""), 0.0}}) {
    EXPECT_NEAR(GameReview::centipawns(c.share), c.cp, 0.2) << c.share;
  }
  // Round trip with the logistic share.
  for (int cp : {-1500, -310, -1, 0, 45, 700, 1999}) {
    // Values strictly inside the cap survive the round trip to within 1e-6.
    EXPECT_NEAR(GameReview::centipawns(shareFromCentipawns(cp)), cp, 1e-6) << cp;
  }
}

// Loss is the drop in the mover's own share, floored at zero, so 0.40 to 0.45 loses nothing.
// cpLoss is the same drop in centipawns: 0.62 is about 130.55 and 0.50 is 0. The mark weighs both,
// so 0.99 to 0.91 loses only 0.08 of share but 608.4 cp and is a blunder, while a 0.12 loss worth
// 130.55 cp is only a mistake.
TEST(GameReviewTest, LossesAndMarksTable) {
  struct Case {
    Player side;
    double before, after;  // the mover's share
    double loss, cpLoss;
    std::optional<MoveMark> mark;
  };
  for (const Case& c : {
           Case{white, 0.62, 0.50, 0.12, 130.55, MoveMark::mistake},
           Case{black, 0.62, 0.50, 0.12, 130.55, MoveMark::mistake},
           Case{white, 0.55, 0.51, 0.04, 42.84, std::nullopt},
           Case{white, 0.60, 0.54, 0.06, 65.37, MoveMark::inaccuracy},
           Case{black, 0.99, 0.91, 0.08, 608.4, MoveMark::blunder},
           Case{white, 0.70, 0.54, 0.16, 183.19, MoveMark::blunder},
           Case{white, 0.40, 0.45, 0.0, 0.0, std::nullopt},
       }) {
    // Rows give the mover's view, and this converts it to white's share so the black rows exercise
    // the side flip.
    const auto whiteValue = [&](double moverShare) {
      return PositionEvaluation{c.side == white ? moverShare : 1.0 - moverShare, 0};
    };
    const double loss = GameReview::lossFor(c.side, whiteValue(c.before), whiteValue(c.after));
    const double cp = GameReview::cpLossFor(c.side, whiteValue(c.before), whiteValue(c.after));
    EXPECT_NEAR(loss, c.loss, 1e-9) << c.before << "->" << c.after;
    EXPECT_NEAR(cp, c.cpLoss, 0.01) << c.before << "->" << c.after;
    EXPECT_EQ(GameReview::markFor(loss, cp), c.mark) << c.before << "->" << c.after;
  }
}

TEST(GameReviewTest, GraphSharesFillGapsFromTheNeighbours) {
  EXPECT_TRUE(GameReview::whiteShares({}).empty());
  // There is one graph point per position: the first move's before value, then each move's after
  // value. The missing middle move leaves position 2 unknown, so it is taken from the third move's
  // before value, 0.60. A lone missing move has no neighbour, so both of its points stay empty.
  const ReviewedMove first{0, 0, 0.50, 0.55, std::nullopt, std::nullopt, std::nullopt};
  const ReviewedMove third{0, 0, 0.60, 0.20, MoveMark::blunder, std::nullopt, std::nullopt};
  const std::vector<std::optional<double>> expected{0.50, 0.55, 0.60, 0.20};
  EXPECT_EQ(GameReview::whiteShares({first, std::nullopt, third}), expected);
  const std::vector<std::optional<double>> gap{std::nullopt, std::nullopt};
  EXPECT_EQ(GameReview::whiteShares({std::nullopt}), gap);
}

TEST(GameReviewTest, PositionAtFraction) {
  EXPECT_EQ(GameReview::positionAtFraction(40, 0.5), 20);
  EXPECT_EQ(GameReview::positionAtFraction(40, -0.3), 0);
  EXPECT_EQ(GameReview::positionAtFraction(40, 1.7), 40);
  // Half of 5 plies rounds up to position 3.
  EXPECT_EQ(GameReview::positionAtFraction(5, 0.5), 3);
}

TEST(GameReviewTest, AccuracyTable) {
  // Expected values worked out independently of this code.
  struct Case {
    // There is one share per position and one mover per move, so shares is one entry longer than
    // sides.
    std::vector<double> shares;
    std::vector<Player> sides;
    std::optional<double> white, black;
  };
  std::vector<double> longShares;
  std::vector<Player> longSides;
  // Builds a fixed 31-position game with wavy shares, rounded to four decimals so the expected
  // accuracies can be worked out independently.
  for (int k = 0; k <= 30; ++k) {
    longShares.push_back(std::round((0.5 + 0.4 * std::sin(k * 0.7) * (k % 3) / 3.0) * 10000.0) /
                         10000.0);
    if (k < 30) longSides.push_back(k % 2 == 0 ? white : black);
  }
  for (const Case& c : {
           // One white move losing 0.1 of share is a 10-point loss, scored 63.5826 just as
           // moveAccuracy(10) is below. A side with no moves gets nullopt.
           Case{{0.5, 0.4}, {white}, 63.5826, std::nullopt},
           Case{{0.5, 0.5}, {white}, 99.9999, std::nullopt},
           Case{{1.0, 0.0}, {white}, 0.5, std::nullopt},
           Case{{0.5, 0.6}, {black}, std::nullopt, 63.5826},
           Case{{0.5, 0.45, 0.55, 0.30, 0.35, 0.10, 0.2},
                {white, black, white, black, white, black},
                37.8304,
                67.5182},
           Case{longShares, longSides, 71.5308, 73.7928},
       }) {
    const auto [whiteAccuracy, blackAccuracy] = GameReview::accuracy(c.shares, c.sides);
    ASSERT_EQ(whiteAccuracy.has_value(), c.white.has_value());
    ASSERT_EQ(blackAccuracy.has_value(), c.black.has_value());
    if (c.white) {
      EXPECT_NEAR(*whiteAccuracy, *c.white, 1e-4) << c.shares.size();
    }
    if (c.black) {
      EXPECT_NEAR(*blackAccuracy, *c.black, 1e-4) << c.shares.size();
    }
  }
  // With no movers neither side has an accuracy, even though one position is known.
  const auto [none1, none2] = GameReview::accuracy({0.5}, {});
  EXPECT_FALSE(none1);
  EXPECT_FALSE(none2);
  EXPECT_NEAR(GameReview::moveAccuracy(10), 63.5826, 1e-4);
  EXPECT_EQ(GameReview::moveAccuracy(100), 0.0);
}

TEST(ReviewSummaryTest, CountsMarksOfOneSide) {
  const auto verdict = [](std::optional<MoveMark> mark) {
    return std::optional<ReviewedMove>(
        ReviewedMove{0, 0, 0.5, 0.5, mark, std::nullopt, std::nullopt});
  };
  const std::vector<Player> sides{white, black, white, black, white, black, white};
  const std::vector<std::optional<ReviewedMove>> verdicts{verdict(MoveMark::blunder),
                                                          verdict(MoveMark::mistake),
                                                          verdict(std::nullopt),
                                                          verdict(MoveMark::inaccuracy),
                                                          std::nullopt,
                                                          verdict(MoveMark::mistake)};
  // The fields count blunders, mistakes, inaccuracies, reviewed moves and moves for one side.
  // White moves at indices 0, 2, 4 and 6: one blunder, one clean verdict, one unreviewed move and
  // one beyond the six verdicts, hence {1, 0, 0, 2, 4}. All three of black's moves are reviewed:
  // two mistakes and one inaccuracy.
  EXPECT_EQ(ReviewSummary::of(white, sides, verdicts), (ReviewSummary{1, 0, 0, 2, 4}));
  EXPECT_EQ(ReviewSummary::of(black, sides, verdicts), (ReviewSummary{0, 2, 1, 3, 3}));
}

TEST(MoveMarkTest, NamesRoundTrip) {
  for (MoveMark mark : {MoveMark::inaccuracy, MoveMark::mistake, MoveMark::blunder}) {
    EXPECT_EQ(moveMarkFromName(moveMarkName(mark)), mark);
  }
  EXPECT_EQ(moveMarkName(MoveMark::blunder), "blunder");
  // Names are matched case-sensitively.
  EXPECT_FALSE(moveMarkFromName("Blunder"));
}

}  // namespace
}  // namespace zorvathan
