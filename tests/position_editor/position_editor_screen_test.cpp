/*
 * Drives the position editor screen through the app's real root, using simulated clicks and named
 * button presses. It covers armies arranged by clicks, start checks and leave confirmations,
 * free-placement stages with saving to the library, hidden single-side submission through a
 * submitter object, palette labels, and the editor's layout across window sizes, themes and
 * languages. The helpers mark the introductions as seen, wait for the editor to become the current
 * screen, and click board squares at the rectangles the board reports after pumping events. Each
 * fixture builds a fresh RootFixture in SetUp, and ExpandedGameTest also waits in TearDown for the
 * native engine to shut down.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include "core/editor/position_editor_model.h"
#include "core/engine_binding/native_engine_gateway.h"
#include "core/engine_binding/zorvathan_engine.h"
#include "core/game/game_controller.h"
#include "core/persistence/game_state_storage.h"
#include "core/platform/preferences_store.h"
#include "core/settings/app_themes.h"
#include "l10n/localization_lookup.h"
#include "stand_in_submitter.h"
#include "support/game_test_support.h"
#include "support/root_fixture.h"
#include "support/widget_test_support.h"
#include "ui/kit/screen_header.h"
#include "ui/kit/text_block.h"
#include "ui/screens/game/chess_view.h"
#include "ui/screens/position_editor/editor_board.h"
#include "ui/screens/position_editor/editor_panels.h"
#include "ui/screens/position_editor/position_editor_view.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;

// Writes both preference keys before a RootFixture is built, so they are already set when the app
// reaches its main menu.
void markIntroductionsSeen() {
  PreferencesStore::instance().setBool(QStringLiteral("hasSeenOnboarding"), true);
  PreferencesStore::instance().setString(QStringLiteral("lastSeenWhatsNewVersion"),
                                         QStringLiteral("1.3.1"));
}

// Pumps until the navigator's current screen is a PositionEditorView. If the wait ends first the
// cast yields null, which is why callers check the result with ASSERT_NE.
PositionEditorView* editorOn(testing::RootFixture& app) {
  testing::pumpUntil([&] { return qobject_cast<PositionEditorView*>(app.current()) != nullptr; });
  return qobject_cast<PositionEditorView*>(app.current());
}

// Clicks the square `tile` of the editor's board as it is drawn now.
void clickSquare(PositionEditorView& editor, int tile) {
  // Pending events are processed first so that squareRect reflects the board as laid out now, for
  // example after Continue rotates it for Black.
  testing::pumpEvents(5);
  EditorBoard* board = editor.board();
  ASSERT_NE(board, nullptr);
  // The click goes to the centre of the tile's rectangle, so a tile index lands on the same square
  // whether or not the board is rotated.
  QTest::mouseClick(board, Qt::LeftButton, {}, board->squareRect(tile).center().toPoint());
  testing::pumpEvents(5);
}

// Palette buttons are named "editor-palette-" plus the type, so "rook" presses
// "editor-palette-rook". An ASSERT failure here returns from this helper only.
void choosePiece(testing::RootFixture& app, const char* type) {
  ASSERT_TRUE(app.press(QStringLiteral("editor-palette-%1").arg(QLatin1String(type))));
  testing::pumpEvents(5);
}

// Counts the pieces of `type` among those that board.piecesOf returns for `side`.
int countOf(const ChessBoard& board, ChessPieceType type, Player side) {
  return int(std::ranges::count_if(
      board.piecesOf(side), [&](const ChessPiecePtr& piece) { return piece->type == type; }));
}

// Arranges one side's army by clicks: seven pawns off, a Zorvathan for the queen and a
// chancellor for the queen's rook: 39 points.
void arrangeArmy(testing::RootFixture& app, PositionEditorView& editor, Player side) {
  // player1's pawns stand on tiles 48–55 and its back rank on 56–63; player2's pawns are on 8–15
  // and its back rank on 0–7.
  const bool white = side == Player::player1;
  // With the erase tool selected, each following click on a pawn removes it.
  ASSERT_TRUE(app.press(QStringLiteral("position-editor-erase")));
  for (int file = 0; file < 8; ++file) {
    // File 4 is skipped, so seven pawns go; for White the clicks land on 48, 49, 50, 51, 53, 54
    // and 55, and 52 stays.
    if (file != 4) clickSquare(editor, white ? 48 + file : 8 + file);
  }
  choosePiece(app, "amazon");
  // Tile 59 is 56 + 3, White's queen square; tile 3 is Black's.
  clickSquare(editor, white ? 59 : 3);
  choosePiece(app, "chancellor");
  // Tiles 56 and 0 are the queen's-rook corners of the two back ranks.
  clickSquare(editor, white ? 56 : 0);
  EXPECT_EQ(editor.editorModel().armyWeightUsed(side), 39);
}

// Opens the custom-setup path from the play menu, with a native engine so the finished setup can
// be played against.
class ExpandedGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    markIntroductionsSeen();
    // A zero reply delay and a 5 ms think cap keep the engine's answer within the tests' wait
    // limits.
    app = std::make_unique<testing::RootFixture>(
        AppModelServices{.engine = std::make_unique<NativeEngineGateway>(),
                         .timings = {.personReplyDelay = 0ms, .thinkTimeCapMs = 5}});
    app->reachMainMenu();
    ASSERT_TRUE(app->press(QStringLiteral("main-menu-play")));
    // SetUp completes only once the play menu's custom-setup entry exists, so the test can press
    // it straight away.
    ASSERT_TRUE(testing::pumpUntil(
        [&] { return app->find<QWidget>(QStringLiteral("play-menu-custom-setup")) != nullptr; }));
  }
  void TearDown() override {
    // The app is destroyed first, and then the fixture waits up to 10000 ms for the engine to
    // report that it is no longer initialized, so the next test does not start while it is still
    // running.
    app.reset();
    ASSERT_TRUE(testing::pumpUntil([] { return !ZorvathanEngine::initialized(); }, 10000));
  }
  std::unique_ptr<testing::RootFixture> app;
};

TEST_F(ExpandedGameTest, BothArmiesByClicksThenTheEngineAnswersWithCompoundPiecesOnTheBoard) {
  ASSERT_TRUE(app->press(QStringLiteral("play-menu-custom-setup")));
  PositionEditorView* editor = editorOn(*app);
  ASSERT_NE(editor, nullptr);
  // On the first side the primary button reads "Next"; it reads "Start" only on the second side.
  EXPECT_EQ(editor->primaryLabel(), QStringLiteral("Next"));
  EXPECT_FALSE(editor->isBoardRotated());

  // A refused square: the king's.
  choosePiece(*app, "rook");
  // Tile 60 (56 + 4) holds White's king, so the rook is refused and the model records 60 as the
  // invalid placement.
  clickSquare(*editor, 60);
  EXPECT_EQ(editor->editorModel().invalidPlacementIndex(), 60);

  arrangeArmy(*app, *editor, Player::player1);
  ASSERT_TRUE(app->press(QStringLiteral("position-editor-continue")));
  // Continue is accepted only because arrangeArmy left White at exactly 39.
  ASSERT_TRUE(testing::pumpUntil([&] { return editor->editorModel().secondSetupStarted(); }));
  // Extra pumping lets the board finish rotating before the rotation is checked.
  testing::pumpEvents(20);
  EXPECT_TRUE(editor->isBoardRotated()) << "Black's army at the bottom";
  EXPECT_EQ(editor->primaryLabel(), QStringLiteral("Start"));

  arrangeArmy(*app, *editor, Player::player2);
  ASSERT_TRUE(app->press(QStringLiteral("position-editor-continue")));
  // Continue on Black's side, with both armies valid, replaces the editor with the game screen.
  ASSERT_TRUE(testing::pumpUntil([&] { return qobject_cast<ChessView*>(app->current()); }));
  AppModel& model = app->model();
  ASSERT_TRUE(testing::pumpUntil([&] { return model.gameController() != nullptr; }));
  ChessBoard& board = model.gameController()->board;
  for (Player side : {Player::player1, Player::player2}) {
    EXPECT_EQ(countOf(board, ChessPieceType::amazon, side), 1);
    EXPECT_EQ(countOf(board, ChessPieceType::chancellor, side), 1);
  }
  // A move stack of two entries means White's e2e4 plus the engine's reply; the wait allows up to
  // 10 s.
  ASSERT_TRUE(testing::playTaps(model, "e2e4"));
  EXPECT_TRUE(testing::pumpUntil([&] { return board.moveStack.size() == 2; }, 10000))
      << "the engine answers";

  // Leaving the game returns to the play menu: the editor was replaced.
  app->navigator().pop();
  EXPECT_TRUE(testing::pumpUntil(
      [&] { return app->current() && app->current()->objectName() == "playMenuView"; }));
}

class EditorScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    markIntroductionsSeen();
    app = std::make_unique<testing::RootFixture>();
    app->reachMainMenu();
  }
  // Pushes a new editor with the given placement mode and options. The push's task is only held,
  // never awaited, and the editor is found through editorOn.
  PositionEditorView* open(bool freePlacement, PositionEditorOptions options = {}) {
    [[maybe_unused]] QCoro::Task<std::optional<QVariant>> shown =
        app->navigator().push(std::make_unique<PositionEditorView>(
            app->model(), QStringLiteral("Army Setup"), freePlacement, std::move(options)));
    return editorOn(*app);
  }
  std::unique_ptr<testing::RootFixture> app;
};

TEST_F(EditorScreenTest, TheFirstSideIsCheckedBeforeTheSecondAndBackAsksBeforeLeaving) {
  PositionEditorView* editor = open(false);
  // Erasing tile 52, White's e2 pawn, leaves White below 39, so Continue must open the weight
  // dialog instead of moving on.
  ASSERT_TRUE(app->press(QStringLiteral("position-editor-erase")));
  clickSquare(*editor, 52);
  ASSERT_TRUE(app->press(QStringLiteral("position-editor-continue")));
  ASSERT_TRUE(testing::pumpUntil([&] { return app->openDialogs() == 1; }));
  EXPECT_TRUE(app->dialogTexts().contains(
      QStringLiteral("Each side must total exactly 39 army weight before start.")));
  // A failed check keeps the editor on the first side.
  EXPECT_FALSE(editor->editorModel().secondSetupStarted());
  ASSERT_TRUE(app->pressDialogButton(QStringLiteral("Back")));
  ASSERT_TRUE(testing::pumpUntil([&] { return app->openDialogs() == 0; }));

  // maybePop asks before leaving; "Keep Editing" must leave the editor current, and only "Return
  // to Play Menu" takes it off screen.
  app->navigator().maybePop();
  ASSERT_TRUE(testing::pumpUntil([&] { return app->openDialogs() == 1; }));
  EXPECT_TRUE(app->dialogTexts().contains(QStringLiteral("Leave position editor?")));
  ASSERT_TRUE(app->pressDialogButton(QStringLiteral("Keep Editing")));
  ASSERT_TRUE(testing::pumpUntil([&] { return app->openDialogs() == 0; }));
  EXPECT_EQ(app->current(), editor);
  app->navigator().maybePop();
  ASSERT_TRUE(testing::pumpUntil([&] { return app->openDialogs() == 1; }));
  ASSERT_TRUE(app->pressDialogButton(QStringLiteral("Return to Play Menu")));
  EXPECT_TRUE(testing::pumpUntil([&] { return app->current() != editor; }));
}

// A loaded army can break several rules at once: the start names each of them, in the order of
// the checks, in one dialog and in the window's language.
TEST_F(EditorScreenTest, EveryStartProblemIsNamedInOneDialogInTheWindowsLanguage) {
  // Each side a lone rook two rows ahead of an unfilled back rank: 5 of 39.
  const CustomGameSetup broken = testing::setupFromFen("4k3/8/r7/8/8/R7/8/4K3 w - - 0 1");
  // Each language gets its own editor, which is popped at the end of the iteration so the next one
  // starts fresh.
  for (const char* language : {"en", "ar"}) {
    SCOPED_TRACE(language);
    QCoro::waitFor(app->model().setLanguageCode(QString::fromLatin1(language)));
    const AppLocalizations texts = lookupAppLocalizations(QLocale(QString::fromLatin1(language)));
    PositionEditorView* editor = open(false);
    ASSERT_NE(editor, nullptr);
    // The setup and the move to Black's stage go straight through the model, so the next Continue
    // runs the start checks on both sides.
    editor->editorModel().applyCustomSetup(broken);
    editor->editorModel().continueToBlackSetup();
    testing::pumpEvents(20);
    ASSERT_TRUE(app->press(QStringLiteral("position-editor-continue")));
    ASSERT_TRUE(testing::pumpUntil([&] { return app->openDialogs() == 1; }));
    EXPECT_TRUE(app->dialogTexts().contains(texts.invalidCustomSetup()));
    // The problems are joined by blank lines in check order: weight, then White's rows, then
    // Black's.
    EXPECT_TRUE(app->dialogTexts().contains(texts.armyWeightMustEqual(39) + "\n\n" +
                                            texts.whiteRowsMustBeFilledInOrder() + "\n\n" +
                                            texts.blackRowsMustBeFilledInOrder()))
        << app->dialogTexts().join(" | ").toStdString();
    // The button label is looked up in the same localization, so "Back" is found in Arabic too.
    ASSERT_TRUE(app->pressDialogButton(texts.back()));
    ASSERT_TRUE(testing::pumpUntil([&] { return app->openDialogs() == 0; }));
    EXPECT_EQ(app->current(), editor) << "the editor stays as it was";
    app->navigator().pop();
    testing::pumpEvents(20);
  }
}

TEST_F(EditorScreenTest, FreePlacementStagesAndSavingThePositionToTheLibrary) {
  PositionEditorView* editor = open(true);
  EXPECT_EQ(editor->headerTitle(), QStringLiteral("Set Up White"));
  choosePiece(*app, "queen");
  // Tile 35 is d4, the square checked again when the saved game is reopened.
  clickSquare(*editor, 35);
  ASSERT_TRUE(app->press(QStringLiteral("position-editor-continue")));
  ASSERT_TRUE(testing::pumpUntil([&] { return editor->headerTitle() == "Set Up Black"; }));
  ASSERT_TRUE(app->press(QStringLiteral("position-editor-continue")));
  ASSERT_TRUE(testing::pumpUntil([&] { return editor->headerTitle() == "Game Settings"; }));
  EXPECT_EQ(editor->primaryLabel(), QStringLiteral("Start"));
  // Back from Game Settings returns one stage, to Set Up Black, without leaving the editor.
  editor->handleBackRequested();
  EXPECT_EQ(editor->headerTitle(), QStringLiteral("Set Up Black"));
  ASSERT_TRUE(app->press(QStringLiteral("position-editor-continue")));
  ASSERT_TRUE(testing::pumpUntil([&] { return editor->headerTitle() == "Game Settings"; }));

  // Exiting from the review stage offers "Save Position"; confirming the name dialog saves the
  // position and leaves the editor.
  ASSERT_TRUE(app->press(QStringLiteral("position-editor-header-exit")));
  ASSERT_TRUE(testing::pumpUntil([&] { return app->openDialogs() == 1; }));
  ASSERT_TRUE(app->pressDialogButton(QStringLiteral("Save Position")));
  ASSERT_TRUE(testing::pumpUntil([&] {
    return app->find<QWidget>(QStringLiteral("position-editor-save-position-name")) != nullptr;
  }));
  ASSERT_TRUE(app->press(QStringLiteral("position-editor-save-position-confirm")));
  ASSERT_TRUE(testing::pumpUntil([&] { return app->current() != editor; }, 5000));

  // The saved position opens from Saved Games as a game with White's queen on d4.
  const std::vector<SavedGameDescriptor> games =
      QCoro::waitFor(GameStateStorage::listSavedGameDescriptors(false));
  ASSERT_FALSE(games.empty());
  const std::optional<CustomGameSetup> setup =
      GameStateStorage::parseCustomSetup(*games.front().state);
  ASSERT_TRUE(setup);
  EXPECT_EQ(setup->pieces.size(), 3u);
  ASSERT_TRUE(app->press(QStringLiteral("main-menu-play")));
  ASSERT_TRUE(app->press(QStringLiteral("play-menu-saved-games")));
  const QString card = QStringLiteral("saved-game-card-%1").arg(games.front().id);
  // The first tap selects, the second opens. The list may be built again while it loads, so
  // each tap goes to the card on screen at that moment.
  for (int attempt = 0; attempt < 20 && !qobject_cast<ChessView*>(app->current()); ++attempt) {
    // A QPointer clears itself if the card is destroyed between press and release, and the check
    // before the release relies on that.
    QPointer<QWidget> tapArea;
    testing::pumpUntil([&] {
      tapArea = app->find<QWidget>(card);
      return tapArea && tapArea->isVisible();
    });
    if (!tapArea) continue;
    QTest::mousePress(tapArea, Qt::LeftButton, {}, QPoint(20, 20));
    if (tapArea) QTest::mouseRelease(tapArea, Qt::LeftButton, {}, QPoint(20, 20));
    testing::pumpEvents(50);
  }
  ASSERT_TRUE(testing::pumpUntil(
      [&] { return qobject_cast<ChessView*>(app->current()) && app->model().gameController(); }));
  // The reopened game's tile 35 must hold a queen, as placed in the editor.
  const ChessPiecePtr& queen = app->model().gameController()->board.tiles[35];
  ASSERT_NE(queen, nullptr);
  EXPECT_EQ(queen->type, ChessPieceType::queen);
}

TEST_F(EditorScreenTest, ARefusedHiddenSetupLeavesTheWaitingStateAndCanBeSentAgain) {
  StandInSubmitter submitter;
  PositionEditorOptions options;
  // With player2 as the single side the board starts rotated, and the override replaces the
  // primary label with "Ready".
  options.singleSidePlayer = Player::player2;
  options.initialPalettePlayerOverride = Player::player2;
  options.submitter = &submitter;
  options.submitLabelOverride = QStringLiteral("Ready");
  PositionEditorView* editor = open(false, options);
  EXPECT_TRUE(editor->isBoardRotated());
  EXPECT_EQ(editor->primaryLabel(), QStringLiteral("Ready"));

  // The submitter reports a server error, so the press must show the refusal dialog and leave the
  // waiting state.
  submitter.answer = StandInSubmitter::Answer::serverError;
  ASSERT_TRUE(app->press(QStringLiteral("position-editor-continue")));
  ASSERT_TRUE(testing::pumpUntil([&] { return app->openDialogs() == 1; }));
  EXPECT_TRUE(app->dialogTexts().contains(QStringLiteral("Unable to submit hidden setup")));
  EXPECT_TRUE(app->dialogTexts().contains(QStringLiteral("Setup is not valid for this lobby.")));
  ASSERT_TRUE(app->pressDialogButton(QStringLiteral("Back")));
  ASSERT_TRUE(testing::pumpUntil([&] { return app->openDialogs() == 0; }));
  EXPECT_FALSE(editor->isWaitingForOpponent());

  submitter.answer = StandInSubmitter::Answer::wait;
  // A 300 ms delay keeps the submission in flight long enough for the submitting banner to be
  // found and read.
  submitter.delayMs = 300;
  ASSERT_TRUE(app->press(QStringLiteral("position-editor-erase")));
  ASSERT_TRUE(app->press(QStringLiteral("position-editor-continue")));
  // On its way: the busy banner says what happens to the setup under its title.
  ASSERT_TRUE(testing::pumpUntil(
      [&] { return app->find<QWidget>(QStringLiteral("editor-submitting-banner")) != nullptr; }));
  QStringList bannerTexts;
  for (auto* text :
       app->find<QWidget>(QStringLiteral("editor-submitting-banner"))->findChildren<TextBlock*>()) {
    bannerTexts << text->text();
  }
  EXPECT_TRUE(bannerTexts.contains(QStringLiteral("Submitting hidden setup")));
  EXPECT_TRUE(bannerTexts.contains(
      QStringLiteral("Your setup stays hidden from the other player until the game starts.")));
  // Dropping the delay lets the pending submission finish and the editor move to waiting.
  submitter.delayMs = 0;
  ASSERT_TRUE(testing::pumpUntil(
      [&] { return app->find<QWidget>(QStringLiteral("editor-waiting-banner")) != nullptr; }));
  EXPECT_TRUE(editor->isWaitingForOpponent());
  testing::pumpEvents(30);
  // While the setup is locked the continue button is removed from the widget tree, not merely
  // disabled.
  EXPECT_EQ(app->find<QWidget>(QStringLiteral("position-editor-continue")), nullptr)
      << "no actions while the setup is locked";
  // Clear once emptied the locked army on screen while the sent one stood.
  for (const char* name : {"position-editor-header-reset", "position-editor-header-clear"}) {
    EXPECT_EQ(app->find<QWidget>(QString::fromLatin1(name)), nullptr) << name;
  }
  ASSERT_NE(editor->board(), nullptr);
  EXPECT_TRUE(editor->board()->isVisible()) << "the locked army stays in sight";
  // The setup is serialized before the click so that any edit the click made would show up as a
  // difference.
  const std::string locked = GameStateStorage::serializeCustomSetup(editor->editorModel().buildSetup());
  // Tile 8 holds a Black pawn, and the erase tool is still selected, so an accepted click would
  // remove it.
  clickSquare(*editor, 8);
  EXPECT_EQ(GameStateStorage::serializeCustomSetup(editor->editorModel().buildSetup()), locked)
      << "the board takes no edits";
  // Two sends so far: the refused one and the one now waiting.
  ASSERT_EQ(submitter.sent.size(), 2u);

  // The host refuses it later: the reason shows and the editor is editable again.
  emit submitter.setupRefused(QStringLiteral("Black's army is not valid."));
  ASSERT_TRUE(testing::pumpUntil([&] { return app->openDialogs() == 1; }));
  EXPECT_TRUE(app->dialogTexts().contains(QStringLiteral("Black's army is not valid.")));
  ASSERT_TRUE(app->pressDialogButton(QStringLiteral("Back")));
  ASSERT_TRUE(testing::pumpUntil([&] {
    return app->find<QWidget>(QStringLiteral("editor-waiting-banner")) == nullptr &&
           app->find<QWidget>(QStringLiteral("position-editor-continue")) != nullptr;
  }));
  EXPECT_FALSE(editor->isWaitingForOpponent());

  // Sent again and the match launches: the game screen replaces the editor once.
  ASSERT_TRUE(app->press(QStringLiteral("position-editor-continue")));
  ASSERT_TRUE(testing::pumpUntil([&] { return editor->isWaitingForOpponent(); }));
  // With launchedAfter at 0 the launch signal counts as a launch. It is emitted three times to
  // show that the game screen is pushed only once.
  submitter.launchedAfter = 0;
  for (int i = 0; i < 3; ++i) emit submitter.matchLaunchChanged();
  ASSERT_TRUE(testing::pumpUntil([&] { return qobject_cast<ChessView*>(app->current()); }));
  EXPECT_EQ(submitter.launchesHandled, 1);
}

}  // namespace
}  // namespace zorvathan

namespace zorvathan {
namespace {

// The editor in every look it is checked in: wide and phone windows, dark and light themes,
// English and right to left. With ZORVATHAN_SCREENSHOT_DIR set each state is written out.
struct Look {
  // Label used in the trace output and as the screenshot file suffix.
  const char* name;
  QSize size;
  const char* theme;
  const char* language;
};
// Four looks: two window sizes, each shown once with a dark and once with a light theme, with
// English and Arabic shared between them.
const Look kLooks[] = {
    {"wide_dark_en", {1280, 800}, "Ocean", "en"},
    {"wide_light_ar", {1280, 800}, "Cream", "ar"},
    {"phone_light_en", {390, 844}, "Cream", "en"},
    {"phone_dark_ar", {390, 844}, "Ocean", "ar"},
};

void shoot(testing::RootFixture& app, const QString& name) {
  // Events are pumped even when no directory is set, so the layout checks see the same settled
  // state either way.
  testing::pumpEvents(60);
  const QString dir = qEnvironmentVariable("ZORVATHAN_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  // Grabs the whole root widget and writes it as name.png; mkpath creates the directory first if
  // needed.
  app.root().grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// Returns the index of the theme with this name in appThemes(), or 0 if no theme matches.
int themeIndex(const char* name) {
  const auto& themes = appThemes();
  for (std::size_t i = 0; i < themes.size(); ++i) {
    if (themes[i].name == QLatin1String(name)) return int(i);
  }
  return 0;
}

// Nothing of the editor sticks out of the window sideways.
void expectInsideWindow(QWidget* page) {
  const QRect window = page->window()->rect();
  for (QWidget* widget : page->findChildren<QWidget*>()) {
    // Only visible widgets with an object name are checked, and the scroll area named
    // "editor-scroll" is exempt.
    if (!widget->isVisible() || widget->objectName().isEmpty()) continue;
    if (widget->objectName() == QLatin1String("editor-scroll")) continue;
    // Each widget's box is mapped into window coordinates; a 1-pixel overhang on either side is
    // tolerated.
    const QRect box(widget->mapTo(page->window(), QPoint(0, 0)), widget->size());
    EXPECT_GE(box.left(), window.left() - 1) << widget->objectName().toStdString();
    EXPECT_LE(box.right(), window.right() + 1) << widget->objectName().toStdString();
  }
}

// Every palette piece carries its name: whole on the buttons of the wide arrangement at the
// usual window size, also in the languages with the longest names; pictures alone in a narrow
// window, where the name is the tooltip and what a screen reader says.
TEST(EditorPaletteNames, WholeWhereThereIsRoomAndAlwaysAsTooltip) {
  markIntroductionsSeen();
  const struct {
    const char* language;
    QSize size;
    bool shown;
  } cases[] = {
      {"en", {1024, 768}, true}, {"ru", {1024, 768}, true}, {"id", {1024, 768}, true},
      {"ar", {1024, 768}, true}, {"en", {420, 800}, false}, {"ar", {420, 800}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + (c.shown ? " wide" : " narrow"));
    // A separate app per case, built at that case's window size.
    testing::RootFixture app(nullptr, {}, c.size);
    app.reachMainMenu();
    QCoro::waitFor(app.model().setLanguageCode(QString::fromLatin1(c.language)));
    const AppLocalizations texts = lookupAppLocalizations(QLocale(QString::fromLatin1(c.language)));
    [[maybe_unused]] QCoro::Task<std::optional<QVariant>> shown = app.navigator().push(
        std::make_unique<PositionEditorView>(app.model(), QStringLiteral("Position"), true));
    PositionEditorView* editor = editorOn(app);
    ASSERT_NE(editor, nullptr);
    testing::pumpEvents(30);
    const QList<EditorPaletteButton*> buttons = editor->findChildren<EditorPaletteButton*>();
    // The free-placement palette must offer exactly 8 piece buttons.
    ASSERT_EQ(buttons.size(), 8);
    for (const EditorPaletteButton* button : buttons) {
      const QString name = button->accessibleName();
      SCOPED_TRACE(name.toStdString());
      EXPECT_FALSE(name.isEmpty());
      EXPECT_EQ(button->toolTip(), name);
      // The tooltip always equals the accessible name, while the shown name is empty in the narrow
      // window.
      EXPECT_EQ(button->shownName(), c.shown ? name : QString());
    }
    const auto* archbishop =
        editor->findChild<EditorPaletteButton*>(QStringLiteral("editor-palette-archbishop"));
    ASSERT_NE(archbishop, nullptr);
    // Checks the archbishop's name against the localization so a translated name is really used.
    EXPECT_EQ(archbishop->accessibleName(), texts.pieceArchbishop());
  }
}

TEST(EditorScreenshots, EveryStageInEveryLook) {
  markIntroductionsSeen();
  for (const Look& look : kLooks) {
    SCOPED_TRACE(look.name);
    // Each look gets its own app at its window size; theme and language are set before any editor
    // is opened.
    testing::RootFixture app(nullptr, {}, look.size);
    app.reachMainMenu();
    QCoro::waitFor(app.model().setTheme(themeIndex(look.theme)));
    QCoro::waitFor(app.model().setLanguageCode(QString::fromLatin1(look.language)));
    testing::pumpEvents(50);
    const QString suffix = QString::fromLatin1(look.name);

    [[maybe_unused]] QCoro::Task<std::optional<QVariant>> formation = app.navigator().push(
        std::make_unique<PositionEditorView>(app.model(), QStringLiteral("Army Setup"), false));
    PositionEditorView* editor = editorOn(app);
    ASSERT_NE(editor, nullptr);
    choosePiece(app, "knight");
    // Tile 60 is White's king square, so this captures a refused placement on the first side.
    clickSquare(*editor, 60);
    expectInsideWindow(editor);
    shoot(app, QStringLiteral("formation_white_") + suffix);
    // The first side still totals 39 after the refused click, so Continue reaches Black's setup.
    ASSERT_TRUE(app.press(QStringLiteral("position-editor-continue")));
    ASSERT_TRUE(testing::pumpUntil([&] { return editor->editorModel().secondSetupStarted(); }));
    shoot(app, QStringLiteral("formation_black_") + suffix);
    app.navigator().pop();

    [[maybe_unused]] QCoro::Task<std::optional<QVariant>> free = app.navigator().push(
        std::make_unique<PositionEditorView>(app.model(), QStringLiteral("Position"), true));
    editor = editorOn(app);
    ASSERT_NE(editor, nullptr);
    choosePiece(app, "chancellor");
    clickSquare(*editor, 35);
    shoot(app, QStringLiteral("free_white_") + suffix);
    ASSERT_TRUE(app.press(QStringLiteral("position-editor-continue")));
    testing::pumpEvents(30);  // the palette turns to Black's pieces
    choosePiece(app, "pawn");
    // Tile 12 is a square of Black's pawn row.
    clickSquare(*editor, 12);
    shoot(app, QStringLiteral("free_black_") + suffix);
    ASSERT_TRUE(app.press(QStringLiteral("position-editor-continue")));
    ASSERT_TRUE(testing::pumpUntil(
        [&] { return editor->editorModel().freeStage() == FreePlacementStage::review; }));
    expectInsideWindow(editor);
    shoot(app, QStringLiteral("free_review_") + suffix);
    app.navigator().pop();

    StandInSubmitter submitter;
    PositionEditorOptions options;
    // A single-side editor for player1 with the untouched starting army; Continue submits it and
    // locks the editor in the waiting state.
    options.singleSidePlayer = Player::player1;
    options.submitter = &submitter;
    [[maybe_unused]] QCoro::Task<std::optional<QVariant>> hidden =
        app.navigator().push(std::make_unique<PositionEditorView>(
            app.model(), QStringLiteral("Army Setup"), false, options));
    editor = editorOn(app);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(app.press(QStringLiteral("position-editor-continue")));
    ASSERT_TRUE(testing::pumpUntil([&] { return editor->isWaitingForOpponent(); }));
    shoot(app, QStringLiteral("hidden_waiting_") + suffix);
    // The phone header's Clear once emptied the locked army on screen while the sent one stood.
    for (const char* name : {"position-editor-header-reset", "position-editor-header-clear"}) {
      EXPECT_EQ(editor->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    }
    ASSERT_NE(editor->board(), nullptr);
    EXPECT_TRUE(editor->board()->isVisible()) << "the locked army stays in sight";
    {
      auto* banner = editor->findChild<QWidget*>(QStringLiteral("editor-waiting-banner"));
      auto* header = editor->findChild<ScreenHeader*>();
      ASSERT_TRUE(banner && header);
      // The header's box is mapped into the editor's coordinates before the banner's geometry is
      // compared with it.
      const QRect headerBox(header->mapTo(editor, QPoint(0, 0)), header->size());
      EXPECT_FALSE(banner->geometry().intersects(headerBox)) << "the header stays usable";
    }
    app.navigator().pop();

    [[maybe_unused]] QCoro::Task<std::optional<QVariant>> presets = app.navigator().push(
        std::make_unique<PositionEditorView>(app.model(), QStringLiteral("Army Setup"), false));
    editor = editorOn(app);
    ASSERT_NE(editor, nullptr);
    choosePiece(app, "bishop");
    // Bishop on 57 and knight on 58 swap the queen-side minor pieces, giving a preset that can be
    // saved.
    clickSquare(*editor, 57);
    choosePiece(app, "knight");
    clickSquare(*editor, 58);
    ASSERT_TRUE(app.press(QStringLiteral("position-editor-save-preset")));
    ASSERT_TRUE(app.press(QStringLiteral("position-editor-preset-save")));
    QWidget* saved = nullptr;
    ASSERT_TRUE(testing::pumpUntil([&] {
      // The saved notice is searched for in the whole window, not inside the editor.
      saved = editor->window()->findChild<QWidget*>(QStringLiteral("status-overlay"));
      return saved != nullptr;
    }));
    {
      auto* header = editor->findChild<ScreenHeader*>();
      ASSERT_NE(header, nullptr);
      // The top of the notice must lie at or below the header's bottom edge.
      EXPECT_GE(saved->mapTo(editor->window(), QPoint(0, 0)).y(),
                header->mapTo(editor->window(), QPoint(0, header->height())).y())
          << "the notice leaves the header readable";
    }
    testing::pumpEvents(200);
    ASSERT_TRUE(app.press(QStringLiteral("position-editor-open-preset")));
    ASSERT_TRUE(testing::pumpUntil([&] {
      return app.current() && app.current()->objectName() == "setupPresetsLibraryView" &&
             app.current()->findChild<QWidget*>(QStringLiteral("setup-presets-list"));
    }));
    // Library cards are named "setup-preset-" plus the stored id, and ids start with "lib_".
    const auto cards = app.current()->findChildren<QWidget*>(
        QRegularExpression(QStringLiteral("^setup-preset-lib_")));
    ASSERT_FALSE(cards.isEmpty());
    QTest::mouseClick(cards.front(), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(testing::pumpUntil([&] {
      return app.current()->findChild<QWidget*>(QStringLiteral("setup-preset-preview-board"));
    }));
    expectInsideWindow(app.current());
    shoot(app, QStringLiteral("presets_library_") + suffix);
    // The first pop leaves the library and the second leaves the editor, so the next look starts
    // from the main menu.
    app.navigator().pop();
    testing::pumpEvents(20);
    app.navigator().pop();
  }
}

}  // namespace
}  // namespace zorvathan
