#include <gtest/gtest.h>

#include "core/game/game_session_controller.h"

namespace zorvathan {
namespace {

struct Listener {
  explicit Listener(GameSessionController& session) {
    QObject::connect(&session, &GameSessionController::changed, [this] { ++count; });
  }
  int count = 0;
};

TEST(GameSessionControllerTest, PlainSettersNotifyOnlyOnRealChange) {
  GameSessionController session;
  Listener listener(session);
  session.setGameOver(false);
  session.setTurn(Player::player1);
  session.setEndReason(GameEndReason::none);
  session.setResultWinner(std::nullopt);
  EXPECT_EQ(listener.count, 0);

  session.setReviewBoardInverted(false);  // unset -> false is a change
  EXPECT_EQ(listener.count, 1);
  session.setReviewBoardInverted(false);
  session.setTurn(Player::player2);
  session.setTurn(Player::player2);
  EXPECT_EQ(listener.count, 2);
}

TEST(GameSessionControllerTest, OneShotFlagsAreConsumedOnce) {
  GameSessionController session;
  Listener listener(session);
  session.requestPromotion();
  session.requestPromotion();
  EXPECT_EQ(listener.count, 1);
  EXPECT_TRUE(session.consumePromotionRequest());
  EXPECT_FALSE(session.consumePromotionRequest());
  EXPECT_EQ(listener.count, 2);

  session.pushMoveMeta(MoveMeta{});
  session.pushMoveMeta(MoveMeta{});
  EXPECT_TRUE(session.consumeMoveListUpdated());
  EXPECT_FALSE(session.consumeMoveListUpdated());
  EXPECT_EQ(listener.count, 5);
}

TEST(GameSessionControllerTest, ResetNotifiesOnceAndLeavesEarlierCopiesAlone) {
  GameSessionController session;
  MoveMeta record;
  record.move = Move{52, 36};
  session.pushMoveMeta(record);
  session.setEndReason(GameEndReason::checkmate);
  const std::vector<MoveMeta> kept = session.moveMetaList();
  Listener listener(session);
  session.resetForNewGame();
  EXPECT_EQ(listener.count, 1);
  EXPECT_EQ(kept.size(), 1u);
  EXPECT_TRUE(session.moveMetaList().empty());
  EXPECT_EQ(session.endReason(), GameEndReason::none);
  EXPECT_FALSE(session.moveListUpdated());

  GameSessionController fresh;
  Listener freshListener(fresh);
  fresh.resetForNewGame();
  EXPECT_EQ(freshListener.count, 1);
}

TEST(GameSessionControllerTest, ListSetterAlwaysNotifiesWithoutRaisingTheListFlag) {
  GameSessionController session;
  Listener listener(session);
  session.setMoveMetaList(session.moveMetaList());
  EXPECT_EQ(listener.count, 1);
  EXPECT_FALSE(session.moveListUpdated());
}

TEST(GameEndReasonTest, DrawsAndNames) {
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
