// Renders the move history widgets offscreen for a person to look at:
// ZORVATHAN_GALLERY_DIR names the folder (a temporary one otherwise).
#include <gtest/gtest.h>

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include "core/game/app_model.h"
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

using testing::GalleryCase;
using testing::galleryDir;
using testing::verdict;

// Eleven verdicts, each giving White's chances before and after a ply. Index 8 has no verdict, as
// for a ply not yet reviewed. The marks at 3 and 5 raise White's chances, and the blunder at 6
// drops them from 0.85 to 0.4.
std::vector<std::optional<ReviewedMove>> sampleReview() {
  return {verdict(0.52, 0.55),
          verdict(0.55, 0.53),
          verdict(0.53, 0.58),
          verdict(0.58, 0.7, MoveMark::inaccuracy),
          verdict(0.7, 0.68),
          verdict(0.68, 0.85, MoveMark::mistake),
          verdict(0.85, 0.4, MoveMark::blunder),
          verdict(0.4, 0.42),
          std::nullopt,
          verdict(0.3, 0.28),
          verdict(0.28, 0.3)};
}

class MoveHistoryGalleryTest : public ::testing::TestWithParam<GalleryCase> {
 protected:
  // The theme and language are set before any widget exists, and the backdrop is the root's first
  // child, so everything added later paints over it.
  void SetUp() override {
    const GalleryCase& c = GetParam();
    context.setTheme(appThemes().at(c.themeIndex));
    context.setLocalizations(lookupAppLocalizations(QLocale(c.language)));
    root.resize(1100, 560);
    context.bind(&root);
    auto* backdrop = new BackgroundGlows(false, &root);
    backdrop->setGeometry(root.rect());
  }
  // Grabs the whole root and writes "<what>-<case name>.png", e.g. move-list-dark-en.png, into
  // galleryDir().
  void save(const char* what) {
    root.show();
    testing::pumpEvents(30);
    const QImage image = root.grab().toImage();
    ASSERT_TRUE(image.save(galleryDir() +
                           QStringLiteral("/%1-%2.png").arg(what, QString(GetParam().name))));
  }

  UiContext context;
  QWidget root;
};

// A running game of 17 plies, a finished one and an empty one, so the lists show numbering, a
// result and the empty hint.
TEST_P(MoveHistoryGalleryTest, MoveLists) {
  AppModel running;
  running.setPlayerCount(2);
  running.newGame();
  for (const char* move : {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6", "e1h1",
                           "f8e7", "f1e1", "b7b5", "a4b3", "d7d6", "c2c3", "e8h8", "h2h3"}) {
    ASSERT_TRUE(testing::playTaps(running, move)) << move;
  }
  AppModel finished;
  finished.setPlayerCount(2);
  finished.newGame();
  for (const char* move : {"e2e4", "e7e5", "f1c4", "b8c6", "d1h5", "g8f6", "h5f7"}) {
    ASSERT_TRUE(testing::playTaps(finished, move)) << move;
  }
  AppModel empty;
  empty.setPlayerCount(2);
  empty.newGame();

  auto* sidebar = new MoveList(running, &root);
  sidebar->setGeometry(24, 24, 320, 320);
  auto* over = new MoveList(finished, &root);
  over->setGeometry(370, 24, 320, 160);
  auto* fresh = new MoveList(empty, &root);
  fresh->setGeometry(370, 210, 320, 134);
  // Shares the running model with the sidebar, so the same 17 plies appear at two widths.
  auto* narrow = new MoveList(running, &root);
  narrow->setGeometry(716, 24, 200, 100);
  save("move-list");
  // Seventeen plies overflow the sidebar, which should have followed the last move to the bottom.
  EXPECT_EQ(sidebar->scrollArea()->verticalScrollBar()->value(),
            sidebar->scrollArea()->verticalScrollBar()->maximum());
}

TEST_P(MoveHistoryGalleryTest, TapeGraphSwitchAndSummary) {
  MoveTapeData data;
  data.plies = {"e4", "e5", "Nf3", "Nc6", "Bb5", "a6", "Ba4", "Nf6", "O-O", "Be7", "Re1"};
  // Marks come from the same sample, empty where a verdict is missing or unmarked, so they line up
  // with the eleven plies.
  for (const auto& move : sampleReview()) data.marks.push_back(move ? move->mark : std::nullopt);
  data.current = 7;
  data.result = QStringLiteral("1-0");
  auto* tape = new MoveTape(&root);
  tape->setGeometry(24, 24, 360, 24);
  tape->setData(data);
  // The second tape gets current 11, the position after all eleven plies.
  data.current = 11;
  auto* end = new MoveTape(&root);
  end->setGeometry(24, 60, 360, 24);
  end->setData(data);

  // Graphs 90, 44 and 16 pixels high show the same review at positions 7, 0 and 11; the fourth
  // gets no data at all.
  auto* graph = new ReviewGraph(&root);
  graph->setGeometry(24, 100, 360, 90);
  graph->setData({sampleReview(), 7, true, false});
  auto* flipped = new ReviewGraph(&root);
  flipped->setGeometry(24, 200, 360, 44);
  flipped->setData({sampleReview(), 0, true, true});
  auto* small = new ReviewGraph(&root);
  small->setGeometry(24, 254, 360, 16);
  small->setData({sampleReview(), 11, true, false});
  auto* none = new ReviewGraph(&root);
  none->setGeometry(24, 280, 360, 40);

  auto* labelled = new VariationSwitch(&root);
  // Line index 1 of 3 with its label, then index 0 of 2 without one, at a height of 24.
  labelled->setLines(1, 3);
  labelled->setShowLabel(true);
  labelled->move(420, 24);
  auto* bare = new VariationSwitch(&root);
  bare->setLines(0, 2);
  bare->setHeight(24);
  bare->move(420, 70);
  ReviewSummaryData summary;
  summary.white.emplace();
  summary.white->blunders = 1;
  summary.white->inaccuracies = 2;
  summary.white->reviewed = summary.white->moves = 21;
  summary.black.emplace();
  summary.black->mistakes = 3;
  summary.black->inaccuracies = 1;
  summary.black->reviewed = summary.black->moves = 20;
  summary.whiteAccuracy = 86.5;
  summary.blackAccuracy = 71.2;
  auto* both = new ReviewSummaryLine({Player::player1, Player::player2}, 14, &root);
  both->setData(summary);
  both->setGeometry(420, 130, 360, both->sizeHint().height());
  // The same data, for player2 alone.
  auto* mine = new ReviewSummaryLine({Player::player2}, 14, &root);
  mine->setData(summary);
  mine->setGeometry(420, 220, 360, mine->sizeHint().height());
  // Only 5 moves reviewed per side, no White accuracy yet, and running set: a review still in
  // progress.
  summary.white->reviewed = 5;
  summary.black->reviewed = 5;
  summary.whiteAccuracy.reset();
  summary.running = true;
  auto* running = new ReviewSummaryLine({Player::player1, Player::player2}, 14, &root);
  running->setData(summary);
  running->setGeometry(420, 290, 360, running->sizeHint().height());
  save("tape-graph-switch-summary");
}

INSTANTIATE_TEST_SUITE_P(Themes, MoveHistoryGalleryTest,
                         ::testing::Values(GalleryCase{"dark-en", 0, "en"},
                                           GalleryCase{"light-en", 7, "en"},
                                           GalleryCase{"dark-ar", 0, "ar"},
                                           GalleryCase{"light-ar", 7, "ar"}),
                         [](const auto& info) {
                           QString name = QString::fromLatin1(info.param.name);
                           return name.remove(QLatin1Char('-')).toStdString();
                         });

}  // namespace
}  // namespace zorvathan
