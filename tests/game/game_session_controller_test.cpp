/*
 * Checks the notification rules of GameSessionController through Listener, which counts change
 * signals and promotion requests and records the size carried by each move-record announcement.
 * Plain setters signal only on a real change, and a promotion request is announced once until it
 * is taken. Pushing or popping a move record emits both a change and a records announcement. A
 * reset or a whole-list set emits one change and no records announcement. The last test pins which
 * end reasons count as draws, their string names and one enum value.
 */
#include <gtest/gtest.h>

#include "core/game/game_session_controller.h"

namespace zorvathan {
namespace {

struct Listener {
  explicit Listener(GameSessionController& session) {
    QObject::connect(&session, &GameSessionController::changed, [this] { ++count; });
    QObject::connect(&session, &GameSessionController::promotionChoiceRequested,
                     [this] { ++promotions; });
    QObject::connect(&session, &GameSessionController::moveRecordsChanged,
                     [this](int size) { records.push_back(size); });
  }
  int count = 0;
  int promotions = 0;
  // The count each move announcement carried.
  std::vector<int> records;
};

TEST(GameSessionControllerTest, PlainSettersNotifyOnlyOnRealChange) {
  GameSessionController session;
  Listener listener(session);
  // Each of these values equals its default, so none of them notifies.
  session.setGameOver(false);
  session.setTurn(Player::player1);
  session.setEndReason(GameEndReason::none);
  session.setResultWinner(std::nullopt);
  EXPECT_EQ(listener.count, 0);

  // reviewBoardInverted starts unset, so even false counts as a change the first time.
  session.setReviewBoardInverted(false);  // unset -> false is a change
  EXPECT_EQ(listener.count, 1);
  session.setReviewBoardInverted(false);
  session.setTurn(Player::player2);
  session.setTurn(Player::player2);
  EXPECT_EQ(listener.count, 2);
}

// The promotion request is announced once and waits until one screen takes it; every move
// played or taken back is announced with the records' new count.
TEST(GameSessionControllerTest, OneOffEventsAreAnnouncedOnce) {
  GameSessionController session;
  Listener listener(session);
  session.requestPromotion();
  // A second request while one is still pending is ignored.
  session.requestPromotion();
  EXPECT_EQ(listener.count, 1);
  EXPECT_EQ(listener.promotions, 1);
  EXPECT_TRUE(session.promotionRequested());
  // The request can be taken only once, and taking it emits one change, bringing the count to 2.
  EXPECT_TRUE(session.takePromotionRequest());
  EXPECT_FALSE(session.takePromotionRequest());
  EXPECT_FALSE(session.promotionRequested());
  EXPECT_EQ(listener.count, 2);
  session.requestPromotion();  // a new request after the taken one is announced again
  EXPECT_EQ(listener.promotions, 2);

  session.pushMoveMeta(MoveMeta{});
  session.pushMoveMeta(MoveMeta{});
  session.popMoveMeta();
  EXPECT_EQ(listener.records, (std::vector<int>{1, 2, 1}));
  // The renewed request brings the count to 3, and each push or pop adds one more, giving 6. The
  // records announcement carries the new size.
  EXPECT_EQ(listener.count, 6);
  EXPECT_EQ(listener.promotions, 2);
}

TEST(GameSessionControllerTest, ResetNotifiesOnceAndLeavesEarlierCopiesAlone) {
  GameSessionController session;
  MoveMeta record;
  record.move = Move{52, 36};
  session.pushMoveMeta(record);
  session.setEndReason(GameEndReason::checkmate);
  session.requestPromotion();
  // The copy is taken before the reset so the test can see that the reset does not empty it.
  const std::vector<MoveMeta> kept = session.moveMetaList();
  Listener listener(session);
  // A reset emits one change, announces no move record and drops the pending promotion request.
  session.resetForNewGame();
  EXPECT_EQ(listener.count, 1);
  EXPECT_EQ(kept.size(), 1u);
  EXPECT_TRUE(session.moveMetaList().empty());
  EXPECT_EQ(session.endReason(), GameEndReason::none);
  EXPECT_TRUE(listener.records.empty());  // a new game is no move to scroll to
  EXPECT_FALSE(session.takePromotionRequest());

  GameSessionController fresh;
  Listener freshListener(fresh);
  // A session with nothing to clear still signals once on reset.
  fresh.resetForNewGame();
  EXPECT_EQ(freshListener.count, 1);
}

TEST(GameSessionControllerTest, ListSetterAlwaysNotifiesWithoutAnnouncingAMove) {
  GameSessionController session;
  Listener listener(session);
  // Setting an equal list still notifies, unlike the plain setters.
  session.setMoveMetaList(session.moveMetaList());
  EXPECT_EQ(listener.count, 1);
  EXPECT_TRUE(listener.records.empty());
}

TEST(GameEndReasonTest, DrawsAndNames) {
  // A timeout with insufficient material is a draw, while a plain timeout and an aborted game are
  // not. Names take the "GameEndReason." prefix, and aborted is pinned at 11.
  EXPECT_TRUE(isDrawEndReason(GameEndReason::timeoutInsufficientMaterial));
  EXPECT_TRUE(isDrawEndReason(GameEndReason::stalemate));
  EXPECT_FALSE(isDrawEndReason(GameEndReason::timeout));
  EXPECT_FALSE(isDrawEndReason(GameEndReason::aborted));
  EXPECT_EQ(gameEndReasonToString(GameEndReason::seventyFiveMoveRule),
            "GameEndReason.seventyFiveMoveRule");
  EXPECT_EQ(static_cast<int>(GameEndReason::aborted), 11);
}

}  // namespace
}  // namespace zorvathan
