/*
 * Tests that variation lines survive saving and restoring a game through AppModel and
 * GameStateStorage. makeModel builds a model whose ScriptedEngine replies almost at once.
 * gameWithVariations plays a promotion game against it, with two taken-back moves, so that the
 * controller holds two lines. The tests compare restored models with the original by snapshot
 * text, FEN, clocks and lines. The parameterized suite damages the stored variations value in turn
 * and checks that the game still restores without them, adding an AppErrorCode::savedVariations
 * record only in the logged cases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "core/persistence/game_state_storage.h"
#include "core/platform/preferences_store.h"
#include "support/game_test_support.h"
#include "support/test_support.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::ScriptedEngine;
using testing::promotionArmy;
using testing::waitUntil;

bool sameLines(const GameController& a, const GameController& b) {
  // Equal when neither has variations, or when both do and each line matches move by move,
  // promotion piece included.
  if (!a.variations() || !b.variations()) return a.variations() == b.variations();
  return std::ranges::equal(a.variations()->lines(), b.variations()->lines(),
                            [](const std::vector<Move>& x, const std::vector<Move>& y) {
                              return std::ranges::equal(x, y, sameMoveAndPromotion);
                            });
}

class VariationsPersistenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::testApp();
    PreferencesStore::instance().reload();
  }

  std::unique_ptr<AppModel> makeModel() {
    // The model takes ownership of the engine, so a raw pointer is kept to set its answer
    // afterwards.
    auto scripted = std::make_unique<ScriptedEngine>(std::make_shared<ScriptedEngine::Log>());
    ScriptedEngine* engine = scripted.get();
    auto model = std::make_unique<AppModel>(
        AppModelServices{.engine = std::move(scripted), .timings = {.personReplyDelay = 1ms}});
    AppModel* owner = model.get();
    // Tile 39 is h4: the engine moves a piece to h5 when h4 is occupied and back to h4 otherwise,
    // so its replies alternate between the two tiles.
    engine->answer = [owner](const std::string&) -> std::optional<std::string> {
      const ChessPiecePtr& onH4 = owner->gameController()->board.tiles[39];
      return std::string(onH4 ? "h4h5" : "h5h4");
    };
    return model;
  }

  static void promoteAndWait(AppModel& model, std::string_view move, ChessPieceType type) {
    // A promotion adds two plies, the player's move and the engine's answer, so waiting for that
    // count covers both.
    const std::size_t plies = model.gameController()->board.moveStack.size() + 2;
    ASSERT_TRUE(testing::playTaps(model, move)) << move;
    model.promote(type);
    ASSERT_TRUE(waitUntil([&] { return model.gameController()->board.moveStack.size() == plies; }));
  }

  // Against the engine, with clocks: a8=chancellor and b8=Zorvathan, both taken back, then
  // c8=archbishop: line 0 is the taken-back line, line 1 the one being played.
  std::unique_ptr<AppModel> gameWithVariations() {
    auto model = makeModel();
    model->setPlayerCount(1);
    model->setPlayerSide(Player::player1);
    model->setTimeLimitMinutes(5);
    model->newCustomGame(promotionArmy());
    promoteAndWait(*model, "a7a8", ChessPieceType::chancellor);
    promoteAndWait(*model, "b7b8", ChessPieceType::amazon);
    // Both undos happen while the match is paused, and the match is resumed before the new
    // promotion.
    model->pauseMatch();
    model->undoMove();
    model->undoMove();
    model->resumeMatch();
    promoteAndWait(*model, "c7c8", ChessPieceType::archbishop);
    model->pauseMatch();
    // Distinct clock values let the restore check that each clock comes back exactly.
    model->timers().setPlayer1Remaining(123456ms);
    model->timers().setPlayer2Remaining(234567ms);
    return model;
  }

  static std::string fenOf(AppModel& model) {
    // The side to move comes from the game session, not from the board.
    return model.gameController()->board.toFen(model.gameSession().turn());
  }
};

TEST_F(VariationsPersistenceTest, AGameWithVariationsComesBackEqual) {
  std::unique_ptr<AppModel> original = gameWithVariations();
  ASSERT_EQ(original->gameController()->variationCount(), 2);
  ASSERT_EQ(original->gameController()->lineIndex(), 1);
  awaitTask(original->saveGameState(true));
  ASSERT_FALSE(original->saveFailed());
  const std::optional<StateMap> stored = awaitTask(GameStateStorage::loadGameState());
  ASSERT_TRUE(stored.has_value());
  ASSERT_TRUE(stored->contains("variations"));
  EXPECT_EQ((*stored)["variations"]["line"], 1);

  std::unique_ptr<AppModel> restored = makeModel();
  awaitTask(restored->restoreGameState());
  ASSERT_NE(restored->gameController(), nullptr);
  GameController& controller = *restored->gameController();
  // The snapshot rebuilt from the restored model must match the original's text exactly.
  EXPECT_EQ(GameStateStorage::buildStateSnapshot(*restored).dump(),
            GameStateStorage::buildStateSnapshot(*original).dump());
  EXPECT_EQ(fenOf(*restored), fenOf(*original));
  EXPECT_EQ(controller.variationCount(), 2);
  EXPECT_EQ(controller.lineIndex(), 1);
  EXPECT_TRUE(sameLines(controller, *original->gameController()));
  EXPECT_EQ(restored->timers().player1Remaining(), 123456ms);
  EXPECT_EQ(restored->timers().player2Remaining(), 234567ms);
  ASSERT_TRUE(restored->customSetup());
  EXPECT_EQ(*restored->customSetup(), promotionArmy());

  // The taken-back line is there to switch to, with its Zorvathan on b8.
  ASSERT_TRUE(controller.lineSwitchAvailable());
  controller.showVariation(0);
  ASSERT_TRUE(controller.board.tiles[1]);
  EXPECT_EQ(controller.board.tiles[1]->type, ChessPieceType::amazon);
  ASSERT_TRUE(controller.board.tiles[0]);
  EXPECT_EQ(controller.board.tiles[0]->type, ChessPieceType::chancellor);
}

TEST_F(VariationsPersistenceTest, AFinishedGameIsStoredAsPlayedWithItsLines) {
  std::unique_ptr<AppModel> original = makeModel();
  original->setPlayerCount(2);
  original->newGame();
  for (std::string_view move : {"e2e4", "e7e5", "g1f3"}) {
    ASSERT_TRUE(testing::playTaps(*original, move));
  }
  // Ending by agreement, then taking back Nf3 and playing d2d4, leaves the game on a side line.
  original->endMatchByAgreement();
  original->undoMove();
  ASSERT_TRUE(testing::playTaps(*original, "d2d4"));
  ASSERT_TRUE(original->gameController()->onVariation());

  const StateMap state = GameStateStorage::buildStateSnapshot(*original);
  EXPECT_EQ(original->gameController()->lineIndex(), 0);
  EXPECT_EQ(state["variations"].dump(),
            R"({"line":0,"lines":[["52-36","12-28","62-45"],["52-36","12-28","51-35"]]})");

  std::unique_ptr<AppModel> restored = makeModel();
  // The restored game stays locked as finished and yields the same snapshot.
  restored->restoreGameStateFromMap(state);
  EXPECT_TRUE(restored->finishedGameLocked());
  EXPECT_EQ(restored->gameController()->variationCount(), 2);
  EXPECT_TRUE(sameLines(*restored->gameController(), *original->gameController()));
  EXPECT_EQ(GameStateStorage::buildStateSnapshot(*restored).dump(), state.dump());
}

struct DamagedVariationsCase {
  const char* name;
  std::function<void(StateMap&)> damage;
  // Whether restoring is expected to add one savedVariations error record.
  bool logged;
};

class DamagedVariationsTest : public VariationsPersistenceTest,
                              public ::testing::WithParamInterface<DamagedVariationsCase> {};

TEST_P(DamagedVariationsTest, TheGameComesBackWithoutVariations) {
  std::unique_ptr<AppModel> original = gameWithVariations();
  StateMap state = GameStateStorage::buildStateSnapshot(*original);
  ASSERT_TRUE(state.contains("variations"));
  // Only the variations value is damaged; the rest of the snapshot stays intact.
  GetParam().damage(state["variations"]);
  const int before = testing::recordsOf(AppErrorCode::savedVariations);

  std::unique_ptr<AppModel> restored = makeModel();
  // Restoring must still succeed, with the same position, one line and no variations object.
  ASSERT_NO_THROW(restored->restoreGameStateFromMap(state));
  EXPECT_EQ(fenOf(*restored), fenOf(*original));
  EXPECT_EQ(restored->gameController()->variationCount(), 1);
  EXPECT_EQ(restored->gameController()->lineIndex(), 0);
  EXPECT_EQ(restored->gameController()->variations(), nullptr);
  EXPECT_EQ(testing::recordsOf(AppErrorCode::savedVariations),
            before + (GetParam().logged ? 1 : 0));
}

// The name field becomes each case's test name. 39-64 points off the board, 39-23 is an illegal
// move and 40-32 starts from an empty tile. Setting line to 0 makes the shown line the taken-back
// one instead of the game. A non-map value, the empty starting tile and the mismatched shown line
// drop the variations without a record.
INSTANTIATE_TEST_SUITE_P(
    Snapshots, DamagedVariationsTest,
    ::testing::Values(
        DamagedVariationsCase{"NotAMap", [](StateMap& v) { v = "two lines"; }, false},
        DamagedVariationsCase{"LineIndexAsText", [](StateMap& v) { v["line"] = "1"; }, true},
        DamagedVariationsCase{"LineIndexOutOfRange", [](StateMap& v) { v["line"] = 7; }, true},
        DamagedVariationsCase{"LinesMissing", [](StateMap& v) { v.erase("lines"); }, true},
        DamagedVariationsCase{"ALineThatIsNoList", [](StateMap& v) { v["lines"][0] = 5; }, true},
        DamagedVariationsCase{"AnUnreadableMoveText",
                              [](StateMap& v) { v["lines"][0][1] = "h4-h5"; }, true},
        DamagedVariationsCase{"ATileOffTheBoard", [](StateMap& v) { v["lines"][0][1] = "39-64"; },
                              true},
        DamagedVariationsCase{"AnIllegalMove", [](StateMap& v) { v["lines"][0][1] = "39-23"; },
                              true},
        DamagedVariationsCase{"AMoveFromAnEmptyTile",
                              [](StateMap& v) { v["lines"][0][1] = "40-32"; }, false},
        DamagedVariationsCase{"TheShownLineIsNotTheGame", [](StateMap& v) { v["line"] = 0; },
                              false}),
    [](const ::testing::TestParamInfo<DamagedVariationsCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zorvathan
