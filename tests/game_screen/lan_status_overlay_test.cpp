// The game screen's LAN banner: the lost peer with its actions, the match's notices, and the
// pause countdown that ends the pause by itself.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <algorithm>

#include "game_screen_test_support.h"
#include "support/recording_network_match_peer.h"
#include "ui/kit/countdown_body_text.h"
#include "ui/kit/screen_header.h"
#include "ui/screens/game/lan_status_overlay.h"

namespace zorvathan {
namespace {

using testing::GameScreenHarness;
using testing::pumpEvents;
using testing::pumpUntil;

class LanStatusOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override { harness = std::make_unique<GameScreenHarness>(); }
  void TearDown() override { harness.reset(); }

  AppModel& model() { return harness->model(); }
  LanStatusOverlay* overlay() {
    return harness->find<LanStatusOverlay>(QStringLiteral("lan-status-overlay"));
  }
  // A LAN match on this side, with the game screen showing it.
  void openMatch(bool isHost) {
    model().setPlayerCount(2);
    model().newGame();
    model().configureNetworkMatch(
        NetworkMatchSetup::lan(isHost, isHost ? Player::player1 : Player::player2, peer));
    ChessViewArgs args;
    args.keepSession = true;
    harness->open(args);
    ASSERT_TRUE(harness->waitForBoard());
  }
  // Looked up in the banner shown now: the one before may still be fading out.
  QString body() {
    QWidget* banner = overlay()->shownBanner();
    auto* text = banner ? banner->findChild<CountdownBodyText*>(QStringLiteral("lan-status-body"))
                        : nullptr;
    return text ? text->text() : QString();
  }
  QAbstractButton* action(const char* name) {
    QWidget* banner = overlay()->shownBanner();
    return banner ? banner->findChild<QAbstractButton*>(QString::fromLatin1(name)) : nullptr;
  }

  std::unique_ptr<GameScreenHarness> harness;
  std::shared_ptr<testing::RecordingNetworkMatchPeer> peer =
      std::make_shared<testing::RecordingNetworkMatchPeer>();
};

TEST_F(LanStatusOverlayTest, AGameThatIsNoLanMatchShowsNothing) {
  harness->open();
  ASSERT_TRUE(harness->waitForBoard());
  ASSERT_NE(overlay(), nullptr);
  pumpEvents(1100);  // one tick of its timer, without effect
  EXPECT_TRUE(overlay()->shownIdentity().isEmpty());
  EXPECT_FALSE(overlay()->isVisible());
}

TEST_F(LanStatusOverlayTest, ALostPeerOffersTheMainMenuAndTheGuestAReconnectAfterRecoveryFailed) {
  openMatch(false);
  model().markLanPeerDisconnected(LanDisconnectReasonType::recovering);
  ASSERT_TRUE(pumpUntil([&] { return overlay()->isVisible(); }));
  EXPECT_TRUE(overlay()->shownIdentity().startsWith("LAN Connection Lost:Connection was interrupted."));
  ASSERT_NE(action("lan-status-primary"), nullptr);
  EXPECT_EQ(action("lan-status-primary")->text(), "Main Menu");
  EXPECT_EQ(action("lan-status-secondary"), nullptr);

  model().markLanPeerDisconnected(LanDisconnectReasonType::recoveryFailed);
  ASSERT_TRUE(pumpUntil([&] { return overlay()->shownIdentity().endsWith(":Reconnect to Host"); }));
  ASSERT_NE(action("lan-status-secondary"), nullptr);
  EXPECT_EQ(action("lan-status-secondary")->text(), "Main Menu");
  action("lan-status-primary")->click();
  EXPECT_TRUE(pumpUntil([&] { return peer->reconnects == 1; }));

  // Once the game is over the connection banner goes, though the issue remains.
  model().endMatchByResignation(Player::player2);
  ASSERT_TRUE(pumpUntil([&] { return overlay()->shownIdentity().isEmpty(); }));
  EXPECT_TRUE(model().networkMatch().lan.connectionIssue);
}

TEST_F(LanStatusOverlayTest, TheHostIsNeverOfferedAReconnect) {
  openMatch(true);
  model().markLanPeerDisconnected(LanDisconnectReasonType::recoveryFailed);
  ASSERT_TRUE(pumpUntil([&] { return overlay()->isVisible(); }));
  EXPECT_EQ(overlay()->shownIdentity(),
            "LAN Connection Lost:We could not recover this LAN match. Return to the Main Menu and "
            "start a new game.:Main Menu");
  EXPECT_EQ(action("lan-status-secondary"), nullptr);
}

TEST_F(LanStatusOverlayTest, APauseCountsDownAndResumesByItselfUnlessTheConnectionIsLost) {
  harness = std::make_unique<GameScreenHarness>(
      nullptr, QSize(1200, 800),
      AppModelTimings{.personReplyDelay = std::chrono::milliseconds(0),
                      .thinkTimeCapMs = 5,
                      .lanPauseLimit = std::chrono::milliseconds(2500)});
  openMatch(true);
  model().toggleNetworkMatchPause();
  ASSERT_TRUE(pumpUntil([&] { return body().startsWith("Match paused on both screens. "); }));
  EXPECT_TRUE(body().contains("Resumes automatically in ")) << body().toStdString();

  // A lost connection hides the countdown; the pause notice comes back with the peer.
  model().markLanPeerDisconnected(LanDisconnectReasonType::guestDisconnected);
  ASSERT_TRUE(pumpUntil([&] {
    return overlay()->shownIdentity().startsWith("LAN Connection Lost:The guest disconnected");
  }));
  EXPECT_FALSE(body().contains("Resumes automatically"));
  emit peer->connectionRestored();
  ASSERT_TRUE(pumpUntil([&] { return body().startsWith("Match paused on both screens."); }));

  // At zero the overlay's next tick resumes the match and tells the peer.
  ASSERT_TRUE(pumpUntil([&] { return body() == "Match resumed."; }, 6000));
  EXPECT_FALSE(model().isPaused());
  ASSERT_FALSE(peer->pauseStates.empty());
  EXPECT_FALSE(peer->pauseStates.back());
}

TEST_F(LanStatusOverlayTest, PeerNoticesNameTheOpponent) {
  openMatch(false);
  emit peer->pauseChanged(true);
  ASSERT_TRUE(pumpUntil([&] { return body().startsWith("Opponent paused the match."); }));
  emit peer->pauseChanged(false);
  ASSERT_TRUE(pumpUntil([&] { return body() == "Opponent resumed the match."; }));
  model().showLanMatchNotice(LanMatchNoticeType::drawDeclinedByPeer);
  ASSERT_TRUE(pumpUntil([&] { return body() == "Opponent declined the draw offer."; }));
  // A short notice goes after its 2 s.
  ASSERT_TRUE(pumpUntil([&] { return overlay()->shownIdentity().isEmpty(); }, 4000));
}

// The banner sits below the top bar in both arrangements: the back chevron and the Docs and
// Settings actions stay in sight and can be pressed.
TEST(LanStatusOverlayPlacement, TheBannerLeavesTheTopBarFree) {
  for (const QSize size : {QSize(1280, 800), QSize(420, 860)}) {
    SCOPED_TRACE(size.width());
    GameScreenHarness harness(nullptr, size);
    auto peer = std::make_shared<testing::RecordingNetworkMatchPeer>();
    harness.model().setPlayerCount(2);
    harness.model().newGame();
    harness.model().configureNetworkMatch(NetworkMatchSetup::lan(false, Player::player2, peer));
    ChessViewArgs args;
    args.keepSession = true;
    harness.open(args);
    ASSERT_TRUE(harness.waitForBoard());
    auto* overlay = harness.find<LanStatusOverlay>(QStringLiteral("lan-status-overlay"));
    ASSERT_NE(overlay, nullptr);
    harness.model().markLanPeerDisconnected(LanDisconnectReasonType::recovering);
    ASSERT_TRUE(pumpUntil([&] { return overlay->isVisible() && overlay->shownBanner(); }));
    pumpEvents(50);
    QWidget& view = harness.view();
    int headerBottom = -1;
    for (ScreenHeader* header : view.findChildren<ScreenHeader*>()) {
      if (!header->isVisibleTo(&view)) continue;
      headerBottom = std::max(headerBottom, header->mapTo(&view, QPoint(0, header->height())).y());
    }
    ASSERT_GT(headerBottom, 0);
    // The banner slides in from the overlay's top edge, which clips it.
    EXPECT_GE(overlay->geometry().top(), headerBottom);
    EXPECT_GT(overlay->geometry().height(), overlay->shownBanner()->height());
    // Where the overlay does not draw, the pointer reaches what is under it.
    EXPECT_FALSE(overlay->geometry().contains(QPoint(view.width() - 20, headerBottom - 10)));
  }
}

}  // namespace
}  // namespace zorvathan
