/*
 * Drives the pawn-promotion dialog through a DialogHarness and checks which pieces it offers and
 * what choosing one does. Each test sets up a game, or none at all, and starts showPromotionDialog
 * as a coroutine with start(). It then pumps the Qt event loop, finds the PromotionDialog by
 * object name, and reads or clicks its PromotionOption widgets with QTest. The parameterised test
 * checks the offered types, their order and the colour of their pictures. It also checks that
 * outside taps and Escape leave the dialog open, and that a choice places the piece and passes the
 * turn. Further tests cover the localized names, the picture path, a dialog with no game, and a
 * LAN guest whose choice is held until an earlier move is answered.
 */
#include "ui/screens/game/promotion_dialog.h"

#include <gtest/gtest.h>

#include <QTest>

#include "core/game/game_controller.h"
#include "dialog_harness.h"
#include "l10n/app_localizations.h"
#include "support/game_test_support.h"
#include "support/recording_network_match_peer.h"
#include "support/widget_test_support.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {
namespace {

using testing::DialogHarness;
using testing::pumpEvents;
using testing::setupFromFen;
using testing::start;
using testing::tileOf;
using T = ChessPieceType;

// One row of the promotion table: the position, the rules profile and the two orthodox-start flags
// build the CustomGameSetup. offered is the expected type list in dialog order, and colour is the
// suffix each option's picture file name must end with.
struct PromotionCase {
  const char* name;
  const char* fen;
  ZorvathanRulesProfile profile;
  bool whiteOrthodox;
  bool blackOrthodox;
  // Four characters, from-square then to-square; the test later reads the target square back from
  // characters 2 and 3.
  const char* move;
  std::vector<T> offered;
  const char* colour;
};

// Empty fixture; each instantiation below hands one PromotionCase to the test through GetParam().
class PromotionDialogTest : public ::testing::TestWithParam<PromotionCase> {};

// The promoting side decides the list: a side that fielded a custom army may take the compound
// pieces, a side in the orthodox formation only the orthodox four, whatever the other side did.
TEST_P(PromotionDialogTest, OffersThePiecesOfThePromotingSideInOrder) {
  const PromotionCase& c = GetParam();
  DialogHarness harness;
  AppModel& model = harness.model();
  model.setPlayerCount(2);
  CustomGameSetup setup = setupFromFen(c.fen);
  // The profile and flags are assigned after setupFromFen, so they override whatever the
  // FEN-derived setup held.
  setup.rulesProfile = c.profile;
  setup.whiteOrthodoxStart = c.whiteOrthodox;
  setup.blackOrthodoxStart = c.blackOrthodox;
  model.newCustomGame(setup);
  harness.play({c.move});
  // The pawn has reached the last rank and the session now waits for a piece; without that request
  // the dialog would have no move to complete.
  ASSERT_TRUE(model.gameSession().promotionRequested());

  // The lambda wraps the value-less showPromotionDialog task in a Task<bool> so start() can hold
  // it and report done(). It captures nothing and is called at once, so its parameters are its
  // only state across the co_await.
  auto dialog = start([](QWidget* at, AppModel& m) -> QCoro::Task<bool> {
    QCoro::Task<> shown = showPromotionDialog(at, m);
    co_await std::move(shown);
    co_return true;
  }(harness.screen(), model));
  // Lets the started coroutine run before the dialog is looked up by its object name.
  pumpEvents();
  auto* promotion = harness.find<PromotionDialog>(QStringLiteral("promotion-dialog"));
  ASSERT_NE(promotion, nullptr);
  std::vector<T> offered;
  for (PromotionOption* option : promotion->options()) {
    offered.push_back(option->type());
    // For the black row, every path must end in "_black.svg"; the path is printed if it does not.
    EXPECT_TRUE(option->assetPath().endsWith(QStringLiteral("_%1.svg").arg(c.colour)))
        << option->assetPath().toStdString();
  }
  EXPECT_EQ(offered, c.offered);

  // A tap outside does not close it: the move waits for its piece.
  QTest::mouseClick(harness.dialogs().routes().back(), Qt::LeftButton, {}, QPoint(5, 5));
  // The click at (5, 5) on the topmost dialog route lands outside the dialog. Escape is then sent
  // to that same route.
  QTest::keyClick(harness.dialogs().routes().back(), Qt::Key_Escape);
  pumpEvents();
  // The coroutine still running proves neither the click nor Escape closed the dialog.
  EXPECT_FALSE(dialog->done());

  // Takes whichever type is listed first, so the same steps fit every row: queen for the orthodox
  // lists, amazon for the seven-type list.
  PromotionOption* first = promotion->options().front();
  const T chosen = first->type();
  QTest::mouseClick(first, Qt::LeftButton);
  pumpEvents();
  EXPECT_TRUE(dialog->done());
  EXPECT_EQ(harness.openDialogs(), 0);
  // For "a7a8" this yields "a8", the square the promoted piece now stands on.
  const std::string_view target = std::string_view(c.move).substr(2, 2);
  const ChessPiecePtr& piece = model.gameController()->board.tiles[tileOf(target)];
  ASSERT_TRUE(piece);
  EXPECT_EQ(piece->type, chosen);
  // Compared with the piece's own player, so the check holds whichever colour promoted.
  EXPECT_NE(model.gameSession().turn(), piece->player);  // the turn passed with the choice
}

// The rows separate the promoting side from the game's profile. In the second row black has a
// custom army and gets seven types. In the third, white promotes in the same variant setup but
// from the orthodox formation, so it gets only the four. The last argument names each instance
// after its name field.
INSTANTIATE_TEST_SUITE_P(Sides, PromotionDialogTest,
                         ::testing::Values(PromotionCase{"orthodoxWhite",
                                                         "4k3/P7/8/8/8/8/8/4K3 w - - 0 1",
                                                         ZorvathanRulesProfile::standard,
                                                         true,
                                                         true,
                                                         "a7a8",
                                                         {T::queen, T::rook, T::bishop, T::knight},
                                                         "white"},
                                           PromotionCase{
                                               "variantBlackWithCustomArmy",
                                               "4k3/8/8/8/8/8/p7/4K3 b - - 0 1",
                                               ZorvathanRulesProfile::variant,
                                               true,
                                               false,
                                               "a2a1",
                                               {T::amazon, T::queen, T::chancellor, T::archbishop,
                                                T::rook, T::bishop, T::knight},
                                               "black"},
                                           PromotionCase{"variantGameOrthodoxPromoter",
                                                         "4k3/P7/8/8/8/8/8/4K3 w - - 0 1",
                                                         ZorvathanRulesProfile::variant,
                                                         true,
                                                         false,
                                                         "a7a8",
                                                         {T::queen, T::rook, T::bishop, T::knight},
                                                         "white"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every piece offered carries its name: whole under its picture, as its tooltip and as what a
// screen reader says, in every language; so the Zorvathan and the chancellor, whose pictures
// look alike, read apart.
TEST(PromotionNames, EachOptionShowsAndSaysItsName) {
  // Each language gets a fresh harness, so nothing shown in one language carries over into the
  // next.
  for (const char* language : {"en", "ru", "ar"}) {
    SCOPED_TRACE(language);
    DialogHarness harness;
    harness.setLanguage(QString::fromLatin1(language));
    AppModel& model = harness.model();
    model.setPlayerCount(2);
    CustomGameSetup setup = setupFromFen("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    setup.rulesProfile = ZorvathanRulesProfile::variant;
    // White fielded a custom army, so white's promotion offers all seven types and the name checks
    // cover the compound pieces too.
    setup.whiteOrthodoxStart = false;
    setup.blackOrthodoxStart = true;
    model.newCustomGame(setup);
    harness.play({"a7a8"});
    auto dialog = start([](QWidget* at, AppModel& m) -> QCoro::Task<bool> {
      QCoro::Task<> shown = showPromotionDialog(at, m);
      co_await std::move(shown);
      co_return true;
    }(harness.screen(), model));
    pumpEvents(20);
    auto* promotion = harness.find<PromotionDialog>(QStringLiteral("promotion-dialog"));
    ASSERT_NE(promotion, nullptr);
    // Expected names come from the same localizations the screen uses, so the checks hold in every
    // language without listing any translation.
    const AppLocalizations& text = UiContext::of(harness.screen())->localizations();
    QStringList names;
    for (PromotionOption* option : promotion->options()) {
      const QString name = option->accessibleName();
      EXPECT_FALSE(name.isEmpty());
      EXPECT_EQ(option->toolTip(), name);
      EXPECT_EQ(option->shownName(), name);
      names.append(name);
    }
    ASSERT_EQ(names.size(), 7);
    // Indexes follow the seven-type order offered: the first entry carries the pieceZorvathan text
    // and the third the pieceChancellor text.
    EXPECT_EQ(names[0], text.pieceZorvathan());
    EXPECT_EQ(names[2], text.pieceChancellor());
    // removeDuplicates returns how many entries it dropped, so zero means all seven names differ.
    EXPECT_EQ(names.removeDuplicates(), 0);
    // Choosing a piece lets the dialog's coroutine finish before this language's harness is
    // destroyed.
    QTest::mouseClick(promotion->options().front(), Qt::LeftButton);
    pumpEvents();
    EXPECT_TRUE(dialog->done());
  }
}

TEST(PromotionPictures, FollowThePieceSet) {
  DialogHarness harness;
  harness.startTwoPlayerGame();
  PromotionOption queen(harness.model(), T::queen);
  EXPECT_EQ(queen.assetPath(), "assets/images/pieces/classic_gradient/queen_white.svg");
  // The picture loads after construction, so pumpUntil runs the event loop until pictureLoaded
  // reports true or its limit passes.
  EXPECT_TRUE(testing::pumpUntil([&] { return queen.pictureLoaded(); }));
}

TEST(PromotionWithoutGame, OffersTheOrthodoxFourAndOnlyCloses) {
  DialogHarness harness;
  ASSERT_EQ(harness.model().gameController(), nullptr);
  auto dialog = start([](QWidget* at, AppModel& m) -> QCoro::Task<bool> {
    QCoro::Task<> shown = showPromotionDialog(at, m);
    co_await std::move(shown);
    co_return true;
  }(harness.screen(), harness.model()));
  pumpEvents();
  auto* promotion = harness.find<PromotionDialog>(QStringLiteral("promotion-dialog"));
  ASSERT_NE(promotion, nullptr);
  // With no game controller there is no promoting side, and the list falls back to the orthodox
  // four.
  ASSERT_EQ(promotion->options().size(), 4);
  // There is no board to place a piece on; the test checks only that a click ends the dialog.
  QTest::mouseClick(promotion->options().back(), Qt::LeftButton);
  pumpEvents();
  EXPECT_TRUE(dialog->done());
}

// A guest whose earlier move is still unanswered picks a piece: the dialog closes, the choice
// waits in the model and goes to the host with the chosen piece once the host has answered.
TEST(LanPromotion, AChoiceMadeWhileAnEarlierMoveIsUnansweredIsSentAfterTheAnswer) {
  DialogHarness harness;
  AppModel& model = harness.model();
  harness.startTwoPlayerGame();
  auto host = std::make_shared<testing::RecordingNetworkMatchPeer>();
  // Moves this side sends to the host are collected in the recording peer's moves vector, which
  // sent refers to below.
  model.configureNetworkMatch(NetworkMatchSetup::lan(false, std::nullopt, host), false);
  const std::vector<NetworkMatchMove>& sent = host->moves;
  ASSERT_TRUE(model.beginMoveSubmission());  // the earlier move, not answered yet
  const Move waiting{tileOf("a7"), tileOf("a8"), T::promotion};
  // Holds the pawn move with the promotion placeholder type, so the dialog has a held move to
  // complete.
  model.holdNetworkPromotion(waiting);

  auto dialog = start([](QWidget* at, AppModel& m) -> QCoro::Task<bool> {
    QCoro::Task<> shown = showPromotionDialog(at, m);
    co_await std::move(shown);
    co_return true;
  }(harness.screen(), model));
  pumpEvents();
  // Options can be found by object name: "promotion-option-" followed by the type's name.
  auto* knight = harness.find<PromotionOption>(QStringLiteral("promotion-option-knight"));
  ASSERT_NE(knight, nullptr);
  QTest::mouseClick(knight, Qt::LeftButton);
  pumpEvents();
  EXPECT_TRUE(dialog->done());
  // Nothing leaves yet because the earlier submission is still pending; the held move waits in
  // pendingPromotionMove instead.
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(model.networkMatch().pendingPromotionMove.has_value());

  model.completeMoveSubmission();  // the host answered the earlier move
  pumpEvents();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].move, waiting);
  // The chosen type was written into the held move before sending.
  EXPECT_EQ(sent[0].move.promotionType, T::knight);
  EXPECT_FALSE(model.networkMatch().pendingPromotionMove.has_value());
  EXPECT_TRUE(
      model.networkMatch().moveSubmissionPending);  // the promotion is now the one in flight
  // Ends the match so no network state outlives the harness.
  model.clearNetworkMatch(false);
}

TEST(LanPromotion, AChoiceWithNothingInFlightIsSentAtOnce) {
  DialogHarness harness;
  AppModel& model = harness.model();
  harness.startTwoPlayerGame();
  auto host = std::make_shared<testing::RecordingNetworkMatchPeer>();
  model.configureNetworkMatch(NetworkMatchSetup::lan(false, std::nullopt, host), false);
  const std::vector<NetworkMatchMove>& sent = host->moves;
  model.holdNetworkPromotion(Move{tileOf("b7"), tileOf("b8"), T::promotion});
  // Nothing is in flight because beginMoveSubmission was never called, so promote() sends the held
  // move straight away with the rook.
  model.promote(T::rook);
  pumpEvents();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].move.promotionType, T::rook);
  model.clearNetworkMatch(false);
}

}  // namespace
}  // namespace zorvathan
