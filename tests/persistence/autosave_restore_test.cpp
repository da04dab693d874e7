/*
 * Checks that a game saved through the autosave or library storage comes back equal, and that a
 * damaged map, storage failure or timing rule never corrupts the running game. Each test builds an
 * AppModel, plays moves through `play`, saves with `saveGameState`, `saveLibrarySavedGame` or
 * `buildStateSnapshot`, and then restores into a fresh model or the same one. `expectSameGame`
 * judges a restore by the serialized snapshot, the FEN, the move records and the redo stack
 * together. Storage failures are forced from outside: folders are made where files belong, garbage
 * is written over the database, and SQLite triggers are added through `runSql`.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <functional>
#include <string>

#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "core/persistence/autosave_fallback_file.h"
#include "core/persistence/game_state_storage.h"
#include "core/persistence/saved_games_database.h"
#include "core/platform/preferences_store.h"
#include "rules/move_list_import.h"
#include "rules/move_notation.h"
#include "rules/pending_promotion.h"
#include "support/game_test_support.h"
#include "support/test_support.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::promotionArmy;

// Runs one SQL statement on the saved-games file through its own connection, so tests can add
// triggers the storage code does not know about.
void runSql(const QString& sql) {
  {
    // The separate connection name keeps this handle apart from the storage layer's default
    // connection on the same file.
    QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
    raw.setDatabaseName(SavedGamesDatabase::defaultFilePath());
    ASSERT_TRUE(raw.open());
    QSqlQuery query(raw);
    ASSERT_TRUE(query.exec(sql)) << query.lastError().text().toStdString();
  }
  // Removal happens outside the inner block because Qt wants every QSqlDatabase and QSqlQuery copy
  // of the connection destroyed before `removeDatabase`.
  QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

// Plays moves in order as board taps, naming the move that fails; a failed ASSERT ends only this
// helper, so later moves in the list are not tried.
void play(AppModel& model, std::initializer_list<std::string_view> moves) {
  for (std::string_view move : moves) ASSERT_TRUE(testing::playTaps(model, move)) << move;
}

class AutosaveRestoreTest : public ::testing::Test {
 protected:
  // Runs before every test so each one starts from the shared test app and freshly reloaded
  // preferences, not from settings a previous test changed.
  void SetUp() override {
    testing::testApp();
    PreferencesStore::instance().reload();
  }

  // Blocks until the stored autosave is loaded; an empty optional means nothing is stored.
  static std::optional<StateMap> storedAutosave() {
    return awaitTask(GameStateStorage::loadGameState());
  }
  // The FEN carries the side to move from the session, so a restore that lost the turn fails even
  // if the pieces match.
  static std::string fenOf(AppModel& model) {
    return model.gameController()->board.toFen(model.gameSession().turn());
  }
  // Everything the restore must carry over, as the live state map plus the board itself.
  static void expectSameGame(AppModel& restored, AppModel& original) {
    ASSERT_NE(restored.gameController(), nullptr);
    // Comparing the full dumps makes any field of the map that differs fail, not only the ones
    // checked below.
    EXPECT_EQ(GameStateStorage::buildStateSnapshot(restored).dump(),
              GameStateStorage::buildStateSnapshot(original).dump());
    EXPECT_EQ(fenOf(restored), fenOf(original));
    EXPECT_EQ(restored.gameSession().moveMetaList().size(),
              original.gameSession().moveMetaList().size());
    // Taken-back moves live only on the redo stack, so its size shows they survived the round
    // trip.
    EXPECT_EQ(restored.gameController()->board.redoStack.size(),
              original.gameController()->board.redoStack.size());
    // The engine-vs-engine pause is not part of the map: a restored game runs on.
    EXPECT_EQ(restored.gamePaused(), original.gamePaused());
    EXPECT_FALSE(restored.engineState().paused);
    EXPECT_TRUE(restored.restoredSession());
  }
};

// One saved-game scenario; `name` becomes the test name suffix, so it must stay a valid
// identifier.
struct RoundTripCase {
  const char* name;
  std::function<void(AppModel&)> play;
};

class AutosaveRoundTripTest : public AutosaveRestoreTest,
                              public ::testing::WithParamInterface<RoundTripCase> {};

// Saving with `true` writes at once, so the fresh model's restore reads what the first model just
// stored.
TEST_P(AutosaveRoundTripTest, RestoredGameEqualsTheSavedOne) {
  AppModel original;
  GetParam().play(original);
  awaitTask(original.saveGameState(true));
  EXPECT_FALSE(original.saveFailed());

  AppModel restored;
  awaitTask(restored.restoreGameState());
  expectSameGame(restored, original);
}

INSTANTIATE_TEST_SUITE_P(
    Games, AutosaveRoundTripTest,
    ::testing::Values(RoundTripCase{"TwoPlayersWithTakenBackMoves",
                                    [](AppModel& model) {
                                      // Five moves then three take-backs leave two on the board
                                      // and three on the redo stack, the part most easily lost by
                                      // a save.
                                      model.setPlayerCount(2);
                                      model.newGame();
                                      play(model, {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4"});
                                      model.gameController()->undoMove();
                                      model.gameController()->undoMove();
                                      model.gameController()->undoMove();
                                    }},
                      RoundTripCase{"OnePlayerPausedWithClocks",
                                    [](AppModel& model) {
                                      // A random side, an engine level and a time limit all have
                                      // to come back as set.
                                      model.setPlayerCount(1);
                                      model.setPlayerSide(Player::random);
                                      model.setAIDifficulty(4);
                                      model.setTimeLimitMinutes(5);
                                      model.newGame();
                                      model.pauseMatch();
                                      // Distinct, uneven remaining times make a swapped or rounded
                                      // clock show up in the snapshot comparison.
                                      model.timers().setPlayer1Remaining(123456ms);
                                      model.timers().setPlayer2Remaining(234567ms);
                                    }},
                      RoundTripCase{"EngineAgainstEnginePaused",
                                    [](AppModel& model) {
                                      // Three players means engine against engine here, matching
                                      // the case name; the pause checks that a restored game is
                                      // not left paused.
                                      model.setPlayerCount(3);
                                      model.setEngineWhiteDifficulty(2);
                                      model.setEngineBlackDifficulty(5);
                                      model.newGame();
                                      model.pauseMatch();
                                    }},
                      RoundTripCase{"CustomArmyPromotingToEachCompoundPiece",
                                    [](AppModel& model) {
                                      // Each white pawn promotes to a different compound piece,
                                      // and the turn alternates through the loop.
                                      model.setPlayerCount(2);
                                      model.newCustomGame(promotionArmy());
                                      const std::pair<const char*, ChessPieceType> promotions[] = {
                                          {"a7a8", ChessPieceType::archbishop},
                                          {"b7b8", ChessPieceType::chancellor},
                                          {"c7c8", ChessPieceType::amazon},
                                      };
                                      // After each promotion Black answers by moving a piece
                                      // between h4 and h5, flipping direction each time, so White
                                      // is to move for the next promotion.
                                      bool up = true;
                                      for (const auto& [move, type] : promotions) {
                                        play(model, {move});
                                        model.promote(type);
                                        play(model, {up ? "h4h5" : "h5h4"});
                                        up = !up;
                                      }
                                    }}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

// Checks that a promoted piece keeps its chosen type and does not fall back to the pawn or a
// default piece after restore.
TEST_F(AutosaveRestoreTest, PromotedPiecesComeBackAsTheirCompoundTypes) {
  AppModel original;
  original.setPlayerCount(2);
  original.newCustomGame(promotionArmy());
  play(original, {"a7a8"});
  original.promote(ChessPieceType::chancellor);
  awaitTask(original.saveGameState(true));

  AppModel restored;
  awaitTask(restored.restoreGameState());
  // a7a8 ends on tile 0 in this board's numbering, so the promoted piece is read from there.
  const ChessPiecePtr promoted = restored.gameController()->board.tiles[0];
  ASSERT_TRUE(promoted);
  EXPECT_EQ(promoted->type, ChessPieceType::chancellor);
  EXPECT_EQ(restored.gameSession().turn(), Player::player2);
  ASSERT_TRUE(restored.customSetup());
  // The custom army itself must be stored, or the restored game would start from the standard
  // setup.
  EXPECT_EQ(*restored.customSetup(), promotionArmy());
}

// Saved while the pawn waited for its piece: the restored game waits too, with the same side to
// move and the choice asked for again, and completes with the piece chosen then.
TEST_F(AutosaveRestoreTest, APromotionWaitingForItsPieceIsAskedForAgain) {
  // No `promote` call here, so the save happens while the promotion is still pending.
  AppModel original;
  original.setPlayerCount(2);
  original.newCustomGame(promotionArmy());
  play(original, {"a7a8"});
  ASSERT_TRUE(promotionPending(original.gameController()->board));
  awaitTask(original.saveGameState(true));

  AppModel restored;
  awaitTask(restored.restoreGameState());
  GameController* controller = restored.gameController();
  ASSERT_TRUE(controller);
  EXPECT_TRUE(promotionPending(controller->board));
  // The side to move stays White because the promoting move is not finished until a piece is
  // chosen.
  EXPECT_EQ(restored.gameSession().turn(), Player::player1);
  EXPECT_FALSE(restored.gameSession().gameOver());
  // The restored session raises the choice again; taking the request here consumes it as the UI
  // would.
  EXPECT_TRUE(restored.gameSession().takePromotionRequest());
  restored.promote(ChessPieceType::archbishop);
  ASSERT_TRUE(controller->board.tiles[0]);
  EXPECT_EQ(controller->board.tiles[0]->type, ChessPieceType::archbishop);
  // Choosing the piece completes the move and hands the turn to Black.
  EXPECT_EQ(restored.gameSession().turn(), Player::player2);
}

// A finished game reviewed after a restore shows a position from the same side whichever way
// it was reached: stepping to the mating move and back turns nothing.
TEST_F(AutosaveRestoreTest, AFinishedGameKeepsItsSideWhicheverWayTheReviewGoes) {
  AppModel original;
  original.setPlayerCount(2);
  original.newGame();
  // Fool's mate: four plies end the game with Black winning.
  play(original, {"f2f3", "e7e5", "g2g4", "d8h4"});
  ASSERT_TRUE(original.isGameFinished());
  // The snapshot is taken while reviewing ply 2, so the viewed position, not the final one, is
  // what gets restored.
  original.goToPosition(2);
  const StateMap map = GameStateStorage::buildStateSnapshot(original);

  AppModel restored;
  restored.restoreGameStateFromMap(map);
  ASSERT_TRUE(restored.isGameFinished());
  // Only the two viewed plies are on the board after restore; the other two wait on the redo
  // stack.
  ASSERT_EQ(restored.gameController()->board.moveStack.size(), 2u);
  // The side the board shows at a viewed position must not depend on the path taken to reach it,
  // here checked at ply 2 and at the start.
  const bool shown = restored.isBoardInverted();
  restored.goToPosition(4);
  restored.goToPosition(2);
  EXPECT_EQ(restored.isBoardInverted(), shown);
  restored.goToPosition(0);
  const bool atStart = restored.isBoardInverted();
  restored.goToPosition(4);
  restored.goToPosition(0);
  EXPECT_EQ(restored.isBoardInverted(), atStart);
}

// A game reopened from its saved state, or imported from its shared text, reads as it was
// played: the same records, check and mate signs and disambiguation included.
TEST_F(AutosaveRestoreTest, ReopenedAndImportedGamesReadAsPlayed) {
  AppModel original;
  original.setPlayerCount(2);
  original.newGame();
  // Eleven plies ending in mate, chosen to need a check sign, a mate sign and file disambiguation.
  play(original, {"e2e4", "e7e5", "f1c4", "f8c5", "d1h5", "c5f2", "e1f2", "b8c6", "g1f3", "g8e7",
                  "h5f7"});
  ASSERT_TRUE(original.isGameFinished());
  const std::vector<std::string> live = buildMoveListEntries(original.gameSession());
  // `Nge7` needs the file because both the c6 and g8 knights can reach e7; `1-0` is appended as a
  // result entry after the last move.
  ASSERT_EQ(live, (std::vector<std::string>{"1. e4", "e5", "2. Bc4", "Bc5", "3. Qh5", "Bxf2+",
                                            "4. Kxf2", "Nc6", "5. Nf3", "Nge7", "6. Qxf7#",
                                            "1-0"}));

  AppModel reopened;
  // The reopened game is rebuilt from the saved map and must print exactly the live records.
  reopened.restoreGameStateFromMap(GameStateStorage::buildStateSnapshot(original));
  EXPECT_EQ(buildMoveListEntries(reopened.gameSession()), live);

  // The shared text is parsed back into moves and a result, and then turned into a state map as an
  // imported game would be.
  const MoveListImportResult shared = importMoveList(original.buildAnalysisSnapshot());
  ASSERT_FALSE(shared.issue);
  ImportedGameInputs inputs;
  inputs.playerCount = 2;
  inputs.moves = shared.moves;
  inputs.finished = shared.hasResult;
  inputs.endReason = shared.endReason;
  inputs.winner = shared.winner;
  AppModel imported;
  imported.restoreGameStateFromMap(GameStateStorage::buildImportedGameState(inputs));
  EXPECT_EQ(buildMoveListEntries(imported.gameSession()), live);
}

// One way to spoil a valid state map; the name becomes the test name suffix.
struct DamagedMapCase {
  const char* name;
  std::function<void(StateMap&)> damage;
};

class DamagedMapTest : public AutosaveRestoreTest,
                       public ::testing::WithParamInterface<DamagedMapCase> {};

// A restore must be all-or-nothing: a rejected map throws and leaves the model exactly as it was,
// with no signal sent.
TEST_P(DamagedMapTest, LeavesTheRunningGameUntouchedAndSaysWhy) {
  AppModel model;
  model.setPlayerCount(2);
  model.newGame();
  play(model, {"e2e4", "e7e5"});
  StateMap map = GameStateStorage::buildStateSnapshot(model);
  GetParam().damage(map);

  // Taken after the damage is applied to the copy, so these record the live game, which the
  // damaged map must not reach.
  const std::string before = GameStateStorage::buildStateSnapshot(model).dump();
  const std::string fenBefore = fenOf(model);
  GameController* controller = model.gameController();
  int notified = 0;
  // Counts `changed` signals so the test can prove the failed restore emitted none.
  QObject::connect(&model, &AppModel::changed, [&] { ++notified; });

  try {
    // Any exception type other than StateMapFormatError escapes the try and fails the test on its
    // own.
    model.restoreGameStateFromMap(map);
    ADD_FAILURE() << "the damaged map was restored";
  } catch (const StateMapFormatError& error) {
    // A non-empty message is required so the user can be told why the restore was refused.
    EXPECT_STRNE(error.what(), "");
  }
  // The same controller pointer shows the game was not rebuilt, even briefly.
  EXPECT_EQ(model.gameController(), controller);
  EXPECT_EQ(GameStateStorage::buildStateSnapshot(model).dump(), before);
  EXPECT_EQ(fenOf(model), fenBefore);
  EXPECT_FALSE(model.restoredSession());
  EXPECT_EQ(notified, 0);
  // The game goes on.
  play(model, {"g1f3"});
}

INSTANTIATE_TEST_SUITE_P(
    Maps, DamagedMapTest,
    ::testing::Values(
        DamagedMapCase{"NotAnObject", [](StateMap& map) { map = StateMap::array(); }},
        DamagedMapCase{"ModeAsText", [](StateMap& map) { map["playerCount"] = "2"; }},
        DamagedMapCase{"UnknownMode", [](StateMap& map) { map["playerCount"] = 7; }},
        DamagedMapCase{"EngineLevelOutOfRange", [](StateMap& map) { map["aiDifficulty"] = 0; }},
        DamagedMapCase{"MissingStalemate", [](StateMap& map) { map.erase("stalemate"); }},
        DamagedMapCase{"SideOutOfRange", [](StateMap& map) { map["playerSide"] = 5; }},
        DamagedMapCase{"EndReasonOutOfRange", [](StateMap& map) { map["endReason"] = 99; }},
        DamagedMapCase{"TileOffTheBoard",
                       [](StateMap& map) { map["moves"] = StateMap::array({"52-64"}); }},
        DamagedMapCase{"MoveTextGarbled",
                       [](StateMap& map) { map["moves"] = StateMap::array({"e2e4"}); }},
        DamagedMapCase{"IllegalMove",
                       [](StateMap& map) {
                         // The first two moves are legal; the third is not legal from the position
                         // they leave.
                         map["moves"] = StateMap::array({"52-36", "12-20", "36-20"});
                       }},
        DamagedMapCase{"BlackMovesFirst",
                       [](StateMap& map) { map["moves"] = StateMap::array({"12-28"}); }},
        DamagedMapCase{"SetupNotJson", [](StateMap& map) { map["customSetup"] = "{pieces"; }},
        DamagedMapCase{"SetupWithTwoPiecesOnOneTile",
                       [](StateMap& map) {
                         // Valid JSON but two kings on tile 60, so the rejection has to come from
                         // checking the setup, not from parsing it.
                         map["customSetup"] =
                             R"({"pieces":[{"id":1,"type":"king","player":0,"tile":60},)"
                             R"({"id":2,"type":"king","player":1,"tile":60}]})";
                       }}),
    [](const ::testing::TestParamInfo<DamagedMapCase>& info) { return info.param.name; });

TEST_F(AutosaveRestoreTest, RestoreShowsTheViewedPositionWithTheRestOnTheRedoStack) {
  AppModel original;
  original.setPlayerCount(2);
  original.newGame();
  play(original, {"e2e4", "e7e5", "g1f3"});
  StateMap map = GameStateStorage::buildStateSnapshot(original);
  // Viewing ply 1 with the turn key removed makes the restore work out the side to move from the
  // viewed position.
  map["viewMoveIndex"] = 1;
  map.erase("turn");

  AppModel restored;
  restored.restoreGameStateFromMap(map);
  const ChessBoard& board = restored.gameController()->board;
  EXPECT_EQ(board.moveStack.size(), 1u);
  ASSERT_EQ(board.redoStack.size(), 2u);
  // The back of the redo stack is the next move to replay: e7e5, the first one taken back.
  EXPECT_EQ(board.redoStack.back().move, (Move{12, 28}));
  // After one ply Black is to move, worked out without the erased turn key.
  EXPECT_EQ(restored.gameSession().turn(), Player::player2);
  EXPECT_EQ(restored.gameSession().moveMetaList().size(), 1u);
}

TEST_F(AutosaveRestoreTest, AMateSavedBeforeItsEndWasRecordedEndsAndLocks) {
  AppModel original;
  original.setPlayerCount(2);
  original.newGame();
  play(original, {"f2f3", "e7e5", "g2g4"});
  StateMap map = GameStateStorage::buildStateSnapshot(original);
  // Adds the mating move to the stored list while `turn` still says White, as if the save came
  // before the end was recorded.
  map["moves"].push_back("3-39");
  map["viewMoveIndex"] = 4;
  map["turn"] = 0;

  AppModel restored;
  restored.restoreGameStateFromMap(map);
  // The restore finds the mate from the moves themselves, ends the game and locks it, with Black
  // as the winner.
  EXPECT_TRUE(restored.gameSession().gameOver());
  EXPECT_TRUE(restored.finishedGameLocked());
  EXPECT_TRUE(restored.restoredFinishedGame());
  EXPECT_EQ(restored.gameSession().endReason(), GameEndReason::checkmate);
  EXPECT_EQ(restored.gameSession().resultWinner(), Player::player2);
}

TEST_F(AutosaveRestoreTest, ABurstOfMovesIsWrittenOnceAfterTheLast) {
  // A short autosave delay keeps the test quick; the timings below are worked from these 250 ms.
  AppModel model(AppModelServices{.timings = {.autosaveDelay = 250ms}});
  model.setPlayerCount(2);
  model.newGame();
  play(model, {"e2e4"});
  // Lets the first move's delayed save get armed.
  QCoreApplication::processEvents();
  // Time passes outside the event loop: a loaded machine cannot let the first move's delay run
  // out before the second move is made.
  QThread::msleep(150);
  // Started before the move restarts the delay, so that it never measures less than the delay.
  QElapsedTimer sinceLast;
  sinceLast.start();
  // 150 ms after the first move, still inside its 250 ms delay; this move must restart the delay,
  // not add a second save.
  play(model, {"e7e5"});
  // Neither move has been written yet, so storage is still empty.
  EXPECT_EQ(model.autosaveWrites(), 0);
  EXPECT_FALSE(storedAutosave());
  // Waits for the single delayed write.
  ASSERT_TRUE(testing::waitUntil([&] { return model.autosaveWrites() == 1; }));
  // The delay counts from the last move, not the first (a coarse timer may end 5% early).
  EXPECT_GE(sinceLast.elapsed(), 237);
  // Gives the event loop more than one more delay to show that no second write follows.
  testing::runEventsFor(300ms);
  EXPECT_EQ(model.autosaveWrites(), 1);
  const std::optional<StateMap> saved = storedAutosave();
  ASSERT_TRUE(saved);
  // Both moves are in the single write: e2e4 as "52-36" and e7e5 as "12-28".
  EXPECT_EQ((*saved)["moves"], StateMap::array({"52-36", "12-28"}));
}

TEST_F(AutosaveRestoreTest, AnImmediateSaveWritesAtOnceAndCancelsThePendingOne) {
  AppModel model;
  model.setPlayerCount(2);
  model.newGame();
  play(model, {"e2e4"});
  // The move has armed a delayed autosave.
  EXPECT_TRUE(model.autosavePending());
  // The immediate save writes now and disarms the delayed one.
  awaitTask(model.saveGameState(true));
  EXPECT_FALSE(model.autosavePending());
  EXPECT_EQ(model.autosaveWrites(), 1);
  const std::optional<StateMap> saved = storedAutosave();
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["moves"], StateMap::array({"52-36"}));
  // Event-loop time in which a delayed save still armed would fire; the count staying at one shows
  // it was cancelled.
  testing::runEventsFor(350ms);
  EXPECT_EQ(model.autosaveWrites(), 1);
}

TEST_F(AutosaveRestoreTest, TheEndOfAGameDeletesTheAutosaveAndWritesNothing) {
  AppModel model;
  model.setPlayerCount(2);
  model.newGame();
  // Three plies of fool's mate, saved so an autosave exists before the game ends.
  play(model, {"f2f3", "e7e5", "g2g4"});
  awaitTask(model.saveGameState(true));
  ASSERT_TRUE(storedAutosave());
  // The mating move ends the game; a finished game's autosave is deleted, not rewritten.
  play(model, {"d8h4"});
  ASSERT_TRUE(model.gameSession().gameOver());
  EXPECT_FALSE(model.autosavePending());
  // Deletion is asynchronous, so the test polls until it has landed.
  ASSERT_TRUE(testing::waitUntil([&] { return !storedAutosave(); }));
  testing::runEventsFor(300ms);
  EXPECT_FALSE(storedAutosave());
  // The only write is the explicit one made before the mate.
  EXPECT_EQ(model.autosaveWrites(), 1);
}

TEST_F(AutosaveRestoreTest, AFailedWriteIsReportedAndTheNextGoodOneClearsIt) {
  // Folders where the database file and the file kept beside it belong make every write fail.
  const QString path = SavedGamesDatabase::defaultFilePath();
  // A folder at the database's file path and another at the fallback file's path make every write
  // fail.
  ASSERT_TRUE(QDir().mkpath(path));
  ASSERT_TRUE(QDir().mkpath(AutosaveFallbackFile::filePath()));
  AppModel model;
  std::vector<bool> reports;
  // Records each change of the failure flag, to show it is only reported when its value changes.
  QObject::connect(&model, &AppModel::saveFailedChanged,
                   [&](bool failed) { reports.push_back(failed); });
  model.setPlayerCount(2);
  model.newGame();
  play(model, {"e2e4"});
  awaitTask(model.saveGameState(true));
  EXPECT_TRUE(model.saveFailed());
  awaitTask(model.saveGameState(true));
  // Two failed saves in a row give a single `true` report.
  EXPECT_EQ(reports, std::vector<bool>{true});

  // Removing the blocking folders lets the next save succeed, which clears the flag and reports
  // `false` once.
  ASSERT_TRUE(QDir(path).removeRecursively());
  ASSERT_TRUE(QDir(AutosaveFallbackFile::filePath()).removeRecursively());
  awaitTask(model.saveGameState(true));
  EXPECT_FALSE(model.saveFailed());
  EXPECT_EQ(reports, (std::vector<bool>{true, false}));
  EXPECT_TRUE(storedAutosave());
}

// A damaged database (random bytes, or a folder in its place) is left untouched; the running
// game's autosave goes to a file beside it meanwhile, is restored and listed from there, and
// moves back into the database once the database takes writes again.
TEST_F(AutosaveRestoreTest, AnUnusableDatabaseDoesNotStopTheAutosave) {
  const QString path = SavedGamesDatabase::defaultFilePath();
  QByteArray damaged(20000, '\0');
  // A fixed byte pattern, not a database, so the later comparison can prove the file was left byte
  // for byte as written.
  for (int i = 0; i < damaged.size(); ++i) damaged[i] = char((i * 7919) % 251);
  testing::writeFile(path, damaged);
  AppModel original;
  original.setPlayerCount(2);
  original.newGame();
  play(original, {"e2e4", "e7e5", "g1f3"});
  awaitTask(original.saveGameState(true));
  // The save counts as succeeded because the fallback file took it.
  EXPECT_FALSE(original.saveFailed());
  EXPECT_TRUE(QFileInfo::exists(AutosaveFallbackFile::filePath()));
  EXPECT_EQ(testing::readFile(path), damaged) << "the damaged file is not touched";
  // Listing still reads the damaged database and throws.
  EXPECT_THROW(awaitTask(GameStateStorage::listSavedGameDescriptors()), std::exception);
  const std::optional<SavedGameDescriptor> kept = AutosaveFallbackFile::read();
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->isAutosave);
  // The fallback holds the three plies played so far, marked as the autosave.
  EXPECT_EQ(kept->moveCount(), 3);
  {
    // Kept in its own scope so this restored model is gone before the database is mended.
    AppModel restored;
    awaitTask(restored.restoreGameState());
    expectSameGame(restored, original);
  }

  // Mended (here: moved away by hand), the database takes the next write and lists it once.
  ASSERT_TRUE(QFile::remove(path));
  // One more ply gives four, which tells the new database row apart from the fallback's three.
  play(original, {"b8c6"});
  awaitTask(original.saveGameState(true));
  // Once the database takes the write, the fallback file is removed so the autosave is not kept
  // twice.
  EXPECT_FALSE(QFileInfo::exists(AutosaveFallbackFile::filePath()));
  const std::vector<SavedGameDescriptor> rows =
      awaitTask(GameStateStorage::listSavedGameDescriptors());
  // The autosave is listed once, from the database only.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.front().moveCount(), 4);
  AppModel restored;
  awaitTask(restored.restoreGameState());
  expectSameGame(restored, original);
}

// A row that the database stores but cannot give back as written (here a trigger spoils its
// time) is not kept: the running game's autosave goes beside the database and comes back after
// a restart.
TEST_F(AutosaveRestoreTest, AnAutosaveRowThatCannotBeReadBackGoesBesideTheDatabase) {
  // Listing first creates the table the trigger below needs and confirms it starts empty.
  EXPECT_TRUE(awaitTask(GameStateStorage::listSavedGameDescriptors()).empty());
  // After each insert the trigger overwrites the saved time with text, so the row no longer reads
  // back as written.
  runSql(QStringLiteral("CREATE TRIGGER spoil AFTER INSERT ON saved_games BEGIN "
                        "UPDATE saved_games SET saved_at_ms = 'later' WHERE id = new.id; END"));
  AppModel original;
  original.setPlayerCount(2);
  original.newGame();
  play(original, {"e2e4", "e7e5"});
  awaitTask(original.saveGameState(true));
  // The spoiled row does not count as a failure because the fallback file holds the autosave.
  EXPECT_FALSE(original.saveFailed());
  EXPECT_TRUE(QFileInfo::exists(AutosaveFallbackFile::filePath()));
  // The listing's first entry is the autosave held in the fallback file.
  EXPECT_TRUE(awaitTask(GameStateStorage::listSavedGameDescriptors()).front().isAutosave);
  AppModel restarted;
  awaitTask(restarted.restoreGameState());
  expectSameGame(restarted, original);
}

// The trim after a library save fails (deletes refused): the save is stored and linked, so
// saving again writes over the same row instead of adding one.
TEST_F(AutosaveRestoreTest, ALibrarySaveWhoseTrimFailsIsStoredAndSavedAgainInPlace) {
  SavedGamesDatabase& db = SavedGamesDatabase::instance();
  // Fills the library to its limit so the next library save has to trim the oldest entries.
  for (int i = 0; i < GameStateStorage::maxLibraryGames; ++i) {
    awaitTask(db.upsertSavedGame(QStringLiteral("lib_%1").arg(i), false, 1000 + i, std::nullopt,
                                 GameStateStorage::buildImportedGameState({})));
  }
  // Every delete now aborts, so the trim after the next library save fails.
  runSql(QStringLiteral("CREATE TRIGGER keep_all BEFORE DELETE ON saved_games "
                        "BEGIN SELECT RAISE(ABORT, 'read-only'); END"));
  AppModel model;
  model.setPlayerCount(2);
  model.newGame();
  play(model, {"d2d4"});
  std::optional<QString> id;
  // The save must still return its id and not throw even though the trim failed.
  EXPECT_NO_THROW(id = awaitTask(GameStateStorage::saveLibrarySavedGame(model, QStringLiteral("Mine"))));
  ASSERT_TRUE(id);
  // The model is linked to the stored row, so the next save can pass that id back.
  EXPECT_EQ(model.librarySaveId(), id);
  play(model, {"d7d5"});
  // Passing the linked id makes this save overwrite the row instead of inserting a new one.
  EXPECT_NO_THROW(awaitTask(GameStateStorage::saveLibrarySavedGame(
      model, QStringLiteral("Mine"), model.librarySaveId())));
  const std::vector<SavedGameDescriptor> rows =
      awaitTask(GameStateStorage::listSavedGameDescriptors());
  // The limit's worth of filled rows plus the one new save: the second save added no row.
  EXPECT_EQ(rows.size(), std::size_t(GameStateStorage::maxLibraryGames + 1));
  const auto saved = std::ranges::find(rows, *id, &SavedGameDescriptor::id);
  ASSERT_NE(saved, rows.end());
  // The row holds both plies, so the overwrite reached it.
  EXPECT_EQ(saved->moveCount(), 2);
}

TEST_F(AutosaveRestoreTest, TheKeptAutosaveIsNewerThanTheDatabaseRowAndGoesWithTheGame) {
  AppModel model;
  model.setPlayerCount(2);
  model.newGame();
  play(model, {"e2e4"});
  // The database row holds the autosave with one ply.
  awaitTask(model.saveGameState(true));
  // As if the database had failed for the later moves.
  play(model, {"e7e5"});
  // A newer two-ply autosave is written only to the fallback file, leaving the database row
  // behind.
  ASSERT_TRUE(AutosaveFallbackFile::write(GameStateStorage::buildStateSnapshot(model), 1));
  const std::vector<SavedGameDescriptor> rows =
      awaitTask(GameStateStorage::listSavedGameDescriptors());
  ASSERT_EQ(rows.size(), 1u);
  // The listing shows one autosave, and it is the newer fallback copy with two plies.
  EXPECT_EQ(rows.front().moveCount(), 2);
  ASSERT_TRUE(storedAutosave());
  // Loading also prefers the fallback copy's two plies.
  EXPECT_EQ(GameStateStorage::parseMoves(*storedAutosave()).size(), 2u);
  // Clearing the game state removes both the database row and the fallback file.
  awaitTask(GameStateStorage::clearGameState());
  EXPECT_FALSE(storedAutosave());
  EXPECT_FALSE(QFileInfo::exists(AutosaveFallbackFile::filePath()));
}

TEST_F(AutosaveRestoreTest, RestoringWithoutAnAutosaveChangesNothing) {
  AppModel model;
  model.setPlayerCount(2);
  model.newGame();
  GameController* controller = model.gameController();
  // With no stored autosave, the restore returns without rebuilding the game or marking it
  // restored.
  awaitTask(model.restoreGameState());
  EXPECT_EQ(model.gameController(), controller);
  EXPECT_FALSE(model.restoredSession());
}

TEST_F(AutosaveRestoreTest, ALibrarySaveIsListedAndLoadsBackEqual) {
  AppModel original;
  original.setPlayerCount(2);
  original.newGame();
  play(original, {"d2d4", "g8f6", "c2c4"});
  // The name has spaces around it, which the save trims before storing it.
  const std::optional<QString> id = awaitTask(
      GameStateStorage::saveLibrarySavedGame(original, QStringLiteral("  Queen's gambit  ")));
  ASSERT_TRUE(id);
  // Library ids start with "lib_", which keeps them apart from the autosave row.
  EXPECT_TRUE(id->startsWith(QStringLiteral("lib_")));
  EXPECT_EQ(original.librarySaveId(), id);
  EXPECT_EQ(original.librarySaveName(), QStringLiteral("Queen's gambit"));

  // Saving again over the same entry keeps one row.
  play(original, {"e7e6"});
  // Saving again with the linked id updates the existing entry.
  awaitTask(GameStateStorage::saveLibrarySavedGame(original, QStringLiteral("Queen's gambit"),
                                                   original.librarySaveId()));
  const std::vector<SavedGameDescriptor> rows =
      awaitTask(GameStateStorage::listSavedGameDescriptors());
  // Only library rows are counted, since an autosave row may be listed alongside them.
  const auto library = std::ranges::count_if(rows, [](const auto& row) { return !row.isAutosave; });
  ASSERT_EQ(library, 1);
  const auto row = std::ranges::find(rows, *id, &SavedGameDescriptor::id);
  ASSERT_NE(row, rows.end());
  EXPECT_EQ(row->customName, QStringLiteral("Queen's gambit"));
  ASSERT_TRUE(row->state);

  AppModel restored;
  // The stored state of the library row must rebuild the same game as the live one.
  restored.restoreGameStateFromMap(*row->state);
  expectSameGame(restored, original);
}

TEST_F(AutosaveRestoreTest, AddingANameOfSpacesStoresNoNameAndClearsTheImportMark) {
  AppModel model;
  model.setPlayerCount(2);
  model.newGame();
  StateMap imported = GameStateStorage::buildStateSnapshot(model);
  // This key marks the map as an imported game, giving the model an import mark to clear.
  imported["__importedGame"] = true;
  model.restoreGameStateFromMap(imported);
  ASSERT_TRUE(model.importedGame());
  // A name made only of spaces trims to nothing, so the entry is stored without a name.
  awaitTask(GameStateStorage::addLibrarySavedGame(model, QStringLiteral("   ")));
  EXPECT_TRUE(model.librarySaveId());
  EXPECT_FALSE(model.librarySaveName());
  // Saving an imported game to the library drops its import mark.
  EXPECT_FALSE(model.importedGame());
}

TEST_F(AutosaveRestoreTest, NothingIsSavedWithoutAGame) {
  AppModel model;
  // With no game there is nothing to snapshot, and building one throws.
  EXPECT_THROW(GameStateStorage::buildStateSnapshot(model), StateError);
  EXPECT_FALSE(awaitTask(GameStateStorage::saveLibrarySavedGame(model, QStringLiteral("x"))));
  // An autosave request with no game writes nothing and is not reported as a failure.
  awaitTask(model.saveGameState(true));
  EXPECT_FALSE(model.saveFailed());
  EXPECT_FALSE(storedAutosave());
}

}  // namespace
}  // namespace zorvathan
