/*
 * Tests pasting a position or a game to start play: which clipboard text may pre-fill the field,
 * how pasted text is read within length and ply limits, how snapshot header values are clamped,
 * and the dialog flow from the play menu. The flow fixture builds a window and opens the play menu
 * at navigator depth 2. `submit()` opens the dialog, types the text, presses the action, and waits
 * for either a game page at depth 3 or an error alert. The clipboard and preferences are
 * process-wide, so `SetUp` overwrites both before each flow test.
 */
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QUrl>

#include "core/game/game_controller.h"
#include "core/platform/preferences_store.h"
#include "support/recording_network_match_peer.h"
#include "l10n/localization_lookup.h"
#include "menus_test_support.h"
#include "ui/screens/game/chess_view.h"
#include "ui/kit/move_list_import_issue_message.h"
#include "ui/screens/play_menu/play_from_position.h"
#include "ui/screens/position_editor/position_editor_view.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/dialog_layer.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;

// The standard starting position in FEN, used both as pastable text and as the base of an
// over-long text.
const QString kOrthodoxStart =
    QStringLiteral("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");

// Empty and blank text are refused, and so is an ordinary sentence. A FEN, a form-encoded move
// list with '+' for spaces, a snapshot header, and text around a link whose fragment holds a
// percent-encoded FEN are accepted. The last two cases show that for this text 200 characters pass
// and 201 do not.
TEST(PlayFromPositionTest, WhatTheClipboardMayPreFill) {
  // 15 characters of ranks plus 185 'x' make exactly 200, which the assertion checks.
  const QString longRank = QStringLiteral("a/b/c/d/e/f/g/h") + QString(185, QLatin1Char('x'));
  ASSERT_EQ(longRank.size(), 200);
  struct Case {
    std::optional<QString> text;
    bool pastable;
  };
  for (const Case& c : {
           Case{std::nullopt, false},
           Case{QStringLiteral("   "), false},
           Case{kOrthodoxStart, true},
           Case{QStringLiteral("Let us play chess tonight."), false},
           Case{QStringLiteral("1.+e4+e5+2.+Nf3"), true},  // form encoding
           Case{QStringLiteral("Zorvathan Analysis Snapshot\nMoves:\n"), true},
           Case{QStringLiteral("  see https://x.org/p#fen=4k3%2F8%2F8%2F8%2F8%2F8%2F8%2F4K3%20w  "),
                true},
           Case{longRank, true},
           Case{longRank + QLatin1Char('x'), false},
       }) {
    EXPECT_EQ(looksPastable(c.text), c.pastable)
        << c.text.value_or(QStringLiteral("<none>")).toStdString();
  }
}

// A paste of a hundred thousand moves froze the window for minutes: text past the limit is not
// read at all, and a game past the ply limit is not opened.
TEST(PlayFromPositionTest, TooLongTextOrGamesAreRefusedWithAMessage) {
  const AppLocalizations text = lookupAppLocalizations(QLocale(QLocale::English));
  QString shuffle;
  // Each round adds two full moves, knights out and back, which is four plies. Running limit/4 + 1
  // rounds always passes the limit: a limit of 10 would give 3 rounds and 12 plies.
  for (int move = 1; move <= int(kMaxImportedPlies) / 4 + 1; ++move) {
    shuffle += QStringLiteral("%1. Nf3 Nf6 %2. Ng1 Ng8 ").arg(2 * move - 1).arg(2 * move);
  }
  // The FEN followed by a whole limit's worth of spaces is longer than the limit by the FEN's own
  // length. Both texts must give the same too-long message and no position.
  const QString longFen = kOrthodoxStart + QString(kMaxPastedTextLength, QLatin1Char(' '));
  for (const QString& pasted : {shuffle, longFen}) {
    const PastedTextReading reading = readPastedText(pasted, text);
    EXPECT_FALSE(reading.position.has_value()) << pasted.left(40).toStdString();
    EXPECT_EQ(reading.error, text.importTextTooLong());
  }
  EXPECT_FALSE(looksPastable(longFen)) << "nor is it put in the field";
  // Within the limit the same moves open, and the fifth time the position recurs the game is
  // drawn, as in play.
  const QString fourTimes = shuffle.left(shuffle.indexOf(QStringLiteral("4. ")));
  const std::optional<PastedPosition> opened = readPastedText(fourTimes, text).position;
  ASSERT_TRUE(opened.has_value());
  EXPECT_FALSE(opened->finished);
  // The text before "9. " holds eight full moves, 16 plies. The start position stands at plies 0,
  // 4, 8, 12 and 16, its fifth occurrence, so the game opens finished by fivefold repetition.
  const QString fiveTimes = shuffle.left(shuffle.indexOf(QStringLiteral("9. ")));
  const std::optional<PastedPosition> drawn = readPastedText(fiveTimes, text).position;
  ASSERT_TRUE(drawn.has_value());
  EXPECT_TRUE(drawn->finished);
  EXPECT_TRUE(drawn->stalemate);
  EXPECT_EQ(drawn->endReason, GameEndReason::fivefoldRepetition);
}

// Difficulty 99 becomes 5 and -4 becomes 1. Time limit -3 becomes 0 and 100000 becomes 180. Clock
// seconds turn into milliseconds: 290 gives 290000. The clock is capped at the limit, so 180
// minutes gives 10800000 ms. With no limit, or a negative clock, the clock is 0. Absent fields
// stay empty.
TEST(PlayFromPositionTest, HeaderValuesFromTextAreBroughtIntoRange) {
  struct Case {
    const char* header;
    std::optional<int> playerCount;
    std::optional<int> level;
    std::optional<int> timeLimit;
    std::optional<std::int64_t> whiteMs;
  };
  for (const Case& c : {
           Case{"Mode: 1 Player\nAI Difficulty: 99\nTime Limit: 5\nClock: 290/280\n", 1, 5, 5,
                290000},
           Case{"AI Difficulty: -4\nTime Limit: -3\nClock: 50/50\n", std::nullopt, 1, 0, 0},
           Case{"Time Limit: 100000\nClock: 99999999/1\n", std::nullopt, std::nullopt, 180,
                180 * 60000},
           Case{"AI Difficulty: 3\nTime Limit: 10\nClock: -20/30\n", std::nullopt, 3, 10, 0},
       }) {
    const std::string text =
        std::string("Zorvathan Analysis Snapshot\n") + c.header + "\nMoves:\n1. e4 e5 2. Nf3";
    const MoveListImportResult result = importMoveList(text);
    ASSERT_FALSE(result.issue) << c.header;
    const PastedPosition position = pastedPositionFromImport(result);
    EXPECT_EQ(position.playerCount, c.playerCount) << c.header;
    EXPECT_EQ(position.aiDifficulty, c.level) << c.header;
    EXPECT_EQ(position.timeLimit, c.timeLimit) << c.header;
    EXPECT_EQ(position.player1TimeLeftMs, c.whiteMs) << c.header;
    // Every case ends with the same three plies: e4, e5, Nf3.
    EXPECT_EQ(position.moves->size(), 3u);
  }
}

// The play menu of a window without an engine; the dialog opened from it.
class PlayFromPositionFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PreferencesStore::instance().setBool(QStringLiteral("hasSeenOnboarding"), true);
    PreferencesStore::instance().setString(QStringLiteral("lastSeenWhatsNewVersion"),
                                           QStringLiteral("1.3.1"));
    // The clipboard text is not pastable, so the dialog opens with an empty field unless a test
    // sets the clipboard itself.
    QGuiApplication::clipboard()->setText(QStringLiteral("nothing to see"));
    app = std::make_unique<testing::RootFixture>();
    app->reachMainMenu();
    ASSERT_TRUE(app->press(QStringLiteral("main-menu-play")));
    ASSERT_TRUE(testing::pumpUntil(
        [&] { return app->find<QWidget>(QStringLiteral("play-menu-from-position")); }));
    testing::pumpEvents(10);
  }
  // The result of the wait is ignored, so this returns null if the field never appears, and
  // callers assert on it.
  QPlainTextEdit* openDialog() {
    EXPECT_TRUE(app->press(QStringLiteral("play-menu-from-position")));
    testing::pumpUntil([&] { return field() != nullptr; });
    return field();
  }
  // A dialog is open that is not the one with the text field: the error alert.
  bool alertShown() {
    const QList<DialogRoute*> routes = app->root().shell().dialogLayer()->routes();
    // The top dialog route is taken to be the alert when it holds no plain-text field.
    return !routes.isEmpty() && !routes.back()->findChild<QPlainTextEdit*>();
  }
  QPlainTextEdit* field() { return app->find<QPlainTextEdit>(QStringLiteral("playFromFenField")); }
  // Types the text and submits it; gives the page shown afterwards.
  QWidget* submit(const QString& text) {
    QPlainTextEdit* input = openDialog();
    if (!input) return nullptr;
    input->setPlainText(text);
    EXPECT_TRUE(app->press(QStringLiteral("playFromFenAction")));
    // Depth 3 means a page was pushed above the play menu. On an error the play menu stays
    // current, so casting the result to `ChessView` gives null.
    testing::pumpUntil([&] { return app->navigator().depth() == 3 || alertShown(); });
    testing::pumpEvents(20);
    return app->current();
  }
  ChessBoard* board() {
    // Null until a game controller exists, which the tests wait for after a game page opens.
    return app->model().gameController() ? &app->model().gameController()->board : nullptr;
  }

  std::unique_ptr<testing::RootFixture> app;
  const AppLocalizations text = lookupAppLocalizations(QLocale(QLocale::English));
};

// The empty field's hint is a sentence of the language and starts at its reading side; what is
// typed (a position, a move list) reads left to right in every language.
TEST_F(PlayFromPositionFlowTest, TheHintReadsInTheLanguagesDirectionAndTheTextLeftToRight) {
  // The columns the text in the top line of the field covers, as [first, last].
  const auto inked = [](QWidget* viewport) {
    const QImage image = viewport->grab().toImage();
    // The background colour is sampled from the middle of the second-to-last row. Across the top
    // half, any pixel whose lightness differs from it by 40 or more counts as ink. With no ink the
    // pair stays (width, -1), so the following `ASSERT_LT` fails.
    const QColor ground = image.pixelColor(image.width() / 2, image.height() - 2);
    int first = image.width();
    int last = -1;
    for (int y = 0; y < image.height() / 2; ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (std::abs(c.lightness() - ground.lightness()) < 40) continue;
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
    return std::pair{first, last};
  };
  for (const char* code : {"en", "ar"}) {
    SCOPED_TRACE(code);
    QCoro::waitFor(app->model().setLanguageCode(QString::fromLatin1(code)));
    testing::pumpEvents(50);
    QPlainTextEdit* input = openDialog();
    ASSERT_NE(input, nullptr);
    input->clear();
    testing::pumpEvents(20);
    QWidget* viewport = input->viewport();
    const auto [hintFirst, hintLast] = inked(viewport);
    ASSERT_LT(hintFirst, hintLast);
    const bool rightToLeft = QString::fromLatin1(code) == u"ar"_qs;
    // The hint is shorter than the field: it leaves room at the side it does not start from.
    if (rightToLeft) {
      EXPECT_GT(hintFirst, viewport->width() / 4);
      EXPECT_GT(hintLast, viewport->width() - 30);
    } else {
      EXPECT_LT(hintFirst, 30);
    }
    // A FEN typed under either language must start near the left edge and end before the middle.
    input->setPlainText(QStringLiteral("8/8/8/8/8/8/8/8 w"));
    testing::pumpEvents(20);
    const auto [typedFirst, typedLast] = inked(viewport);
    EXPECT_LT(typedFirst, 30);
    EXPECT_LT(typedLast, viewport->width() / 2);
    input->clear();
    // Closing the top route with no result leaves no dialog open for the next language.
    app->root().shell().dialogLayer()->routes().back()->close(std::nullopt);
    ASSERT_TRUE(testing::pumpUntil([&] { return app->openDialogs() == 0; }));
  }
}

TEST_F(PlayFromPositionFlowTest, AFenStartsAGameFromThatPosition) {
  const QString fen = QStringLiteral("4k3/8/8/8/8/8/8/4K2Z w - - 0 1");
  // The bare FEN and a link carrying it percent-encoded in a "fen" fragment must both open a game
  // from a custom setup, with no saved state and no moves played.
  for (const QString& pasted : {fen, QStringLiteral("https://example.org/play#fen=") +
                                         QString::fromLatin1(QUrl::toPercentEncoding(fen))}) {
    SCOPED_TRACE(pasted.toStdString());
    auto* game = qobject_cast<ChessView*>(submit(pasted));
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->args().customSetup);
    EXPECT_FALSE(game->args().savedState);
    ASSERT_TRUE(testing::pumpUntil([&] { return board() != nullptr; }));
    EXPECT_EQ(game->args().customSetup->pieces.size(), 3u);
    EXPECT_EQ(board()->moveStack.size(), 0u);
    // Returns to the play menu so the next paste starts at depth 2.
    app->navigator().pop();
    testing::pumpEvents(10);
  }
}

TEST_F(PlayFromPositionFlowTest, AMoveListIsReplayedWithItsHistory) {
  auto* game = qobject_cast<ChessView*>(submit(QStringLiteral("1. e4 e5 2. Nf3 Nc6 3. Bb5")));
  ASSERT_NE(game, nullptr);
  // A move list arrives as saved state rather than a custom setup. Its 5 plies are replayed onto
  // the board, and the game is marked imported and paused.
  ASSERT_TRUE(game->args().savedState);
  ASSERT_TRUE(testing::pumpUntil([&] { return board() && board()->moveStack.size() == 5; }));
  EXPECT_TRUE(app->model().importedGame());
  EXPECT_TRUE(app->model().isPaused());
}

// A timed game imported while the play menu lies below keeps its clock; the menu takes the
// limit back only when it is on top again.
TEST_F(PlayFromPositionFlowTest, ASnapshotKeepsItsClockAndOutOfRangeValuesAreClamped) {
  auto* game = qobject_cast<ChessView*>(submit(QStringLiteral(
      "Zorvathan Analysis Snapshot\nMode: 1 Player\nAI Difficulty: 42\nTime Limit: 5\n"
      "Clock: 290/280\n\nMoves:\n1. d4 d5 2. c4")));
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(testing::pumpUntil([&] { return board() && board()->moveStack.size() == 3; }));
  AppModel& model = app->model();
  testing::pumpEvents(100);
  // Difficulty 42 from the header is clamped to 5. The 5-minute limit and the 290 and 280 second
  // clocks are kept as given.
  EXPECT_EQ(model.engineState().aiDifficulty, 5);
  EXPECT_EQ(model.timeLimit(), 5);
  EXPECT_EQ(model.timers().player1Remaining(), std::chrono::seconds(290));
  EXPECT_EQ(model.timers().player2Remaining(), std::chrono::seconds(280));
  app->navigator().pop();
  EXPECT_TRUE(testing::pumpUntil([&] { return model.timeLimit() == 0; }));
}

// The manual-setup button replaces the paste with the position editor at depth 3, in free
// placement mode.
TEST_F(PlayFromPositionFlowTest, ManualSetupOpensTheEditorInFreePlacement) {
  ASSERT_NE(openDialog(), nullptr);
  ASSERT_TRUE(app->press(QStringLiteral("playFromFenManualSetup")));
  ASSERT_TRUE(testing::pumpUntil([&] { return app->navigator().depth() == 3; }));
  auto* editor = qobject_cast<PositionEditorView*>(app->current());
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->freePlacementMode());
}

TEST_F(PlayFromPositionFlowTest, CancelLeavesEverythingAsItWas) {
  auto peer = std::make_shared<testing::RecordingNetworkMatchPeer>();
  // A LAN match with a recording peer stands in place. Cancelling must not make it leave, so the
  // peer's leave counter must stay 0.
  app->model().configureNetworkMatch(NetworkMatchSetup::lan(true, Player::player1, peer), false);
  // Holding a reference means the check after cancelling reads the peer's current count.
  const int& resets = peer->leaves;
  ASSERT_NE(openDialog(), nullptr);
  ASSERT_TRUE(app->press(QStringLiteral("cancel")));
  ASSERT_TRUE(testing::pumpUntil([&] { return app->openDialogs() == 0; }));
  testing::pumpEvents(20);
  EXPECT_EQ(app->navigator().depth(), 2);
  EXPECT_EQ(resets, 0);
  // Clears the match so it does not leak into later tests.
  app->model().clearNetworkMatch(false);
}

TEST_F(PlayFromPositionFlowTest, TheClipboardPreFillsTheField) {
  // The leading spaces and the trailing newline are trimmed when the field is pre-filled.
  QGuiApplication::clipboard()->setText(QStringLiteral("  ") + kOrthodoxStart + "\n");
  QPlainTextEdit* input = openDialog();
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->toPlainText(), kOrthodoxStart);
}

TEST_F(PlayFromPositionFlowTest, EachImportErrorIsShownAndTheTextComesBack) {
  struct Case {
    QString pasted;
    QString message;
  };
  // The cases cover: empty text, two white kings, only five ranks, an unknown side to move, a rook
  // checking the king of the side not to move, a negative move number, an illegal king move, an
  // unreadable token, and a custom-setup snapshot. Nd2 is ambiguous because after 2. d3 both the
  // b1 and the f3 knight can reach d2.
  const QList<Case> cases = {
      {QString(), text.playFromFenErrorEmpty()},
      {QStringLiteral("4k3/8/8/8/8/8/8/2K1K3 w - - 0 1"), text.playFromFenErrorKings()},
      {QStringLiteral("4k3/8/8/8/8 w - - 0 1"), text.playFromFenErrorPlacement()},
      {QStringLiteral("4k3/8/8/8/8/8/8/4K3 x - - 0 1"), text.playFromFenErrorSideToMove()},
      {QStringLiteral("4k3/8/8/8/8/8/8/4R1K1 w - - 0 1"), text.playFromFenErrorOpponentInCheck()},
      {QStringLiteral("4k3/8/8/8/8/8/8/4K3 w - - 0 -1"), text.playFromFenErrorFields()},
      {QStringLiteral("1. e4 e5 2. Ke3"), text.playFromFenErrorIllegalMove(2, "Ke3")},
      {QStringLiteral("1. e4 e5 2. Nf3 Nc6 3. Xy9!"),
       text.playFromFenErrorUnreadableMove(3, "Xy9!")},
      {QStringLiteral("1. Nf3 a6 2. d3 a5 3. Nd2"), text.playFromFenErrorAmbiguousMove(3, "Nd2")},
      {QStringLiteral("Zorvathan Analysis Snapshot\nCustom Setup: true\n\nMoves:\n1. e4"),
       text.playFromFenErrorCustomSetup()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pasted.toStdString());
    submit(c.pasted);
    ASSERT_TRUE(testing::pumpUntil([&] { return app->dialogTexts().contains(c.message); }))
        << app->dialogTexts().join(" | ").toStdString();
    // After OK the dialog must reopen holding exactly what was submitted, and the alert text must
    // be gone.
    ASSERT_TRUE(app->pressDialogButton(text.ok()));
    ASSERT_TRUE(testing::pumpUntil([&] {
      return field() != nullptr && app->openDialogs() == 1 &&
             !app->dialogTexts().contains(c.message);
    }));
    EXPECT_EQ(field()->toPlainText(), c.pasted) << "the dialog comes back with the text";
    ASSERT_TRUE(app->press(QStringLiteral("cancel")));
    ASSERT_TRUE(testing::pumpUntil([&] { return app->openDialogs() == 0; }));
    testing::pumpEvents(10);
  }
  // No case may push a page, so the play menu is still on top.
  EXPECT_EQ(app->navigator().depth(), 2) << "nothing was opened";
}

// A paste of 100 MB into the field froze the window for half a minute: a paste that would take
// the text past the import limit is refused before the field lays it out, with the message a too
// long submit gets, and the dialog comes back with the text it held. What fits is pasted.
TEST_F(PlayFromPositionFlowTest, APasteBeyondTheLimitIsRefusedAtOnce) {
  const QString typed = QStringLiteral("1. e4 e5 2.");
  // Short lines, so that the field lays out only what it shows of a long text that fits.
  const QString nearlyTheLimit = QStringLiteral("e4 e5\n").repeated((kMaxPastedTextLength - 4) / 6);
  ASSERT_GT(nearlyTheLimit.size() + typed.size(), kMaxPastedTextLength);
  struct Case {
    const char* name;
    QString clipboard;
    bool selectAll;  // the paste replaces what the field holds
    QString expected;
    bool refused;
  };
  const QList<Case> cases = {
      {"fits", QStringLiteral(" Nf3"), false, typed + QStringLiteral(" Nf3"), false},
      {"far too long", QString(8 * kMaxPastedTextLength, QLatin1Char('e')), false, typed, true},
      {"too long with what is typed", nearlyTheLimit, false, typed, true},
      {"fits in place of what is typed", nearlyTheLimit, true, nearlyTheLimit, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QPlainTextEdit* input = openDialog();
    ASSERT_NE(input, nullptr);
    input->setPlainText(typed);
    // Moving the cursor to the end makes a paste append to the typed text unless select-all makes
    // it replace it.
    input->moveCursor(QTextCursor::End);
    if (c.selectAll) input->selectAll();
    QGuiApplication::clipboard()->setText(c.clipboard);
    input->paste();
    // A refused paste leaves the field with the typed text only. After OK on the too-long alert
    // the dialog must come back with that text.
    if (c.refused) {
      ASSERT_TRUE(testing::pumpUntil([&] {
        return app->dialogTexts().contains(text.importTextTooLong());
      })) << app->dialogTexts().join(" | ").toStdString();
      ASSERT_TRUE(app->pressDialogButton(text.ok()));
      ASSERT_TRUE(testing::pumpUntil([&] {
        return field() != nullptr && app->openDialogs() == 1 &&
               !app->dialogTexts().contains(text.importTextTooLong());
      }));
    } else {
      testing::pumpEvents(10);
      EXPECT_FALSE(alertShown());
    }
    EXPECT_EQ(field()->toPlainText(), c.expected);
    ASSERT_TRUE(app->press(QStringLiteral("cancel")));
    ASSERT_TRUE(testing::pumpUntil([&] { return app->openDialogs() == 0; }));
    testing::pumpEvents(10);
  }
  // Neither refused nor accepted pastes submit anything, so the depth stays 2.
  EXPECT_EQ(app->navigator().depth(), 2) << "nothing was opened";
}

}  // namespace
}  // namespace zorvathan
