/*
 * Checks how MoveList turns an AppModel's game into listed moves: the empty hint, move numbers,
 * the result and the current highlight, seeking by tap, locked history, scrolling to new moves,
 * and a long game painted by one widget. Other tests call the static entriesFor, tapeDataFor and
 * geometryFor directly on hand-built snapshots and sizes, so their output can be compared field by
 * field without a running game. The live tests play taps into the model, pump events, then read
 * the list's flow entries through the shared helpers, which is also how their taps reach the
 * model. A last test checks that a phone-sized window moves the panel's list onto the tape.
 */
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "core/settings/app_themes.h"
#include "move_history_test_support.h"
#include "support/game_test_support.h"
#include "support/widget_test_support.h"
#include "ui/kit/review_graph.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/screens/game/chess_view_move_history_panel.h"
#include "ui/screens/game/move_list.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {
namespace {

class MoveListTest : public ::testing::Test {
 protected:
  // Every test starts from a new two-player game with nothing played, and the list shown at 320 by
  // 320.
  void SetUp() override {
    model.setPlayerCount(2);
    model.newGame();
    list = std::make_unique<MoveList>(model);
    list->resize(320, 320);
    list->show();
    testing::pumpEvents();
  }
  void play(std::initializer_list<std::string_view> moves) {
    // A failing ASSERT here leaves only this helper, not the test that called it; events are
    // pumped once, after all the moves.
    for (std::string_view move : moves) ASSERT_TRUE(testing::playTaps(model, move)) << move;
    testing::pumpEvents();
  }
  QStringList entries() const { return testing::flowTexts(*list); }
  const MoveListEntry* entry(const QString& key) const { return testing::flowEntry(*list, key); }
  // A missing key gives an empty string, so a comparison fails with a readable message instead of
  // dereferencing null.
  QString textOf(const QString& key) const {
    const MoveListEntry* found = entry(key);
    return found ? styledRunsText(found->runs) : QString();
  }

  AppModel model;
  std::unique_ptr<MoveList> list;
};

TEST_F(MoveListTest, NewGameShowsTheHintUntilTheFirstMove) {
  auto* hint = list->findChild<TextBlock*>("move-list-empty");
  ASSERT_TRUE(hint);
  EXPECT_FALSE(hint->isHidden());
  EXPECT_EQ(hint->text(), QStringLiteral("Moves will appear here"));
  EXPECT_TRUE(entries().isEmpty());

  play({"e2e4"});
  EXPECT_TRUE(hint->isHidden());
  EXPECT_EQ(entries(), QStringList{QStringLiteral("1. e4")});
}

TEST_F(MoveListTest, RunningGameNumbersEvenPliesAndHighlightsNothing) {
  play({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4"});
  // White's plies, the even ones counting from 0, open with their move number; Black's stand bare.
  EXPECT_EQ(entries(), (QStringList{"1. e4", "e5", "2. Nf3", "Nc6", "3. Bc4"}));
  EXPECT_FALSE(entry("move-list-current"));
  EXPECT_FALSE(entry("move-list-result"));
  EXPECT_FALSE(list->findChild<ReviewGraph*>("review-graph")->isVisibleTo(list.get()));
}

TEST_F(MoveListTest, FinishedGameEndsWithItsResultAndHighlightsTheLastMove) {
  // Fool's mate ends the game after four plies, so the list appends 0-1 and boxes the last move,
  // in bold, as current.
  play({"f2f3", "e7e5", "g2g4", "d8h4"});
  ASSERT_TRUE(model.gameSession().gameOver());
  EXPECT_EQ(entries(), (QStringList{"1. f3", "e5", "2. g4", "Qh4#", "0-1"}));
  const MoveListEntry* current = entry("move-list-current");
  ASSERT_TRUE(current);
  EXPECT_EQ(textOf("move-list-current"), QStringLiteral("Qh4#"));
  EXPECT_TRUE(current->box.has_value());
  EXPECT_EQ(current->runs.front().font.weight(), QFont::Bold);
  EXPECT_EQ(textOf("move-list-result"), QStringLiteral("0-1"));
  EXPECT_TRUE(list->findChild<TextBlock*>("move-list-empty")->isHidden());
}

TEST_F(MoveListTest, TappingAMoveOfAFinishedGameShowsThePositionAfterIt) {
  play({"f2f3", "e7e5", "g2g4", "d8h4"});
  // Entry 0 is the first ply, so the board goes back to one move played and the plies after it
  // leave the list.
  ASSERT_TRUE(testing::clickFlowEntry(*list, "move-list-entry-0"));
  EXPECT_EQ(model.gameController()->board.moveStack.size(), 1u);
  // The played plies are the first move alone, highlighted; the game stays finished.
  EXPECT_EQ(entries().front(), QStringLiteral("1. f3"));
  EXPECT_FALSE(entries().contains(QStringLiteral("e5")));
  EXPECT_EQ(textOf("move-list-current"), QStringLiteral("1. f3"));
}

TEST_F(MoveListTest, TappingAMoveWhileTheHistoryIsLockedChangesNothing) {
  play({"e2e4", "e7e5", "g1f3"});
  // Three plies into a running game the history is locked: the tap still lands on an entry, but
  // the board keeps all three moves.
  ASSERT_FALSE(model.canNavigateHistory());
  ASSERT_TRUE(testing::clickFlowEntry(*list, "move-list-entry-0"));
  EXPECT_EQ(model.gameController()->board.moveStack.size(), 3u);
}

TEST_F(MoveListTest, NewMovesScrollTheListToItsEnd) {
  // At 200 by 70, twelve plies overflow the list, so the scroll bar has room to move.
  list->resize(200, 70);
  testing::pumpEvents();
  play({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5", "d2d3", "d7d6", "b1c3", "g8f6", "c1g5",
        "h7h6"});
  testing::pumpEvents(20);
  QScrollBar* bar = list->scrollArea()->verticalScrollBar();
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());
  // Scrolled back by hand, the list follows the next move again; a refresh alone moves nothing.
  bar->setValue(0);
  // update() refreshes the list with no new ply.
  model.update();
  testing::pumpEvents(20);
  EXPECT_EQ(bar->value(), 0);
  play({"a2a3"});
  testing::pumpEvents(20);
  EXPECT_EQ(bar->value(), bar->maximum());
}

// A long game is painted by one widget: the elements wrap into rows, a tap finds the element
// under it however far down, and each element in sight looks as a label of its own would.
TEST_F(MoveListTest, ALongGameWrapsIntoRowsAndEachElementIsPaintedAndTappable) {
  list->resize(240, 120);
  testing::pumpEvents();
  // Three rounds of knights out and back make twelve plies, and the seven below end in mate: 19
  // moves plus the result give 20 entries, with the last move at index 18.
  for (int round = 0; round < 3; ++round) {
    play({"g1f3", "g8f6", "f3g1", "f6g8"});
  }
  play({"e2e4", "e7e5", "d1h5", "b8c6", "f1c4", "g8f6", "h5f7"});
  ASSERT_TRUE(model.gameSession().gameOver());
  testing::pumpEvents(20);
  MoveListFlow& flow = *list->flow();
  ASSERT_EQ(flow.entries().size(), 20);
  // The flow has no child widgets; it paints every entry itself.
  EXPECT_TRUE(flow.findChildren<QWidget*>().isEmpty());
  const QRect first = flow.entryRect(0);
  const QRect last = flow.entryRect(18);
  EXPECT_GT(last.top(), first.bottom()) << "later moves wrap to rows below";
  for (int i = 1; i < 20; ++i) {
    const QRect before = flow.entryRect(i - 1);
    const QRect rect = flow.entryRect(i);
    // Each entry lies either on a lower row than the one before or to its right, and never past
    // the flow's width.
    EXPECT_TRUE(rect.top() > before.top() || rect.left() > before.right()) << i;
    EXPECT_LE(rect.right(), flow.width()) << i;
  }
  EXPECT_GT(list->scrollArea()->verticalScrollBar()->maximum(), 0);
  const QRect current = flow.entryRect(flow.indexOf(QStringLiteral("move-list-current")));
  ASSERT_EQ(current, last);
  const QImage painted = testing::paintedPart(flow, current);
  const MoveListEntry& entry = flow.entries()[18];
  // The pixels painted for the current entry must equal a single StyledRunsLabel painting the same
  // runs, box and opacity at that size.
  EXPECT_EQ(painted, testing::labelPainting(entry.runs, entry.box, current.size(), entry.opacity));

  // The result is no move to tap.
  const QRect result = flow.entryRect(flow.indexOf(QStringLiteral("move-list-result")));
  ASSERT_FALSE(result.isEmpty());
  QTest::mouseClick(list->flow(), Qt::LeftButton, {}, result.center());
  testing::pumpEvents();
  EXPECT_EQ(model.gameController()->board.moveStack.size(), 19u);

  ASSERT_TRUE(testing::clickFlowEntry(*list, QStringLiteral("move-list-entry-13")));
  // Entry 13 is the fourteenth ply: twelve knight plies, then e4 at 12 and e5 at 13. So the board
  // keeps 14 moves, and e5 becomes current.
  EXPECT_EQ(model.gameController()->board.moveStack.size(), 14u);
  EXPECT_EQ(textOf("move-list-current"), QStringLiteral("e5"));
}

TEST(ChessViewMoveHistoryPanel, UsesTheTapeOnPhoneSizedWindows) {
  AppModel model;
  QWidget window;
  window.resize(1200, 800);
  auto* panel = new ChessViewMoveHistoryPanel(model, &window);
  window.show();
  testing::pumpEvents();
  // A 1200 by 800 window puts the graph beside the list; at 400 by 700 the same panel switches to
  // the tape, with no graph beside it.
  EXPECT_EQ(panel->moveList()->options(),
            (MoveListOptions{.graphBeside = true, .moveTape = false}));
  window.resize(400, 700);
  testing::pumpEvents();
  EXPECT_EQ(panel->moveList()->options(),
            (MoveListOptions{.graphBeside = false, .moveTape = true}));
}

// A game of nine plies, reviewed whole, shown after its sixth ply.
MoveHistorySnapshot steppedBack(bool finished) {
  // Six plies are played out of nine reviewed. Assigning ReviewedMove{} fills every verdict, and
  // only plies 1, 6 and 8 are marked, ply 6 with the better move Nxd4.
  MoveHistorySnapshot snapshot;
  snapshot.playedNotations = {"e4", "e5", "Nf3", "Nc6", "Bc4", "Nd4"};
  snapshot.entries = {"1. e4", "e5", "2. Nf3", "Nc6", "3. Bc4", "Nd4"};
  if (finished) snapshot.entries.push_back("0-1");
  snapshot.reviewPlyNotations = {"e4", "e5", "Nf3", "Nc6", "Bc4", "Nd4", "Nxe5", "Qg5", "Nxf7"};
  snapshot.reviewedMoves.assign(9, ReviewedMove{});
  snapshot.reviewedMoves[1]->mark = MoveMark::mistake;
  snapshot.reviewedMoves[6]->mark = MoveMark::blunder;
  snapshot.reviewedMoves[6]->notation = "Nxd4";
  snapshot.reviewedMoves[8]->mark = MoveMark::inaccuracy;
  snapshot.finished = finished;
  return snapshot;
}

QStringList textsOf(const QList<MoveListEntry>& entries) {
  QStringList texts;
  for (const MoveListEntry& entry : entries) {
    QString text;
    // An entry's text is its runs joined, so a mark run such as "?" ends up right after the
    // notation.
    for (const TextRun& run : entry.runs) text += run.text;
    texts.append(text);
  }
  return texts;
}

TEST(MoveListEntries, FinishedGameListsTheLaterPliesDimmedWithTheBetterMoveFirst) {
  const QList<MoveListEntry> entries =
      MoveList::entriesFor(steppedBack(true), UiContext::fallback(), true);
  EXPECT_EQ(textsOf(entries), (QStringList{"1. e4", "e5?", "2. Nf3", "Nc6", "3. Bc4", "Nd4",
                                           "4. Nxe5?? \u2192 Nxd4", "Qg5", "5. Nxf7?!", "0-1"}));
  // Ply 5 is current and boxed. Ply 6, the next to be played, is dimmed to 0.6, and plies 7 and 8
  // to 0.45 under keys named by ply index. The result keeps full opacity.
  EXPECT_EQ(entries[5].key, QStringLiteral("move-list-current"));
  EXPECT_TRUE(entries[5].box.has_value());
  EXPECT_EQ(entries[6].key, QStringLiteral("review-next-move"));
  EXPECT_DOUBLE_EQ(entries[6].opacity, 0.6);
  EXPECT_EQ(entries[7].key, QStringLiteral("move-list-later-7"));
  EXPECT_DOUBLE_EQ(entries[7].opacity, 0.45);
  EXPECT_DOUBLE_EQ(entries[8].opacity, 0.45);
  EXPECT_DOUBLE_EQ(entries[9].opacity, 1.0);
  // A tap on a move shows the position after it, the later ones included.
  EXPECT_EQ(entries[0].seekTo, 1);
  EXPECT_EQ(entries[7].seekTo, 8);
  EXPECT_FALSE(entries[9].seekTo);
  EXPECT_FALSE(MoveList::entriesFor(steppedBack(true), UiContext::fallback(), false)[0].seekTo);
}

TEST(MoveListEntries, RunningGameShowsNeitherHighlightNorLaterPlies) {
  const QList<MoveListEntry> entries =
      MoveList::entriesFor(steppedBack(false), UiContext::fallback(), false);
  // A running game lists only its played plies, marks included, with no box, no later plies and no
  // result.
  EXPECT_EQ(textsOf(entries), (QStringList{"1. e4", "e5?", "2. Nf3", "Nc6", "3. Bc4", "Nd4"}));
  for (const MoveListEntry& entry : entries) EXPECT_FALSE(entry.box.has_value());
}

TEST(MoveListEntries, AMarkedLaterPlyWithoutABetterMoveIsOnlyDimmed) {
  MoveHistorySnapshot snapshot = steppedBack(true);
  // Without a better move, the next ply is handled as just another later ply: keyed later-6, shown
  // with its mark alone and dimmed to 0.45 rather than 0.6.
  snapshot.reviewedMoves[6]->notation.reset();
  const QList<MoveListEntry> entries = MoveList::entriesFor(snapshot, UiContext::fallback(), true);
  EXPECT_EQ(entries[6].key, QStringLiteral("move-list-later-6"));
  EXPECT_EQ(textsOf(entries)[6], QStringLiteral("4. Nxe5??"));
  EXPECT_DOUBLE_EQ(entries[6].opacity, 0.45);
}

TEST(MoveListEntries, MarksAreBoldInTheirColourDarkenedOnLightThemes) {
  UiContext light;
  light.setTheme(appThemes().at(7));
  ASSERT_TRUE(light.isLight());
  const UiContext* contexts[] = {&UiContext::fallback(), &light};
  for (const UiContext* context : contexts) {
    const QList<MoveListEntry> entries = MoveList::entriesFor(steppedBack(true), *context, true);
    const TextRun& mark = entries[1].runs.back();
    EXPECT_EQ(mark.text, QStringLiteral("?"));
    EXPECT_EQ(mark.font.weight(), QFont::Bold);
    // The mark's colour goes through the theme's legible(); the check after the loop shows that
    // this changes the colour on the light theme.
    EXPECT_EQ(mark.color, toQColor(context->theme().legible(ArgbColor{0xFFF0A35E})));
  }
  EXPECT_NE(toQColor(light.theme().legible(ArgbColor{0xFFF0A35E})), QColor::fromRgba(0xFFF0A35E));
}

TEST(MoveListEntries, TheTapeCarriesTheLaterPliesWhileTheGameRuns) {
  // Even while the game runs, the tape holds all nine reviewed plies, with current at 6 (the
  // number played) and marks aligned by ply; a result is set only for a finished game.
  const MoveTapeData tape = MoveList::tapeDataFor(steppedBack(false));
  EXPECT_EQ(tape.plies.size(), 9u);
  EXPECT_EQ(tape.plies[6], QStringLiteral("Nxe5"));
  EXPECT_EQ(tape.current, 6);
  EXPECT_EQ(tape.marks[6], MoveMark::blunder);
  EXPECT_FALSE(tape.result);
  EXPECT_EQ(MoveList::tapeDataFor(steppedBack(true)).result, QStringLiteral("0-1"));
}

// Where the parts go, by size, review data and line switch.
struct GeometryCase {
  const char* name;
  QSize size;
  MoveListOptions options;
  // How many verdicts the review has; in the cases below, 0 or 1 give no graph and 2 gives one.
  int reviewed;
  bool lineSwitch;
  MoveListGeometry expected;
};

class MoveListGeometryTest : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(MoveListGeometryTest, PlacesListGraphTapeAndSwitch) {
  const GeometryCase& c = GetParam();
  // A switch 60 wide with its label, 40 without.
  const auto barWidth = [](int, bool label) { return label ? 60 : 40; };
  EXPECT_EQ(MoveList::geometryFor(c.size, c.options, c.reviewed, c.lineSwitch, barWidth),
            c.expected);
}

MoveListGeometry listOnly(QRect list) {
  MoveListGeometry geometry;
  geometry.list = list;
  return geometry;
}

MoveListGeometry withGraph(QRect list, QRect graph) {
  MoveListGeometry geometry = listOnly(list);
  geometry.graph = graph;
  return geometry;
}

// The tape runs along the top, at most 24 high, leaving room at the right for a switch of the
// given width, which gets the same height.
MoveListGeometry tape(QSize size, std::optional<QRect> graph, int bar = 0) {
  MoveListGeometry geometry;
  geometry.tapeMode = true;
  geometry.list = QRect(QPoint(), size);
  geometry.tape = QRect(0, 0, size.width() - bar, std::min(size.height(), 24));
  geometry.graph = graph;
  if (bar > 0) {
    geometry.variationBar = QRect(size.width() - bar, 0, bar, std::min(size.height(), 24));
    geometry.variationBarHeight = std::min(size.height(), 24);
  }
  return geometry;
}

MoveListGeometry switched(MoveListGeometry geometry, QRect bar, bool label) {
  geometry.variationBar = bar;
  geometry.variationBarHeight = bar.height();
  geometry.variationLabel = label;
  return geometry;
}

const MoveListOptions kAbove{};
const MoveListOptions kBeside{.graphBeside = true};
const MoveListOptions kTape{.moveTape = true};

// Above the list, the graph takes 40% of the height, inset by 8: at 200 high it is 80 and the list
// starts at 88. It is at most 90 (reached at 225) and gone below 110. Beside the list, the graph
// takes the right half, 4 in from its top, right and bottom. Under a 24-high tape it gets the rest
// less 4: 72 at 100 high, 20 at 48, none below 48. A switch is a 30-high strip at the right that
// loses its label at 239 wide, and it sits beside a low list or a tape list instead of above.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveListGeometryTest,
    ::testing::Values(
        GeometryCase{"NoReviewListAlone", {300, 320}, kAbove, 0, false, listOnly({0, 0, 300, 320})},
        GeometryCase{"OneVerdictNoGraph", {300, 320}, kAbove, 1, false, listOnly({0, 0, 300, 320})},
        GeometryCase{"GraphAboveAt110",
                     {300, 110},
                     kAbove,
                     2,
                     false,
                     withGraph({0, 52, 300, 58}, {8, 8, 284, 44})},
        GeometryCase{"NoGraphBelow110", {300, 109}, kAbove, 2, false, listOnly({0, 0, 300, 109})},
        GeometryCase{"GraphFortyPercent",
                     {300, 200},
                     kAbove,
                     2,
                     false,
                     withGraph({0, 88, 300, 112}, {8, 8, 284, 80})},
        GeometryCase{"GraphAtMost90",
                     {300, 225},
                     kAbove,
                     2,
                     false,
                     withGraph({0, 98, 300, 127}, {8, 8, 284, 90})},
        GeometryCase{"GraphBeside",
                     {400, 200},
                     kBeside,
                     2,
                     false,
                     withGraph({0, 0, 200, 200}, {200, 4, 196, 192})},
        GeometryCase{
            "TapeWithoutReviewIsTheList", {300, 100}, kTape, 1, false, listOnly({0, 0, 300, 100})},
        GeometryCase{"TapeWithGraphUnder",
                     {300, 100},
                     kTape,
                     2,
                     false,
                     tape({300, 100}, QRect(4, 24, 292, 72))},
        GeometryCase{
            "TapeGraphFrom48", {300, 48}, kTape, 2, false, tape({300, 48}, QRect(4, 24, 292, 20))},
        GeometryCase{
            "TapeNoGraphBelow48", {300, 47}, kTape, 2, false, tape({300, 47}, std::nullopt)},
        GeometryCase{"TapeWithSwitch",
                     {300, 100},
                     kTape,
                     2,
                     true,
                     tape({300, 100}, QRect(4, 24, 292, 72), 40)},
        GeometryCase{"SwitchStripAboveList",
                     {300, 200},
                     kAbove,
                     0,
                     true,
                     switched(listOnly({0, 30, 300, 170}), {240, 0, 60, 30}, true)},
        GeometryCase{"SwitchWithoutLabelWhenNarrow",
                     {239, 200},
                     kAbove,
                     0,
                     true,
                     switched(listOnly({0, 30, 239, 170}), {199, 0, 40, 30}, false)},
        GeometryCase{"SwitchBesideLowList",
                     {300, 100},
                     kAbove,
                     0,
                     true,
                     switched(listOnly({0, 0, 240, 100}), {240, 0, 60, 30}, true)},
        GeometryCase{"SwitchBesidePhoneList",
                     {300, 200},
                     kTape,
                     0,
                     true,
                     switched(listOnly({0, 0, 240, 200}), {240, 0, 60, 30}, true)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zorvathan
