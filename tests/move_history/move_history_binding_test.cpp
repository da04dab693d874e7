// The move history widgets on a running game: lines switched through the controller, and a
// finished game's review (from a scripted engine) shown in the list, graph, tape and summary.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "core/settings/app_themes.h"
#include "l10n/localization_lookup.h"
#include "move_history_test_support.h"
#include "support/game_test_support.h"
#include "support/widget_test_support.h"
#include "ui/kit/backgrounds.h"
#include "ui/kit/review_graph.h"
#include "ui/kit/variation_bar.h"
#include "ui/screens/game/move_list.h"
#include "ui/screens/game/move_tape.h"
#include "ui/screens/game/review_summary_line.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;
using testing::GalleryCase;
using testing::galleryDir;

// Clicks at a point in the widget's own coordinates, then pumps events so whatever the click set
// off has run before the caller checks anything.
void click(QWidget* widget, QPoint at) {
  QTest::mouseClick(widget, Qt::LeftButton, {}, at);
  testing::pumpEvents();
}

// Reads the line counter only when it would show in its window; a missing or hidden counter gives
// an empty string, so an expected "2/2" cannot match a hidden bar's text.
QString countText(const QWidget* root) {
  const auto* count = root->findChild<StyledRunsLabel*>("variation-count");
  return count && count->isVisibleTo(root->window()) ? count->text() : QString();
}

// Two people play e4 e5 Nf3 Nc6 and agree a draw; then, under analysis, 2. d4 opens a second
// line, which the board shows.
class VariationBindingTest : public ::testing::Test {
 protected:
  // The game is finished before the list exists, so the list first shows a single line and its
  // variation bar starts hidden.
  void SetUp() override {
    model.setPlayerCount(2);
    model.newGame();
    for (const char* move : {"e2e4", "e7e5", "g1f3", "b8c6"}) {
      ASSERT_TRUE(testing::playTaps(model, move)) << move;
    }
    model.endMatchByAgreement();
    list = std::make_unique<MoveList>(model);
    list->resize(320, 320);
    list->show();
    testing::pumpEvents();
  }
  // Two undos take the four-ply game back to after 1...e5. Playing d4 there keeps the first line
  // and adds a second, so the controller counts 2 lines.
  void openSecondLine() {
    model.undoMove();
    model.undoMove();
    ASSERT_TRUE(testing::playTaps(model, "d2d4"));
    testing::pumpEvents();
    ASSERT_EQ(model.gameController()->variationCount(), 2);
  }

  // Declared first so that it is destroyed last, after the list built on it.
  AppModel model;
  std::unique_ptr<MoveList> list;
};

// With the new line current, the counter shows its one-based position, 2/2, while previous and
// next move the controller's zero-based lineIndex between 0 and 1.
TEST_F(VariationBindingTest, TheBarAppearsWithASecondLineAndSwitchesLines) {
  EXPECT_TRUE(list->variationBar()->isHidden());
  openSecondLine();
  ASSERT_FALSE(list->variationBar()->isHidden());
  EXPECT_EQ(countText(list.get()), QStringLiteral("2/2"));
  EXPECT_EQ(testing::flowTexts(*list).last(), QStringLiteral("2. d4"));

  auto* previous = list->findChild<StyledRunsLabel*>("variation-previous");
  click(previous, previous->rect().center());
  EXPECT_EQ(model.gameController()->lineIndex(), 0);
  EXPECT_EQ(countText(list.get()), QStringLiteral("1/2"));

  auto* next = list->findChild<StyledRunsLabel*>("variation-next");
  click(next, next->rect().center());
  EXPECT_EQ(model.gameController()->lineIndex(), 1);
  EXPECT_EQ(countText(list.get()), QStringLiteral("2/2"));
}

TEST_F(VariationBindingTest, AStandaloneBarFollowsTheController) {
  VariationBar bar(model);
  bar.show();
  openSecondLine();
  EXPECT_EQ(countText(&bar), QStringLiteral("2/2"));
  auto* previous = bar.findChild<StyledRunsLabel*>("variation-previous");
  click(previous, previous->rect().center());
  EXPECT_EQ(model.gameController()->lineIndex(), 0);
  EXPECT_EQ(countText(&bar), QStringLiteral("1/2"));
}

// A scripted engine that finds 3. Bc4 a blunder (Black wins a lot after it; 3. d4 was better)
// and every other move fine.
std::unique_ptr<AppModel> reviewedGame() {
  auto scripted =
      std::make_unique<testing::ScriptedEngine>(std::make_shared<testing::ScriptedEngine::Log>());
  // The callback answers each position from its FEN text alone, at a fixed depth of 12.
  scripted->analysis = [](const std::string& fen) -> std::optional<ZorvathanAnalysis> {
    // "2B1P3" is the fourth rank with a bishop on c4 and a pawn on e4. It holds from 3. Bc4 on,
    // since neither piece moves again.
    const bool whiteToMove = fen.find(" w ") != std::string::npos;
    const bool afterBishop = fen.find("2B1P3") != std::string::npos;
    ZorvathanAnalysis analysis;
    analysis.bestMove = whiteToMove ? QStringLiteral("d2d4") : QStringLiteral("d7d6");
    // Every position before the bishop move scores 0, and every one after it scores 600 with its
    // sign flipped by the side to move. So only 3. Bc4 changes the evaluation, and 3...Nf6 loses
    // nothing.
    analysis.cp = afterBishop ? (whiteToMove ? -600 : 600) : 0;
    analysis.depth = 12;
    return analysis;
  };
  auto model = std::make_unique<AppModel>(std::move(scripted));
  model->setPlayerCount(2);
  model->newGame();
  for (const char* move : {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6"}) {
    // A failed tap gives null, which each caller asserts against before waiting.
    if (!testing::playTaps(*model, move)) return nullptr;
  }
  model->endMatchByResignation(Player::player1);
  return model;
}

// True only once a controller exists, its review has stopped, and it holds exactly six filled
// verdicts, one per ply; anything less keeps waitUntil polling.
bool reviewDone(AppModel& model) {
  const GameController* controller = model.gameController();
  if (!controller || controller->reviewRunning()) return false;
  const auto& verdicts = controller->reviewedMoves();
  return verdicts.size() == 6 &&
         std::all_of(verdicts.begin(), verdicts.end(), [](const auto& v) { return v.has_value(); });
}

class ReviewBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model = reviewedGame();
    ASSERT_TRUE(model);
    ASSERT_TRUE(testing::waitUntil([&] { return reviewDone(*model); }, 20s));
  }
  void TearDown() override { model->dispose(); }
  GameController& controller() { return *model->gameController(); }

  std::unique_ptr<AppModel> model;
};

TEST_F(ReviewBindingTest, TheSummaryShowsTheControllersCounts) {
  // The expected texts are built from the controller's own reviewSummary and reviewAccuracy. An
  // accuracy of 86.5 would read "87%", since lround rounds halves away from zero.
  ReviewSummaryLine line(*model, {Player::player1, Player::player2}, 14);
  line.show();
  testing::pumpEvents();
  for (Player side : {Player::player1, Player::player2}) {
    const std::optional<ReviewSummary> summary = controller().reviewSummary(side);
    ASSERT_TRUE(summary);
    const QString name = side == Player::player1 ? "player1" : "player2";
    auto* text = line.findChild<StyledRunsLabel*>("review-summary-" + name);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), QStringLiteral("?? %1  \u00B7  ? %2  \u00B7  ?! %3")
                                .arg(summary->blunders)
                                .arg(summary->mistakes)
                                .arg(summary->inaccuracies));
    const std::optional<double> accuracy = controller().reviewAccuracy(side);
    ASSERT_TRUE(accuracy);
    EXPECT_EQ(line.findChild<StyledRunsLabel*>("review-accuracy-" + name)->text(),
              QStringLiteral("%1%").arg(std::lround(*accuracy)));
  }
  // Only 3. Bc4 changes the scripted score, so player1 has exactly one blunder; a finished review
  // leaves no progress widget.
  EXPECT_EQ(controller().reviewSummary(Player::player1)->blunders, 1);
  EXPECT_FALSE(line.findChild<QWidget*>("review-summary-progress"));
}

TEST_F(ReviewBindingTest, TheListMarksTheBlunderAndTheGraphSeeksPositions) {
  MoveList list(*model);
  list.resize(320, 320);
  list.show();
  testing::pumpEvents();
  // After the whole game, the graph holds the controller's six verdicts, with position 6 current;
  // entry 4, the fifth ply, carries the blunder mark.
  ReviewGraph* graph = list.reviewGraph();
  ASSERT_FALSE(graph->isHidden());
  EXPECT_EQ(graph->data().reviewedMoves, controller().reviewedMoves());
  EXPECT_EQ(graph->data().current, 6);
  EXPECT_TRUE(graph->data().interactive);
  EXPECT_EQ(styledRunsText(testing::flowEntry(list, "move-list-entry-4")->runs),
            QStringLiteral("3. Bc4??"));

  // Four sixths along the graph: the position before the blunder.
  click(graph, QPoint(int(4 + (graph->width() - 8) * 4.0 / 6), graph->height() / 2));
  // The click lies four sixths of the way across the span inset 4 pixels at each edge: for a graph
  // 300 wide, x = 4 + 292·4/6 ≈ 198. That seeks to position 4, just before 3. Bc4.
  EXPECT_EQ(controller().board.moveStack.size(), 4u);
  EXPECT_EQ(graph->data().current, 4);
  // Stepped back, the next ply shows its mark and the engine's better move, dimmed to 0.6; later
  // plies stay listed under keys by ply index, like Nf6 at 5.
  const MoveListEntry* next = testing::flowEntry(list, "review-next-move");
  ASSERT_TRUE(next);
  EXPECT_EQ(styledRunsText(next->runs), QStringLiteral("3. Bc4?? \u2192 d4"));
  EXPECT_DOUBLE_EQ(next->opacity, 0.6);
  const MoveListEntry* later = testing::flowEntry(list, "move-list-later-5");
  ASSERT_TRUE(later);
  EXPECT_EQ(styledRunsText(later->runs), QStringLiteral("Nf6"));
}

TEST_F(ReviewBindingTest, OnAPhoneTheTapeTakesOverAndSeeks) {
  MoveList list(*model, MoveListOptions{.moveTape = true});
  list.resize(360, 100);
  list.show();
  testing::pumpEvents();
  // At 360 by 100 the tape takes over and the graph sits under it: 100 less the 24-pixel tape and
  // a 4-pixel margin leaves it 72 high.
  ASSERT_TRUE(list.tapeMode());
  EXPECT_FALSE(list.moveTape()->isHidden());
  EXPECT_FALSE(list.reviewGraph()->isHidden());
  EXPECT_EQ(list.reviewGraph()->height(), 72);
  ASSERT_EQ(list.moveTape()->tiles().size(), 6u);
  // Tile 0 seeks to the position after the first ply, while the tape keeps all six plies.
  testing::clickTapeTile(*list.moveTape(), 0);
  EXPECT_EQ(controller().board.moveStack.size(), 1u);
  EXPECT_EQ(list.moveTape()->data().current, 1);
  EXPECT_EQ(list.moveTape()->data().plies.size(), 6u) << "the later plies stay on the tape";
}

class ReviewedHistoryGalleryTest : public ::testing::TestWithParam<GalleryCase> {};

// The reviewed game in every placement: graph above, graph beside, the phone tape, and the
// summary line, shown from the position before the blunder; plus a game with two lines.
TEST_P(ReviewedHistoryGalleryTest, RendersEveryPlacement) {
  const GalleryCase& c = GetParam();
  std::unique_ptr<AppModel> model = reviewedGame();
  ASSERT_TRUE(model);
  ASSERT_TRUE(testing::waitUntil([&] { return reviewDone(*model); }, 20s));
  model->goToPosition(4);

  // Built like openSecondLine, so these lists show the line switch.
  AppModel lines;
  lines.setPlayerCount(2);
  lines.newGame();
  for (const char* move : {"e2e4", "e7e5", "g1f3", "b8c6"}) {
    ASSERT_TRUE(testing::playTaps(lines, move)) << move;
  }
  lines.endMatchByAgreement();
  lines.undoMove();
  lines.undoMove();
  ASSERT_TRUE(testing::playTaps(lines, "d2d4"));

  UiContext context;
  context.setTheme(appThemes().at(c.themeIndex));
  context.setLocalizations(lookupAppLocalizations(QLocale(c.language)));
  QWidget root;
  root.resize(1100, 600);
  context.bind(&root);
  // Created first, so the widgets added later to the same parent paint over it.
  auto* backdrop = new BackgroundGlows(false, &root);
  backdrop->setGeometry(root.rect());
  (new MoveList(*model, &root))->setGeometry(24, 24, 320, 320);
  (new MoveList(*model, MoveListOptions{.graphBeside = true}, &root))
      ->setGeometry(370, 24, 460, 160);
  (new MoveList(*model, MoveListOptions{.moveTape = true}, &root))->setGeometry(370, 210, 360, 90);
  (new MoveList(lines, &root))->setGeometry(370, 330, 320, 150);
  (new MoveList(lines, MoveListOptions{.moveTape = true}, &root))->setGeometry(716, 330, 220, 134);
  auto* summary = new ReviewSummaryLine(*model, {Player::player1, Player::player2}, 14, &root);
  summary->setGeometry(24, 380, 320, summary->sizeHint().height());
  root.show();
  testing::pumpEvents(50);
  const QImage image = root.grab().toImage();
  // Saved as, for example, reviewed-history-dark-en.png in galleryDir().
  ASSERT_TRUE(image.save(galleryDir() + QStringLiteral("/reviewed-history-%1.png").arg(c.name)));
  model->dispose();
}

// Each look pairs theme 0 or 7 with English or Arabic text.
INSTANTIATE_TEST_SUITE_P(Themes, ReviewedHistoryGalleryTest,
                         ::testing::Values(GalleryCase{"dark-en", 0, "en"},
                                           GalleryCase{"light-en", 7, "en"},
                                           GalleryCase{"dark-ar", 0, "ar"},
                                           GalleryCase{"light-ar", 7, "ar"}),
                         [](const auto& info) {
                           // gtest accepts only letters, digits and underscores in these names, so
                           // "dark-en" becomes "darken".
                           QString name = QString::fromLatin1(info.param.name);
                           return name.remove(QLatin1Char('-')).toStdString();
                         });

}  // namespace
}  // namespace zorvathan
