/*
 * Checks the exit dialog and the draw-offer dialogs against LAN and online matches. The other side
 * of each match is a RecordingNetworkMatchPeer that counts resignations, draw offers, draw answers
 * and leaves. attachLan and attachOnline configure the model's match with Player::player1 and such
 * a peer, and return the peer so tests can read its counts. MatchExitDialogTest checks which
 * buttons and message each kind of match shows. MatchActionTest runs every action once for LAN and
 * once for online, with one move already played. Each test clears the match before its harness
 * goes away.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <functional>

#include "dialog_harness.h"
#include "support/game_test_support.h"
#include "support/recording_network_match_peer.h"
#include "support/widget_test_support.h"
#include "ui/kit/text_block.h"
#include "ui/screens/game/chess_view_dialogs.h"

namespace zorvathan {
namespace {

using testing::DialogHarness;
using testing::pumpEvents;
using testing::pumpUntil;
using testing::start;

using Peer = testing::RecordingNetworkMatchPeer;

// The other side of the match records what the model sent it.
std::shared_ptr<Peer> attachLan(AppModel& model) {
  auto peer = std::make_shared<Peer>();
  model.configureNetworkMatch(NetworkMatchSetup::lan(false, Player::player1, peer), false);
  return peer;
}

std::shared_ptr<Peer> attachOnline(AppModel& model) {
  auto peer = std::make_shared<Peer>();
  model.configureNetworkMatch(
      NetworkMatchSetup::online(std::nullopt, Player::player1, std::nullopt, std::nullopt, peer),
      false);
  return peer;
}

enum class Match { lan, online };

// buttons holds the expected keys from top to bottom, as shownButtons returns them; message holds
// the exact English text of "leave-game-message".
struct MatchExitCase {
  const char* name;
  Match match;
  bool withMove;
  QStringList buttons;
  const char* message;
};

class MatchExitDialogTest : public ::testing::TestWithParam<MatchExitCase> {};

TEST_P(MatchExitDialogTest, OffersWhatTheMatchAllows) {
  const MatchExitCase& c = GetParam();
  DialogHarness harness;
  harness.startTwoPlayerGame();
  // Without a move, only Main Menu and Return are expected. After e2e4, Resign and Offer Draw are
  // shown above them.
  if (c.withMove) harness.play({"e2e4"});
  if (c.match == Match::lan) {
    attachLan(harness.model());
  } else {
    attachOnline(harness.model());
  }
  // start returns a handle whose done() reports when the dialog's task has finished.
  auto dialog = start(showExitDialog(harness.screen()));
  pumpEvents();
  EXPECT_EQ(harness.shownButtons(), c.buttons);
  EXPECT_EQ(harness.find<TextBlock>(QStringLiteral("leave-game-message"))->text(), c.message);
  ASSERT_TRUE(harness.press("exit-dialog-return"));
  EXPECT_TRUE(pumpUntil([&] { return dialog->done(); }));
  harness.model().clearNetworkMatch(false);
}

// LAN and online matches show different explanations, whether or not a move has been played.
const char* const kLanMessage = "The match will be terminated for both players.";
const char* const kOptionsMessage = "Choose what to do with the current match.";

INSTANTIATE_TEST_SUITE_P(
    Kinds, MatchExitDialogTest,
    ::testing::Values(MatchExitCase{"lanBeforeFirstMove",
                                    Match::lan,
                                    false,
                                    {"exit-dialog-main-menu", "exit-dialog-return"},
                                    kLanMessage},
                      MatchExitCase{"lanWithMoves",
                                    Match::lan,
                                    true,
                                    {"exit-dialog-resign", "exit-dialog-offer-draw",
                                     "exit-dialog-main-menu", "exit-dialog-return"},
                                    kLanMessage},
                      MatchExitCase{"onlineBeforeFirstMove",
                                    Match::online,
                                    false,
                                    {"exit-dialog-main-menu", "exit-dialog-return"},
                                    kOptionsMessage},
                      MatchExitCase{"onlineWithMoves",
                                    Match::online,
                                    true,
                                    {"exit-dialog-resign", "exit-dialog-offer-draw",
                                     "exit-dialog-main-menu", "exit-dialog-return"},
                                    kOptionsMessage}),
    [](const auto& info) { return std::string(info.param.name); });

class MatchActionTest : public ::testing::TestWithParam<Match> {
 protected:
  void SetUp() override {
    // One move is played before the match is attached, so Resign and Offer Draw appear in the exit
    // dialog.
    harness.startTwoPlayerGame({"e2e4"});
    calls = GetParam() == Match::lan ? attachLan(harness.model()) : attachOnline(harness.model());
  }
  void TearDown() override { harness.model().clearNetworkMatch(false); }
  bool localOfferPending() { return harness.model().networkMatch().localDrawOfferPending; }
  bool peerOfferPending() { return harness.model().networkMatch().peerDrawOfferPending; }
  // The peer's offer arrives, as the match's session hands it over.
  void receivePeerOffer() {
    // LAN offers carry no event id. Online offers get ids 1, 2, … from the pre-increment.
    if (GetParam() == Match::lan) {
      emit calls->drawOffered(std::nullopt);
    } else {
      emit calls->drawOffered(++onlineEvent);
    }
  }
  // The peer's offer goes away unanswered: a LAN match is configured anew (as a state sync
  // does), an online match ends.
  void dropPeerOffer() {
    if (GetParam() == Match::lan) {
      // Re-attaches the same peer with a new LAN setup. Per the comment above, this is how the
      // pending peer offer goes away.
      harness.model().configureNetworkMatch(NetworkMatchSetup::lan(false, Player::player1, calls));
    } else {
      harness.model().clearNetworkMatch(true);
    }
  }

  DialogHarness harness;
  std::shared_ptr<Peer> calls;
  std::int64_t onlineEvent = 0;
};

TEST_P(MatchActionTest, ResignGoesToTheMatch) {
  auto dialog = start(showExitDialog(harness.screen()));
  pumpEvents();
  ASSERT_TRUE(harness.press("exit-dialog-resign"));
  ASSERT_TRUE(pumpUntil([&] { return dialog->done(); }));
  EXPECT_EQ(calls->resignations, 1);
  EXPECT_EQ(harness.openDialogs(), 0);
  // Resigning only informs the match; the screen stays on top until the match reports the end.
  EXPECT_EQ(harness.navigator().currentPage(), harness.screen());  // the match decides the end
}

TEST_P(MatchActionTest, OfferDrawIsSentOnceAndDisabledWhileAnOfferIsPending) {
  auto dialog = start(showExitDialog(harness.screen()));
  pumpEvents();
  // The peer's offer arrives while the dialog is open, and is answered.
  receivePeerOffer();
  // Tells the model's listeners about the arrived offer, so the open exit dialog refreshes its
  // buttons.
  harness.model().notifyListeners();
  pumpEvents();
  EXPECT_FALSE(harness.canPress("exit-dialog-offer-draw"));
  // Declines the peer's offer. Once it is answered, Offer Draw must become pressable again.
  auto answered = start(harness.model().respondToDrawOffer(false));
  pumpEvents();
  ASSERT_TRUE(answered->done());
  ASSERT_TRUE(harness.press("exit-dialog-offer-draw"));
  ASSERT_TRUE(pumpUntil([&] { return dialog->done(); }));
  EXPECT_EQ(calls->drawOffers, 1);
  // The model marks our offer pending after sending it, which is what disables the button in the
  // next dialog.
  EXPECT_TRUE(localOfferPending());

  // A second dialog offers no second draw while ours is pending.
  auto again = start(showExitDialog(harness.screen()));
  pumpEvents();
  EXPECT_FALSE(harness.canPress("exit-dialog-offer-draw"));
  ASSERT_TRUE(harness.press("exit-dialog-return"));
  EXPECT_TRUE(pumpUntil([&] { return again->done(); }));
}

TEST_P(MatchActionTest, MainMenuLeavesTheMatchAndClearsTheStack) {
  std::optional<bool> gameEndedFirst;
  // Records, at the first page change only, whether the game controller was already gone. This
  // checks that the game ends before navigation starts.
  QObject::connect(&harness.navigator(), &Navigator::currentChanged, [&] {
    if (!gameEndedFirst) gameEndedFirst = harness.model().gameController() == nullptr;
  });
  auto dialog = start(showExitDialog(harness.screen()));
  pumpEvents();
  ASSERT_TRUE(harness.press("exit-dialog-main-menu"));
  ASSERT_TRUE(pumpUntil([&] { return dialog->done(); }));
  pumpEvents();
  EXPECT_EQ(harness.model().gameController(), nullptr);
  EXPECT_EQ(gameEndedFirst, std::optional<bool>(true));
  EXPECT_FALSE(harness.model().networkMatch().isLan());
  EXPECT_FALSE(harness.model().networkMatch().isOnline());
  // Both the play menu and the chess-view page are popped, leaving only the main menu.
  EXPECT_EQ(harness.navigator().depth(), 1);
  EXPECT_EQ(harness.navigator().currentPage()->objectName(), "mainMenuView");
  // Only a LAN match tells its peer that we left; an online match records no leave.
  EXPECT_EQ(calls->leaves, GetParam() == Match::lan ? 1 : 0);
}

TEST_P(MatchActionTest, AcceptAnswersOnceAfterClosing) {
  receivePeerOffer();
  int closed = 0;
  std::optional<bool> closedBeforeAnswer;
  auto onClosed = [&] {
    ++closed;
    // Records whether the peer had received no answer yet when the dialog closed. The test expects
    // true, meaning close happens before the answer is sent.
    closedBeforeAnswer = calls->drawAnswers.empty();
  };
  auto dialog = start(GetParam() == Match::lan
                        ? showLanDrawOfferDialog(harness.screen(), harness.model(), onClosed)
                        : showOnlineDrawOfferDialog(harness.screen(), harness.model(), onClosed));
  pumpEvents();
  // Only an answer closes it.
  QTest::mouseClick(harness.dialogs().routes().back(), Qt::LeftButton, {}, QPoint(3, 3));
  QTest::keyClick(harness.dialogs().routes().back(), Qt::Key_Escape);
  pumpEvents();
  EXPECT_EQ(harness.openDialogs(), 1);
  ASSERT_TRUE(harness.press("draw-offer-accept"));
  ASSERT_TRUE(pumpUntil([&] { return dialog->done(); }));
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(closedBeforeAnswer, std::optional<bool>(true));
  // Exactly one answer, true, reaches the peer even though closing and answering happen
  // separately.
  EXPECT_EQ(calls->drawAnswers, std::vector<bool>{true});
  EXPECT_FALSE(peerOfferPending());
}

TEST_P(MatchActionTest, DeclineAnswersFalse) {
  receivePeerOffer();
  auto dialog = start(GetParam() == Match::lan
                        ? showLanDrawOfferDialog(harness.screen(), harness.model(), {})
                        : showOnlineDrawOfferDialog(harness.screen(), harness.model(), {}));
  pumpEvents();
  ASSERT_TRUE(harness.press("draw-offer-decline"));
  ASSERT_TRUE(pumpUntil([&] { return dialog->done(); }));
  EXPECT_EQ(calls->drawAnswers, std::vector<bool>{false});
}

TEST_P(MatchActionTest, AWithdrawnOfferClosesItsDialogAfterTheFrame) {
  receivePeerOffer();
  int closed = 0;
  auto dialog =
      start(GetParam() == Match::lan
              ? showLanDrawOfferDialog(harness.screen(), harness.model(), [&] { ++closed; })
              : showOnlineDrawOfferDialog(harness.screen(), harness.model(), [&] { ++closed; }));
  pumpEvents();
  ASSERT_EQ(harness.openDialogs(), 1);
  dropPeerOffer();
  // Dropping the offer does not close the dialog during the model's notification; the close comes
  // in a later event pass.
  EXPECT_EQ(harness.openDialogs(), 1);  // not within the notification itself
  ASSERT_TRUE(pumpUntil([&] { return dialog->done(); }));
  pumpEvents();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(harness.openDialogs(), 0);
  // A withdrawn offer is never answered.
  EXPECT_TRUE(calls->drawAnswers.empty());
}

INSTANTIATE_TEST_SUITE_P(Matches, MatchActionTest, ::testing::Values(Match::lan, Match::online),
                         [](const auto& info) {
                           return std::string(info.param == Match::lan ? "lan" : "online");
                         });

TEST(FinishedLanMatch, TheBackActionClosesTheSessionAndLeavesWithoutADialog) {
  DialogHarness harness;
  harness.startTwoPlayerGame({"e2e4"});
  const std::shared_ptr<Peer> calls = attachLan(harness.model());
  // Ends the match before the dialog opens. The exit dialog then finishes by itself, with no
  // press, leaving the session and returning to the main menu.
  harness.model().endMatchByResignation(Player::player2);
  auto dialog = start(showExitDialog(harness.screen()));
  pumpEvents();
  EXPECT_TRUE(pumpUntil([&] { return dialog->done(); }));
  EXPECT_EQ(calls->leaves, 1);
  EXPECT_EQ(harness.model().gameController(), nullptr);
  EXPECT_EQ(harness.navigator().depth(), 1);
  EXPECT_EQ(harness.navigator().currentPage()->objectName(), "mainMenuView");
}

// A failing draw offer is the match's error: the pending mark goes down again and the failure
// ends in the error log, not in the dialog.
TEST(LanDrawOffer, AFailedOfferClearsItsPendingMark) {
  DialogHarness harness;
  harness.startTwoPlayerGame({"e2e4"});
  const std::shared_ptr<Peer> peer = attachLan(harness.model());
  // The peer's send fails with an exception. The dialog must still finish, and the pending flag
  // must be reset.
  peer->onDrawOffer = [] { throw std::runtime_error("peer gone"); };
  auto dialog = start(showExitDialog(harness.screen()));
  pumpEvents();
  ASSERT_TRUE(harness.press("exit-dialog-offer-draw"));
  ASSERT_TRUE(pumpUntil([&] { return dialog->done(); }));
  EXPECT_FALSE(harness.model().networkMatch().localDrawOfferPending);
  harness.model().clearNetworkMatch(false);
}

}  // namespace
}  // namespace zorvathan
