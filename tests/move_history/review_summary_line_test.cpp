/*
 * Checks ReviewSummaryLine, which turns per-side review counts and accuracies into labelled child
 * widgets. Each test builds the line for a list of sides and the number 14, then passes a
 * ReviewSummaryData with optional per-side counts, optional accuracies and a running flag. It then
 * finds the children by object name. Each listed side that has moves gets a count label. An
 * accuracy row with a disc per side appears when both accuracies are known, and a progress bar
 * while a review runs. Calling setData again rebuilds the children to match the new data.
 */
#include <gtest/gtest.h>

#include "move_history_test_support.h"
#include "support/widget_test_support.h"
#include "ui/screens/game/review_summary_line.h"

namespace zorvathan {
namespace {

// Counts for one side: the three mark totals, the moves reviewed so far, and the moves played.
ReviewSummary counts(int blunders, int mistakes, int inaccuracies, int reviewed, int moves) {
  ReviewSummary summary;
  summary.blunders = blunders;
  summary.mistakes = mistakes;
  summary.inaccuracies = inaccuracies;
  summary.reviewed = reviewed;
  summary.moves = moves;
  return summary;
}

// A completed review with every move reviewed. White has 1 blunder, 0 mistakes and 2 inaccuracies;
// Black has 0, 3 and 1. Accuracies are 86.5 and 71.2.
ReviewSummaryData finishedReview() {
  ReviewSummaryData data;
  data.white = counts(1, 0, 2, 20, 20);
  data.black = counts(0, 3, 1, 20, 20);
  data.whiteAccuracy = 86.5;
  data.blackAccuracy = 71.2;
  return data;
}

class ReviewSummaryLineTest : public ::testing::Test {
 protected:
  StyledRunsLabel* label(const ReviewSummaryLine& line, const char* key) const {
    return line.findChild<StyledRunsLabel*>(key);
  }
  int discsIn(const QWidget* widget) const {
    // Counts only discs placed directly in the widget, so discs inside the accuracy row are not
    // counted for the line itself.
    return static_cast<int>(widget->findChildren<SideDisc*>(Qt::FindDirectChildrenOnly).size());
  }
};

TEST_F(ReviewSummaryLineTest, OneSideHasNoDiscButTheAccuracyRowListsBoth) {
  ReviewSummaryLine line({Player::player2}, 14);
  line.setData(finishedReview());
  EXPECT_EQ(line.objectName(), QStringLiteral("review-summary"));
  StyledRunsLabel* black = label(line, "review-summary-player2");
  ASSERT_TRUE(black);
  // Blunders, mistakes and inaccuracies in that order, each after its symbol, separated by a
  // middle dot.
  EXPECT_EQ(black->text(), QStringLiteral("?? 0  \u00B7  ? 3  \u00B7  ?! 1"));
  EXPECT_FALSE(label(line, "review-summary-player1"));
  EXPECT_EQ(discsIn(&line), 0);

  line.show();
  testing::pumpEvents();
  auto* accuracy = line.findChild<QWidget*>("review-accuracy");
  ASSERT_TRUE(accuracy);
  // The accuracy row holds discs for both sides even though only player2 was listed.
  EXPECT_EQ(discsIn(accuracy), 2);
  // The given side first, then the other; halves round away from zero.
  EXPECT_EQ(label(line, "review-accuracy-player2")->text(), QStringLiteral("71%"));
  EXPECT_EQ(label(line, "review-accuracy-player1")->text(), QStringLiteral("87%"));
  EXPECT_LT(label(line, "review-accuracy-player2")->mapTo(&line, QPoint()).x(),
            label(line, "review-accuracy-player1")->mapTo(&line, QPoint()).x());
}

TEST_F(ReviewSummaryLineTest, BothSidesCarryDiscsAndTheirCounts) {
  ReviewSummaryLine line({Player::player1, Player::player2}, 14);
  line.setData(finishedReview());
  EXPECT_EQ(label(line, "review-summary-player1")->text(),
            QStringLiteral("?? 1  \u00B7  ? 0  \u00B7  ?! 2"));
  EXPECT_EQ(discsIn(&line), 2);
  // The symbols are bold in their severity colours, the counts plain.
  const QList<TextRun>& runs = label(line, "review-summary-player1")->runs();
  EXPECT_EQ(runs[0].font.weight(), QFont::Bold);
  // runs[0] is the blunder symbol in its severity colour; runs[1] is its count.
  EXPECT_EQ(runs[0].color, QColor::fromRgba(0xFFF07070));
  EXPECT_EQ(runs[1].font.weight(), QFont::Normal);
}

TEST_F(ReviewSummaryLineTest, NoAccuracyRowWhileEitherAccuracyIsUnknown) {
  ReviewSummaryData data = finishedReview();
  // Black's accuracy is unknown while White's is set.
  data.blackAccuracy.reset();
  ReviewSummaryLine line({Player::player1}, 14);
  line.setData(data);
  EXPECT_TRUE(label(line, "review-summary-player1"));
  EXPECT_FALSE(line.findChild<QWidget*>("review-accuracy"));
}

TEST_F(ReviewSummaryLineTest, ProgressBarWhileTheReviewRuns) {
  ReviewSummaryData data;
  data.white = counts(0, 0, 0, 5, 20);
  data.black = counts(0, 0, 0, 5, 20);
  data.running = true;
  ReviewSummaryLine line({Player::player1, Player::player2}, 14);
  line.setData(data);
  auto* bar = line.findChild<ReviewProgressBar*>("review-summary-progress");
  ASSERT_TRUE(bar);
  // 5 + 5 of 20 + 20 moves reviewed gives a quarter.
  EXPECT_DOUBLE_EQ(bar->fraction(), 0.25);
  EXPECT_EQ(bar->size(), QSize(120, 3));
  // A side with moves but no verdict yet still has its line.
  EXPECT_EQ(label(line, "review-summary-player1")->text(),
            QStringLiteral("?? 0  \u00B7  ? 0  \u00B7  ?! 0"));

  // The bar needs both running and an unreviewed move. Each of the next two setData calls breaks
  // one of these.
  data.running = false;
  line.setData(data);
  EXPECT_FALSE(line.findChild<ReviewProgressBar*>("review-summary-progress"));
  data.running = true;
  data.white->reviewed = 20;
  data.black->reviewed = 20;
  line.setData(data);
  EXPECT_FALSE(line.findChild<ReviewProgressBar*>("review-summary-progress"));
}

TEST_F(ReviewSummaryLineTest, SidesWithoutMovesAreLeftOutAndNothingLeftTakesNoSpace) {
  ReviewSummaryData data;
  data.white = counts(0, 0, 0, 0, 0);
  ReviewSummaryLine line({Player::player1, Player::player2}, 14);
  line.setData(data);
  // White has no moves and Black has no counts, so no label exists and the line hints zero height.
  EXPECT_TRUE(line.findChildren<StyledRunsLabel*>().isEmpty());
  EXPECT_EQ(line.sizeHint().height(), 0);

  // Black now has 3 moves; White still has none.
  data.black = counts(0, 1, 0, 3, 3);
  line.setData(data);
  EXPECT_FALSE(label(line, "review-summary-player1"));
  EXPECT_TRUE(label(line, "review-summary-player2"));
  EXPECT_GT(line.sizeHint().height(), 0);
}

}  // namespace
}  // namespace zorvathan
