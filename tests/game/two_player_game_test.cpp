#include <gtest/gtest.h>

#include "core/game/game_controller.h"
#include "rules/move_notation.h"
#include "rules/pending_promotion.h"
#include "support/game_test_support.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;

class TwoPlayerGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ensureApplication();
    model.setPlayerCount(2);
    model.newGame();
  }
  void play(std::initializer_list<std::string_view> moves) {
    for (std::string_view move : moves) ASSERT_TRUE(testing::playTaps(model, move)) << move;
  }
  GameSessionController& session() { return model.gameSession(); }
  ChessBoard& board() { return model.gameController()->board; }

  // A short autosave delay, for the test that waits for the debounced write.
  AppModel model{AppModelServices{.timings = {.autosaveDelay = 10ms}}};
};

TEST_F(TwoPlayerGameTest, FoolsMateEndsTheGameForBlack) {
  play({"f2f3", "e7e5", "g2g4"});
  EXPECT_FALSE(session().gameOver());
  play({"d8h4"});
  EXPECT_TRUE(session().gameOver());
  EXPECT_TRUE(model.finishedGameLocked());
  EXPECT_EQ(session().endReason(), GameEndReason::checkmate);
  EXPECT_FALSE(session().stalemate());
  EXPECT_EQ(session().resultWinner(), Player::player2);
  // A decisive game at one machine is celebrated but not counted in the statistics.
  EXPECT_TRUE(session().celebrateResult());
  EXPECT_EQ(model.mainMenuStatsVersion(), 0);
  const MoveMeta& last = session().moveMetaList().back();
  EXPECT_TRUE(last.noLegalReply);
  EXPECT_FALSE(last.check);
  EXPECT_FALSE(last.endedWithoutMate);
  ASSERT_EQ(session().moveMetaList().size(), 4u);
}

TEST_F(TwoPlayerGameTest, SelectionOnlyForTheSideToMoveAndPiecesThatCanMove) {
  GameController& controller = *model.gameController();
  controller.selectPiece(board().tiles[testing::tileOf("e7")]);
  EXPECT_FALSE(controller.selectedPiece());
  controller.selectPiece(board().tiles[testing::tileOf("a1")]);  // the rook is boxed in
  EXPECT_FALSE(controller.selectedPiece());
  EXPECT_TRUE(controller.validMoves().empty());
  controller.selectPiece(board().tiles[testing::tileOf("g1")]);
  EXPECT_EQ(controller.validMoves().size(), 2u);
  controller.movePiece(testing::tileOf("g4"));  // not a target: nothing happens
  EXPECT_TRUE(board().moveStack.empty());
}

TEST_F(TwoPlayerGameTest, UndoIsForFinishedGamesAndKeepsTheLockedResult) {
  play({"f2f3", "e7e5"});
  EXPECT_FALSE(model.canUndo());
  play({"g2g4", "d8h4"});
  ASSERT_TRUE(model.canUndo());
  model.undoMove();
  EXPECT_FALSE(session().gameOver());
  EXPECT_TRUE(model.finishedGameLocked());
  EXPECT_EQ(session().resultWinner(), Player::player2);
  EXPECT_EQ(session().endReason(), GameEndReason::checkmate);
  EXPECT_EQ(session().turn(), Player::player2);
  EXPECT_EQ(session().moveMetaList().size(), 3u);

  model.goToPosition(0);
  EXPECT_TRUE(board().moveStack.empty());
  EXPECT_EQ(session().turn(), Player::player1);
  model.goToPosition(4);
  EXPECT_EQ(board().moveStack.size(), 4u);
  EXPECT_TRUE(session().gameOver());
  EXPECT_EQ(session().moveMetaList().size(), 4u);
}

// Until the player chooses, the pawn waits on its last rank: no piece that nobody chose stands
// on the board, in the move list or in the side's material, and the turn stays. The chosen
// piece then completes the move, in an orthodox game and for a variant army alike.
TEST_F(TwoPlayerGameTest, APromotionWaitsWithThePawnUntilThePieceIsChosen) {
  struct Case {
    const char* name;
    const char* fen;
    ChessPieceType chosen;
    const char* notation;
  };
  // The pawns keep enough material on the board for the game to go on after the choice.
  for (const Case& c :
       {Case{"orthodox", "7k/P6p/8/8/8/8/6P1/K7 w - - 0 1 -", ChessPieceType::knight, "1. a8=N"},
        Case{"variant army", "7k/P6p/8/8/8/8/6P1/K7 w - - 0 1 V -", ChessPieceType::archbishop,
             "1. a8=A"}}) {
    SCOPED_TRACE(c.name);
    model.newCustomGame(testing::setupFromFen(c.fen));
    play({"a7a8"});
    EXPECT_TRUE(promotionPending(board()));
    ASSERT_TRUE(board().tiles[0]);
    EXPECT_EQ(pieceTypeToSvgAssetName(board().tiles[0]->type), "pawn");
    EXPECT_EQ(buildMoveListEntries(session()), std::vector<std::string>{"1. a8=?"});
    EXPECT_EQ(session().turn(), Player::player1);
    EXPECT_TRUE(session().takePromotionRequest());

    model.promote(c.chosen);
    EXPECT_FALSE(promotionPending(board()));
    EXPECT_EQ(board().tiles[0]->type, c.chosen);
    EXPECT_EQ(session().turn(), Player::player2);
    EXPECT_EQ(buildMoveListEntries(session()), std::vector<std::string>{c.notation});
    EXPECT_EQ(session().moveMetaList().back().promotionType, c.chosen);
    // A second choice for the same move changes nothing.
    model.promote(ChessPieceType::queen);
    EXPECT_EQ(board().tiles[0]->type, c.chosen);
  }
}

// A queen or a bishop on b8 would stalemate the king on h1 (Black's pawn is blocked), a rook or
// a knight would not: the game is judged on the piece chosen, not on one put there before.
TEST_F(TwoPlayerGameTest, APromotionIsJudgedOnlyWithTheChosenPiece) {
  struct Case {
    ChessPieceType chosen;
    bool stalemate;
  };
  for (const Case& c : {Case{ChessPieceType::queen, true}, Case{ChessPieceType::bishop, true},
                        Case{ChessPieceType::rook, false}, Case{ChessPieceType::knight, false}}) {
    SCOPED_TRACE(pieceTypeToString(c.chosen));
    model.newCustomGame(testing::setupFromFen("8/1P6/8/8/8/p7/P4K2/7k w - - 0 1 -"));
    play({"b7b8"});
    EXPECT_FALSE(session().gameOver());
    EXPECT_TRUE(session().takePromotionRequest());
    model.promote(c.chosen);
    EXPECT_EQ(session().gameOver(), c.stalemate);
    EXPECT_EQ(session().stalemate(), c.stalemate);
    EXPECT_EQ(session().endReason(), c.stalemate ? GameEndReason::stalemate : GameEndReason::none);
  }
}

TEST_F(TwoPlayerGameTest, FivefoldRepetitionEndsTheGameOnItsFifthOccurrence) {
  for (int round = 0; round < 4; ++round) {
    play({"g1f3", "g8f6", "f3g1"});
    if (round < 3) play({"f6g8"});
  }
  EXPECT_FALSE(session().gameOver());
  EXPECT_EQ(model.repetitionCount(), 4);
  play({"f6g8"});
  EXPECT_TRUE(session().gameOver());
  EXPECT_EQ(session().endReason(), GameEndReason::fivefoldRepetition);
  EXPECT_TRUE(session().stalemate());
  EXPECT_FALSE(session().resultWinner());
  EXPECT_TRUE(session().moveMetaList().back().endedWithoutMate);
}

TEST_F(TwoPlayerGameTest, ResignationAndAgreedDraw) {
  play({"e2e4"});
  model.endMatchByResignation(Player::player2);
  EXPECT_TRUE(session().gameOver());
  EXPECT_EQ(session().endReason(), GameEndReason::resignation);
  EXPECT_EQ(session().resultWinner(), Player::player1);
  EXPECT_EQ(session().turn(), Player::player1);
  EXPECT_TRUE(session().celebrateResult());

  model.newGame();
  play({"e2e4", "e7e5"});
  model.endMatchByAgreement();
  EXPECT_TRUE(session().gameOver());
  EXPECT_EQ(session().endReason(), GameEndReason::drawAgreement);
  EXPECT_TRUE(session().stalemate());
  EXPECT_FALSE(session().resultWinner());
  EXPECT_FALSE(session().celebrateResult());

  // An abort after the end changes the reason but ends nothing twice.
  model.endMatchByAbort();
  EXPECT_EQ(session().endReason(), GameEndReason::aborted);
}

TEST_F(TwoPlayerGameTest, TimeoutWithAndWithoutMatingMaterial) {
  model.timers().setTickInterval(1ms);
  model.setTimeLimitMinutes(1);
  // Black keeps only king and bishop: White's flag falling is a draw.
  model.newCustomGame(testing::setupFromFen("4k3/8/8/2b5/8/8/8/4K2R w - - 0 1 -"));
  model.timers().syncRemaining(200ms, 60s);
  ASSERT_TRUE(testing::waitUntil([&] { return session().gameOver(); }));
  EXPECT_EQ(session().endReason(), GameEndReason::timeoutInsufficientMaterial);
  EXPECT_TRUE(session().stalemate());
  EXPECT_FALSE(session().resultWinner());

  // With a rook Black can mate: White loses on time.
  model.newCustomGame(testing::setupFromFen("4k2r/8/8/8/8/8/8/4K2R w - - 0 1 -"));
  model.timers().syncRemaining(200ms, 60s);
  ASSERT_TRUE(testing::waitUntil([&] { return session().gameOver(); }));
  EXPECT_EQ(session().endReason(), GameEndReason::timeout);
  EXPECT_EQ(session().resultWinner(), Player::player2);
  // The clocks stop themselves on the tick after the end.
  EXPECT_TRUE(testing::waitUntil([&] { return !model.timers().isRunning(); }));
}

TEST_F(TwoPlayerGameTest, MatchEndingsSetTheirFields) {
  model.setTimeLimitMinutes(5);
  model.newGame();
  model.endMatchByTimeout(Player::player1);
  EXPECT_EQ(session().turn(), Player::player2);
  EXPECT_EQ(model.timers().player2Remaining(), 0ms);
  EXPECT_EQ(session().resultWinner(), Player::player1);

  model.setTimeLimit();
  model.newGame();
  model.endMatchByTimeoutDraw(Player::player2);
  EXPECT_TRUE(session().stalemate());
  EXPECT_EQ(session().endReason(), GameEndReason::timeoutInsufficientMaterial);
  EXPECT_EQ(model.timers().player1Remaining(), 0ms);
}

TEST_F(TwoPlayerGameTest, PauseStopsTheClocksAndLeavingDropsTheGame) {
  model.timers().setTickInterval(1ms);
  model.setTimeLimitMinutes(1);
  model.newGame();
  ASSERT_TRUE(testing::waitUntil([&] { return model.timers().player1Remaining() < 60s; }));
  model.pauseMatch();
  EXPECT_TRUE(model.gamePaused());
  const auto paused = model.timers().player1Remaining();
  testing::runEventsFor(20ms);
  EXPECT_EQ(model.timers().player1Remaining(), paused);
  EXPECT_FALSE(model.canAcceptLocalBoardInput());
  model.toggleMatchPause();
  EXPECT_FALSE(model.gamePaused());
  ASSERT_TRUE(testing::waitUntil([&] { return model.timers().player1Remaining() < paused; }));

  int notified = 0;
  QObject::connect(&model, &AppModel::changed, [&] { ++notified; });
  model.exitChessView(false);
  EXPECT_EQ(model.gameController(), nullptr);
  EXPECT_EQ(notified, 0);
  EXPECT_FALSE(model.timers().isRunning());
}

TEST_F(TwoPlayerGameTest, MovesScheduleOneDebouncedAutosave) {
  play({"e2e4", "e7e5"});
  EXPECT_TRUE(model.autosavePending());
  ASSERT_TRUE(testing::waitUntil([&] { return model.autosaveWrites() == 1; }));
  testing::runEventsFor(20ms);
  EXPECT_EQ(model.autosaveWrites(), 1);
}

TEST_F(TwoPlayerGameTest, BoardFollowsTheSideToMoveAndFreezesAfterTheGame) {
  EXPECT_FALSE(model.isBoardInverted());
  play({"f2f3"});
  EXPECT_TRUE(model.isBoardInverted());
  play({"e7e5", "g2g4", "d8h4"});
  // Mate leaves Black, the winner, as the side to move when the orientation is frozen.
  EXPECT_EQ(session().reviewBoardInverted(), true);
  EXPECT_TRUE(model.isBoardInverted());
}

}  // namespace
}  // namespace zorvathan
