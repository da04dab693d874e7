// The game screen's online banner: which of the match's issues it tells, the lost connection
// that turns to "recovery failed" by itself, the pause countdown on the server's clock, the
// delayed sending notice, the way back to the main menu, and the board that stays usable.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <functional>

#include "game_screen_test_support.h"
#include "support/fake_online_controller.h"
#include "support/recording_network_match_peer.h"
#include "ui/kit/countdown_body_text.h"
#include "ui/screens/game/online_status_overlay.h"
#include "ui/shell/navigator.h"

namespace zorvathan {
namespace {

using testing::FakeOnlineController;
using testing::GameScreenHarness;
using testing::pumpEvents;
using testing::pumpUntil;

using testing::kStart;
// A fixed UTC instant for the overlays' test clock; lost-since times and pause starts are set as
// offsets from it, so remaining times come out as exact numbers.
const QDateTime kNoon = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);

// Expected identities join title, body and last field with colons; the last field reads "Main
// Menu" for connection and position issues and "-" for pause, draw and move notices.
const QString kRecovering =
    "Online connection lost:Connection was interrupted. Wait a few seconds while we try to "
    "recover the match.:Main Menu";
// Same title as kRecovering with a different body; the timing test expects the overlay to move
// from one to the other with nothing but the clock changing.
const QString kRecoveryFailed =
    "Online connection lost:We could not recover this online match. Return to the Main Menu and "
    "start a new game.:Main Menu";
// Shown when the opponent is offline in an untimed game, or offline while the match is paused even
// if a clock is set.
const QString kOpponentRecovering =
    "Other player disconnected:Connection was interrupted. Wait a few seconds while we try to "
    "recover the match.:Main Menu";
// Expected only when the opponent is offline, the session is not paused and a remaining time is
// set.
const QString kOpponentClockRuns =
    "Other player disconnected:The other player lost connection — their clock keeps running.:"
    "Main Menu";
const QString kPositionRefused =
    "Position refused:The server sent a position that is not a valid game.:Main Menu";
const QString kPausedByMe = "Online match paused:Match paused on both screens.:-";
const QString kPausedByOpponent = "Online match paused:The other player paused the match.:-";
// Expected when the pause was granted automatically (pauseAutoGranted) rather than asked for by a
// player.
const QString kPausedForDisconnect =
    "Online match paused:The other player lost connection. The match is paused while they "
    "return.:-";
const QString kDrawSent = "Draw offer:Draw offer sent. Waiting for the other player.:-";
const QString kDrawReceived = "Draw offer:The other player offered a draw.:-";
const QString kDrawDeclined = "Draw offer declined:The other player declined your draw offer.:-";
const QString kMoveNotSent =
    "Move not sent:Your move didn't reach the server. Check your connection and try again.:-";
const QString kSending = "Sending move…:Waiting for the server to confirm your move.:-";

// Builds a session player whose status string is "Connected" or "Disconnected"; the third field is
// left as nullopt.
BackendGameSessionPlayer player(const char* id, bool connected) {
  return {QString::fromLatin1(id),
          connected ? QStringLiteral("Connected") : QStringLiteral("Disconnected"),
          std::nullopt};
}

// Each test gets a harness showing an online two-player game for session "s1". The fake controller
// holds the server's session record and the recording peer carries snapshots and draw replies.
class OnlineStatusOverlayTest : public ::testing::Test {
 public:
  void SetUp() override {
    harness = std::make_unique<GameScreenHarness>();
    // The record is filled before the shell is given the controller and before the screen opens,
    // so the overlay's first refresh sees an active session. Player index 0 is "me" and index 1 is
    // "them", and the cases replace them by index.
    controller.record = BackendGameSession{};
    controller.record->id = QStringLiteral("s1");
    controller.record->status = BackendGameSession::statusActive;
    controller.record->initialFen = kStart;
    controller.record->currentFen = kStart;
    controller.record->pliesPlayed = 0;
    controller.record->players = {player("me", true), player("them", true)};
    harness->shell().setOnlineMatchSource(&controller);
    model().setPlayerCount(2);
    model().configureNetworkMatch(
        NetworkMatchSetup::online(std::nullopt, Player::player1, std::nullopt, QStringLiteral("s1"),
                                  peer),
        false);
    model().newGame();
    ChessViewArgs args;
    args.keepSession = true;
    harness->open(args);
    ASSERT_TRUE(harness->waitForBoard());
    // Every test reads the screen's own overlay by object name, so SetUp stops here if the board
    // or the overlay is missing.
    ASSERT_NE(screenOverlay(), nullptr);
  }
  // The harness is declared first and would otherwise be destroyed last, so it is reset here while
  // the controller and peer it uses still exist.
  void TearDown() override {
    harness->shell().setOnlineMatchSource(nullptr);
    harness.reset();
  }

  AppModel& model() { return harness->model(); }
  BackendGameSession& session() { return *controller.record; }
  OnlineStatusOverlay* screenOverlay() {
    return harness->find<OnlineStatusOverlay>(QStringLiteral("online-status-overlay"));
  }
  // An overlay of the test's own over the game screen, on the test's clock.
  OnlineStatusOverlay* overlayAtTestTime() {
    OnlineStatusOverlay::Timings timings;
    timings.now = [this] { return clock; };
    auto* overlay = new OnlineStatusOverlay(model(), controller, timings, &harness->view());
    overlay->resize(harness->view().size());
    return overlay;
  }
  // touch() reports a change of the record, and the 10 ms pump lets the screen's overlay refresh
  // before its identity is read.
  QString identityAfterChange() {
    controller.touch();
    pumpEvents(10);
    return screenOverlay()->shownIdentity();
  }
  // Returns the countdown text of the shown banner, or an empty string when no banner is shown or
  // it has no child named "online-status-body".
  QString body(OnlineStatusOverlay* overlay) {
    QWidget* banner = overlay->shownBanner();
    auto* text =
        banner ? banner->findChild<CountdownBodyText*>(QStringLiteral("online-status-body"))
               : nullptr;
    return text ? text->text() : QString();
  }

  std::unique_ptr<GameScreenHarness> harness;
  FakeOnlineController controller;
  std::shared_ptr<testing::RecordingNetworkMatchPeer> peer =
      std::make_shared<testing::RecordingNetworkMatchPeer>();
  QDateTime clock = kNoon;
};

// Each case rebuilds the whole fixture, applies one arrangement and checks which single banner
// wins. The pairs of issues fix the order: a lost request beats a refused position, a refused
// position beats a pause, a pause beats a draw offer, and an opponent's offer beats a declined
// one.
TEST_F(OnlineStatusOverlayTest, TheFirstIssueByPriorityIsTheOneShown) {
  struct Case {
    const char* name;
    std::function<void(OnlineStatusOverlayTest&)> arrange;
    QString identity;
  };
  const auto opponentOffline = [](OnlineStatusOverlayTest& t) {
    t.session().players[1] = player("them", false);
  };
  const auto paused = [](OnlineStatusOverlayTest& t) {
    t.session().isPaused = true;
    t.session().pausedByUserId = QStringLiteral("them");
  };
  const auto refusePosition = [](OnlineStatusOverlayTest& t) {
    OnlineServerSnapshot snapshot;
    snapshot.positionRefused = true;
    emit t.peer->snapshotReceived(snapshot);
  };
  const Case cases[] = {
      {"nothing wrong", [](auto&) {}, QString()},
      {"a request without an answer",
       [](auto& t) { t.controller.lostSince = QDateTime::currentDateTime(); }, kRecovering},
      {"this player offline on the server",
       [](auto& t) { t.session().players[0] = player("me", false); }, kRecovering},
      {"the opponent offline in an untimed game", opponentOffline, kOpponentRecovering},
      {"the opponent offline with a running clock",
       [&](auto& t) {
         opponentOffline(t);
         t.session().whiteRemainingMs = 60000;
       },
       kOpponentClockRuns},
      {"the opponent offline during a pause",
       [&](auto& t) {
         opponentOffline(t);
         paused(t);
         t.session().whiteRemainingMs = 60000;
       },
       kOpponentRecovering},
      {"a request without an answer during a pause",
       [&](auto& t) {
         paused(t);
         t.controller.lostSince = QDateTime::currentDateTime();
       },
       kRecovering},
      {"a position that is not a game, during a pause",
       [&](auto& t) {
         paused(t);
         refusePosition(t);
       },
       kPositionRefused},
      {"a position that is not a game and a request without an answer",
       [&](auto& t) {
         refusePosition(t);
         t.controller.lostSince = QDateTime::currentDateTime();
       },
       kRecovering},
      {"the opponent's pause", paused, kPausedByOpponent},
      {"this player's pause",
       [](auto& t) {
         t.session().isPaused = true;
         t.session().pausedByUserId = QStringLiteral("me");
       },
       kPausedByMe},
      {"a pause for the opponent's lost connection",
       [&](auto& t) {
         paused(t);
         t.session().pauseAutoGranted = true;
       },
       kPausedForDisconnect},
      {"a pause and a draw offer",
       [&](auto& t) {
         paused(t);
         t.session().pendingDrawOfferByUserId = QStringLiteral("them");
       },
       kPausedByOpponent},
      {"this player's draw offer",
       [](auto& t) { t.session().pendingDrawOfferByUserId = QStringLiteral("me"); }, kDrawSent},
      {"the opponent's draw offer over a declined one",
       [](auto& t) {
         t.session().pendingDrawOfferByUserId = QStringLiteral("them");
         emit t.peer->localDrawOfferDeclined();
       },
       kDrawReceived},
      {"a declined offer over a move not sent",
       [](auto& t) {
         t.model().showOnlineMoveNotSentNotice();
         emit t.peer->localDrawOfferDeclined();
       },
       kDrawDeclined},
      {"a move not sent", [](auto& t) { t.model().showOnlineMoveNotSentNotice(); }, kMoveNotSent},
      {"a session that is no longer active, with the opponent offline",
       [&](auto& t) {
         opponentOffline(t);
         t.session().status = QStringLiteral("Completed");
       },
       QString()},
      {"no session", [](auto& t) { t.controller.record.reset(); }, QString()},
      {"a finished game with a request without an answer",
       [](auto& t) {
         t.controller.lostSince = QDateTime::currentDateTime();
         t.model().endMatchByResignation(Player::player2);
       },
       QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old screen goes before SetUp builds a new one. lostSince and the peer are reset by hand
    // because SetUp does not touch them and the previous case may have set them.
    harness.reset();
    controller.lostSince.reset();
    peer = std::make_shared<testing::RecordingNetworkMatchPeer>();
    SetUp();
    c.arrange(*this);
    EXPECT_EQ(identityAfterChange(), c.identity);
  }
}

// Lost 29.9 s before noon shows recovering at noon. Moving the clock 100 ms makes it 30.0 s, and
// with no touch() the overlay's own timer must change it within 2.5 s.
TEST_F(OnlineStatusOverlayTest, ALostConnectionCountsAsUnrecoverableAfterThirtySecondsByItself) {
  OnlineStatusOverlay* overlay = overlayAtTestTime();
  controller.lostSince = kNoon.addMSecs(-29900);
  controller.touch();
  pumpEvents();  // the overlay refreshes once after the change
  EXPECT_EQ(overlay->shownIdentity(), kRecovering);
  // Nothing but time passes: the overlay's own tick changes the text.
  clock = kNoon.addMSecs(100);
  ASSERT_TRUE(pumpUntil([&] { return overlay->shownIdentity() == kRecoveryFailed; }, 2500));
}

// Server time says 20 s of the pause have passed, so 40 s remain, which implies a 60 s pause. The
// local clock being an hour off does not matter because only the difference from the server's
// report counts.
TEST_F(OnlineStatusOverlayTest, ThePauseCountsDownFromTheServersClock) {
  OnlineStatusOverlay* overlay = overlayAtTestTime();
  session().isPaused = true;
  session().pausedByUserId = QStringLiteral("them");
  session().pausedAtUtc = kNoon.addSecs(-3600);  // the local clock is an hour off the server's
  session().serverNowUtc = kNoon.addSecs(-3600 + 20);
  EXPECT_EQ(overlay->pauseSecondsRemaining(session()), 40);
  // 5.5 s more on the local clock leaves 34.5 s, reported as 34.
  clock = kNoon.addMSecs(5500);
  EXPECT_EQ(overlay->pauseSecondsRemaining(session()), 34);
  controller.touch();
  ASSERT_TRUE(pumpUntil([&] { return body(overlay).endsWith("Resumes automatically in 34s"); }));

  // A new report of the server's clock is taken from the moment it arrives.
  session().serverNowUtc = kNoon.addSecs(-3600 + 50);
  // A new server report 50 s into the pause gives 60 - 50 = 10, with no local time added. At 75 s
  // the result stops at 0 instead of going below zero.
  EXPECT_EQ(overlay->pauseSecondsRemaining(session()), 10);
  session().serverNowUtc = kNoon.addSecs(-3600 + 75);
  EXPECT_EQ(overlay->pauseSecondsRemaining(session()), 0);

  // Without a start there is no countdown.
  session().pausedAtUtc.reset();
  EXPECT_EQ(overlay->pauseSecondsRemaining(session()), std::nullopt);
}

// With no server time, elapsed time is counted on the local clock: paused 15 s before noon leaves
// 60 - 15 = 45.
TEST_F(OnlineStatusOverlayTest, ThePauseCountsOnTheLocalClockWithoutTheServersTime) {
  OnlineStatusOverlay* overlay = overlayAtTestTime();
  session().isPaused = true;
  session().pausedAtUtc = kNoon.addSecs(-15);
  EXPECT_EQ(overlay->pauseSecondsRemaining(session()), 45);
}

// A submission completed within 250 ms never shows the sending notice, even 400 ms later. One left
// open shows it no earlier than 400 ms after it began, and completing it hides the notice again.
TEST_F(OnlineStatusOverlayTest, SendingShowsOnlyForAMoveTheServerTakesLongerThanTheDelayToAnswer) {
  OnlineStatusOverlay* overlay = screenOverlay();
  ASSERT_TRUE(model().beginMoveSubmission());
  pumpEvents(250);
  EXPECT_TRUE(overlay->shownIdentity().isEmpty());
  model().completeMoveSubmission();
  pumpEvents(400);
  EXPECT_TRUE(overlay->shownIdentity().isEmpty());

  // Started before the move, so that a late start cannot shorten the delay measured.
  QElapsedTimer waited;
  waited.start();
  ASSERT_TRUE(model().beginMoveSubmission());
  ASSERT_TRUE(pumpUntil([&] { return overlay->shownIdentity() == kSending; }));
  EXPECT_GE(waited.elapsed(), 400);
  model().completeMoveSubmission();
  pumpEvents();
  EXPECT_TRUE(overlay->shownIdentity().isEmpty());
}

// An unanswered request gives a banner with an action button. Clicking it must make exactly one
// leave call to the controller, leave only the main menu on the navigator, and end the model's
// online match.
TEST_F(OnlineStatusOverlayTest, MainMenuLeavesTheServerAndTheMatchAndOpensTheMainMenuAlone) {
  controller.lostSince = QDateTime::currentDateTime();
  controller.touch();
  OnlineStatusOverlay* overlay = screenOverlay();
  ASSERT_TRUE(pumpUntil([&] { return overlay->shownBanner() != nullptr; }));
  auto* action =
      overlay->shownBanner()->findChild<QAbstractButton*>(QStringLiteral("online-status-action"));
  ASSERT_NE(action, nullptr);
  action->click();
  ASSERT_TRUE(pumpUntil([&] { return controller.leaves == 1; }));
  ASSERT_TRUE(pumpUntil([&] { return harness->shell().navigator()->depth() == 1; }));
  EXPECT_FALSE(model().networkMatch().isOnline());
}

// While a draw-offer banner shows, the widget under the board's centre must not belong to the
// overlay, but the widget under the banner's centre must, so clicks on the board are not taken by
// the overlay.
TEST_F(OnlineStatusOverlayTest, TheBoardTakesClicksBesideTheBanner) {
  controller.record->pendingDrawOfferByUserId = QStringLiteral("me");
  controller.touch();
  OnlineStatusOverlay* overlay = screenOverlay();
  ASSERT_TRUE(pumpUntil([&] { return overlay->isVisible() && overlay->shownBanner(); }));
  GameView& board = harness->gameView();
  QWidget* onBoard = harness->view().childAt(board.mapTo(&harness->view(), board.rect().center()));
  ASSERT_NE(onBoard, nullptr);
  EXPECT_FALSE(onBoard == overlay || overlay->isAncestorOf(onBoard));
  QWidget* banner = overlay->shownBanner();
  QWidget* onBanner = harness->view().childAt(banner->mapTo(&harness->view(), banner->rect().center()));
  EXPECT_TRUE(onBanner == overlay || overlay->isAncestorOf(onBanner));
}

}  // namespace
}  // namespace zorvathan
