#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/game/game_controller.h"
#include "core/persistence/state_map_codecs.h"
#include "support/game_test_support.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;
using testing::moveOf;
using testing::ScriptedEngine;
using testing::waitUntil;

std::vector<Move> movesOf(std::initializer_list<std::string_view> texts) {
  std::vector<Move> moves;
  for (std::string_view text : texts) moves.push_back(moveOf(text));
  return moves;
}

class VariationsFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ensureApplication();
    auto scripted = std::make_unique<ScriptedEngine>(log);
    engine = scripted.get();
    model = std::make_unique<AppModel>(
        AppModelServices{.engine = std::move(scripted), .timings = {.personReplyDelay = 1ms}});
  }

  GameController& controller() { return *model->gameController(); }
  ChessBoard& board() { return controller().board; }
  GameSessionController& session() { return model->gameSession(); }
  void play(std::initializer_list<std::string_view> moves) {
    for (std::string_view move : moves) ASSERT_TRUE(testing::playTaps(*model, move)) << move;
  }
  std::vector<Move> boardMoves() {
    std::vector<Move> moves;
    for (const MoveStackObject& entry : board().moveStack) moves.push_back(entry.move);
    return moves;
  }
  const std::vector<Move>& line(int index) {
    return controller().variations()->lines().at(static_cast<std::size_t>(index));
  }
  // Two people play e4 e5 Nf3 Nc6 and agree a draw: a finished game under analysis.
  void finishedGame() {
    model->setPlayerCount(2);
    model->newGame();
    play({"e2e4", "e7e5", "g1f3", "b8c6"});
    model->endMatchByAgreement();
    ASSERT_TRUE(controller().variationsAvailable());
  }
  void watchVariations() {
    QObject::connect(&controller(), &GameController::variationsChanged,
                     [this] { ++variationNotices; });
  }

  std::shared_ptr<ScriptedEngine::Log> log = std::make_shared<ScriptedEngine::Log>();
  ScriptedEngine* engine = nullptr;
  std::unique_ptr<AppModel> model;
  int variationNotices = 0;
};

TEST_F(VariationsFlowTest, AFinishedGameOpensExtendsBranchesAndReusesLines) {
  finishedGame();
  watchVariations();
  EXPECT_TRUE(controller().inAnalysis());
  EXPECT_EQ(controller().variationCount(), 1);

  // The game's own next move only steps forward.
  model->undoMove();
  model->undoMove();
  play({"g1f3"});
  EXPECT_EQ(controller().variations(), nullptr);
  EXPECT_EQ(board().moveStack.size(), 3u);
  EXPECT_EQ(board().redoStack.size(), 1u);

  // Another move opens line 1; the game keeps its result while it is analysed.
  model->undoMove();
  play({"d2d4"});
  ASSERT_EQ(controller().variationCount(), 2);
  EXPECT_EQ(controller().lineIndex(), 1);
  EXPECT_TRUE(controller().onVariation());
  EXPECT_EQ(line(0), movesOf({"e2e4", "e7e5", "g1f3", "b8c6"}));
  EXPECT_EQ(line(1), movesOf({"e2e4", "e7e5", "d2d4"}));
  EXPECT_TRUE(board().redoStack.empty());
  EXPECT_FALSE(session().gameOver());
  EXPECT_TRUE(model->isGameFinished());
  EXPECT_EQ(session().endReason(), GameEndReason::drawAgreement);
  EXPECT_TRUE(session().stalemate());
  EXPECT_EQ(session().turn(), Player::player2);
  EXPECT_EQ(session().moveMetaList().size(), 3u);
  EXPECT_EQ(variationNotices, 1);

  // A move at the end of a variation extends it.
  play({"e5d4"});
  EXPECT_EQ(controller().variationCount(), 2);
  EXPECT_EQ(line(1), movesOf({"e2e4", "e7e5", "d2d4", "e5d4"}));
  EXPECT_EQ(session().turn(), Player::player1);

  // A move inside a variation branches off a new line.
  model->undoMove();
  play({"d7d6"});
  ASSERT_EQ(controller().variationCount(), 3);
  EXPECT_EQ(controller().lineIndex(), 2);
  EXPECT_EQ(line(2), movesOf({"e2e4", "e7e5", "d2d4", "d7d6"}));
  EXPECT_EQ(line(1).size(), 4u);

  // A move that line 0 already has after the same moves returns to it, with its continuation
  // ready to redo.
  model->undoMove();
  model->undoMove();
  play({"g1f3"});
  EXPECT_EQ(controller().variationCount(), 3);
  EXPECT_EQ(controller().lineIndex(), 0);
  ASSERT_EQ(board().redoStack.size(), 1u);
  EXPECT_EQ(board().redoStack.back().move, moveOf("b8c6"));
  EXPECT_FALSE(controller().onVariation());
}

TEST_F(VariationsFlowTest, AMoveAtTheEndOfTheGameOpensALineAndNeverEndsTheGame) {
  model->setPlayerCount(2);
  model->newGame();
  play({"f2f3", "e7e5"});
  model->endMatchByAgreement();
  play({"g2g4", "d8h4"});
  ASSERT_EQ(controller().variationCount(), 2);
  EXPECT_EQ(line(0), movesOf({"f2f3", "e7e5"}));
  EXPECT_EQ(line(1), movesOf({"f2f3", "e7e5", "g2g4", "d8h4"}));
  // The mate stands in the record only: the game is still the agreed draw.
  const MoveMeta& mate = session().moveMetaList().back();
  EXPECT_TRUE(mate.noLegalReply);
  EXPECT_FALSE(mate.check);
  EXPECT_FALSE(session().gameOver());
  EXPECT_EQ(session().endReason(), GameEndReason::drawAgreement);
  EXPECT_FALSE(session().resultWinner().has_value());
}

TEST_F(VariationsFlowTest, ShowingALineOfAFinishedGame) {
  finishedGame();
  model->undoMove();
  model->undoMove();
  play({"d2d4", "e5d4"});
  model->undoMove();
  model->undoMove();
  play({"g1f3"});  // back on line 0 after Nf3, Nc6 to redo
  ASSERT_EQ(controller().lineIndex(), 0);
  watchVariations();

  // A variation opens just after its first own move, with the rest of it to redo.
  controller().showVariation(1);
  EXPECT_EQ(controller().lineIndex(), 1);
  EXPECT_EQ(boardMoves(), movesOf({"e2e4", "e7e5", "d2d4"}));
  ASSERT_EQ(board().redoStack.size(), 1u);
  EXPECT_EQ(board().redoStack.back().move, moveOf("e5d4"));
  EXPECT_EQ(session().moveMetaList().size(), 3u);
  EXPECT_EQ(controller().lastMove(), moveOf("d2d4"));
  EXPECT_EQ(session().turn(), Player::player2);
  EXPECT_FALSE(session().gameOver());
  EXPECT_EQ(variationNotices, 1);

  // The game line opens at the branch point.
  controller().showVariation(0);
  EXPECT_EQ(boardMoves(), movesOf({"e2e4", "e7e5"}));
  ASSERT_EQ(board().redoStack.size(), 2u);
  EXPECT_EQ(board().redoStack.back().move, moveOf("g1f3"));
  EXPECT_EQ(session().turn(), Player::player1);
  EXPECT_FALSE(session().gameOver());

  // Indices that name no other line change nothing.
  for (int index : {0, -1, 2, 99}) controller().showVariation(index);
  EXPECT_EQ(controller().lineIndex(), 0);
  EXPECT_EQ(boardMoves().size(), 2u);
  EXPECT_EQ(variationNotices, 2);

  // From the final position a move opens a line; showing the game again is game over again.
  model->redoMove();
  model->redoMove();
  play({"f1c4"});
  ASSERT_EQ(controller().variationCount(), 3);
  EXPECT_EQ(line(2), movesOf({"e2e4", "e7e5", "g1f3", "b8c6", "f1c4"}));
  controller().showOriginalGame();
  EXPECT_EQ(controller().lineIndex(), 0);
  EXPECT_EQ(boardMoves(), movesOf({"e2e4", "e7e5", "g1f3", "b8c6"}));
  EXPECT_TRUE(board().redoStack.empty());
  EXPECT_TRUE(session().gameOver());
  EXPECT_EQ(session().turn(), Player::player1);
  EXPECT_EQ(session().endReason(), GameEndReason::drawAgreement);
}

TEST_F(VariationsFlowTest, APromotionInAFinishedGameJoinsTheTreeWithTheChosenPiece) {
  model->setPlayerCount(2);
  model->newCustomGame(testing::setupFromFen("4k3/P7/8/8/8/8/8/4K3 w - - 0 1 -"));
  play({"e1d1"});
  model->endMatchByAgreement();
  model->undoMove();
  play({"a7a8"});
  // Nothing is recorded until the piece is chosen.
  EXPECT_EQ(controller().variationCount(), 1);
  EXPECT_EQ(session().turn(), Player::player1);
  model->promote(ChessPieceType::knight);
  ASSERT_EQ(controller().variationCount(), 2);
  EXPECT_EQ(line(1).back().promotionType, ChessPieceType::knight);
  EXPECT_EQ(session().turn(), Player::player2);

  // The same promotion to another piece is another line.
  model->undoMove();
  play({"a7a8"});
  model->promote(ChessPieceType::rook);
  EXPECT_EQ(controller().variationCount(), 3);
  EXPECT_EQ(controller().lineIndex(), 2);
}

// Against the engine: Black answers with the first of these pawn moves still possible.
class EngineVariationsTest : public VariationsFlowTest {
 protected:
  void SetUp() override {
    VariationsFlowTest::SetUp();
    engine->answer = [this](const std::string&) -> std::optional<std::string> {
      for (std::string_view move : {"a7a6", "b7b6", "c7c6", "d7d6", "f7f6", "g7g6"}) {
        const int from = testing::tileOf(move.substr(0, 2));
        const int to = testing::tileOf(move.substr(2, 2));
        if (board().tiles[from] && !board().tiles[to]) return std::string(move);
      }
      return std::nullopt;
    };
    model->setPlayerCount(1);
    model->setPlayerSide(Player::player1);
    model->newCustomGame(testing::setupFromFen("4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1 -"));
  }
  void playAndWaitForReply(std::string_view move) {
    const std::size_t plies = board().moveStack.size() + 2;
    ASSERT_TRUE(testing::playTaps(*model, move)) << move;
    ASSERT_TRUE(waitUntil([&] { return board().moveStack.size() == plies; }));
  }
  void takeBack(int plies) {
    model->pauseMatch();
    for (int i = 0; i < plies; ++i) model->undoMove();
    model->resumeMatch();
  }
};

TEST_F(EngineVariationsTest, AnUndoneLineBecomesLineZeroAndTheNewMoveStartsLineOne) {
  playAndWaitForReply("a2a3");
  playAndWaitForReply("b2b3");
  EXPECT_EQ(controller().variations(), nullptr);
  takeBack(2);
  watchVariations();
  playAndWaitForReply("h2h3");
  ASSERT_EQ(controller().variationCount(), 2);
  EXPECT_EQ(line(0), movesOf({"a2a3", "a7a6", "b2b3", "b7b6"}));
  // The engine's reply extends the line being played.
  EXPECT_EQ(line(1), movesOf({"a2a3", "a7a6", "h2h3", "b7b6"}));
  EXPECT_EQ(controller().lineIndex(), 1);
  EXPECT_FALSE(controller().onVariation());
  EXPECT_GE(variationNotices, 2);

  // Lines are switched only while the game is paused; play goes on from the line's end.
  EXPECT_FALSE(controller().lineSwitchAvailable());
  controller().showVariation(0);
  EXPECT_EQ(controller().lineIndex(), 1);
  model->pauseMatch();
  ASSERT_TRUE(controller().lineSwitchAvailable());
  model->flushPendingSave();
  controller().showVariation(0);
  EXPECT_EQ(controller().lineIndex(), 0);
  EXPECT_EQ(boardMoves(), line(0));
  EXPECT_TRUE(board().redoStack.empty());
  EXPECT_EQ(session().moveMetaList().size(), 4u);
  EXPECT_EQ(session().turn(), Player::player1);
  EXPECT_TRUE(model->autosavePending());
  controller().showVariation(1);

  // At the end the line being played becomes the game.
  model->endMatchByResignation(Player::player2);
  EXPECT_EQ(controller().lineIndex(), 0);
  EXPECT_EQ(line(0), movesOf({"a2a3", "a7a6", "h2h3", "b7b6"}));
  EXPECT_EQ(line(1), movesOf({"a2a3", "a7a6", "b2b3", "b7b6"}));
}

TEST_F(EngineVariationsTest, RepeatingTheUndoneMoveStaysOnItsLine) {
  playAndWaitForReply("a2a3");
  playAndWaitForReply("b2b3");
  takeBack(2);
  ASSERT_TRUE(testing::playTaps(*model, "b2b3"));
  EXPECT_EQ(controller().variationCount(), 1);
  EXPECT_EQ(controller().lineIndex(), 0);
  ASSERT_EQ(board().redoStack.size(), 1u);
  EXPECT_EQ(board().redoStack.back().move, moveOf("b7b6"));
  ASSERT_TRUE(waitUntil([&] { return board().moveStack.size() == 4; }));
  EXPECT_EQ(controller().variationCount(), 1);
  EXPECT_EQ(line(0), movesOf({"a2a3", "a7a6", "b2b3", "b7b6"}));
}

TEST_F(VariationsFlowTest, TwoPlayerGamesAndMatchesOverTheNetworkKeepNoTree) {
  model->setPlayerCount(2);
  model->newGame();
  play({"e2e4", "e7e5"});
  controller().undoMove();
  play({"d7d5"});
  EXPECT_EQ(controller().variations(), nullptr);
  EXPECT_FALSE(controller().lineSwitchAvailable());

  model->endMatchByAgreement();
  EXPECT_TRUE(controller().variationsAvailable());
  // The game was an online match that has ended: only its report side stays.
  model->configureNetworkMatch(
      NetworkMatchSetup::online(std::nullopt, Player::player1, std::nullopt, std::nullopt, nullptr),
      false);
  model->clearNetworkMatch(false);
  EXPECT_FALSE(controller().evaluationAvailable());
  EXPECT_FALSE(controller().inAnalysis());
  EXPECT_FALSE(controller().variationsAvailable());
}

TEST_F(EngineVariationsTest, ARestartInPlaceForgetsTheLinesOfTheGameBefore) {
  playAndWaitForReply("a2a3");
  takeBack(2);
  playAndWaitForReply("h2h3");
  ASSERT_EQ(controller().variationCount(), 2);
  GameController* before = &controller();
  model->pauseMatch();
  // The restart is handed the running game's own setup, as the game screen's restart does.
  model->restartCustomGameInPlace(*model->customSetup(), false);
  ASSERT_EQ(&controller(), before);
  EXPECT_EQ(controller().variationCount(), 1);
  EXPECT_EQ(controller().lineIndex(), 0);
  EXPECT_FALSE(controller().variationSnapshot().has_value());
}

TEST_F(VariationsFlowTest, TheSnapshotListsEveryLineAsMoveTexts) {
  finishedGame();
  EXPECT_FALSE(controller().variationSnapshot().has_value());
  model->undoMove();
  model->undoMove();
  play({"d2d4"});
  const std::optional<nlohmann::ordered_json> snapshot = controller().variationSnapshot();
  ASSERT_TRUE(snapshot.has_value());
  EXPECT_EQ(snapshot->dump(),
            R"({"line":1,"lines":[["52-36","12-28","62-45","1-18"],["52-36","12-28","51-35"]]})");
}

}  // namespace
}  // namespace zorvathan
