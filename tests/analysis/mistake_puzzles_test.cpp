/*
 * Tests MistakePuzzles, which keeps puzzles as JSON text under the mistakePuzzles preference key
 * and solved positions under mistakePuzzlesSolved, and the grouping done by MistakeGame. Distinct
 * puzzles come from the start position with different move numbers. The tests cover the JSON keys
 * and round trip, loading past damaged entries or unreadable text and copying that text aside as
 * mistake_puzzles.damaged-*.json beside the preferences file, the sixty-entry newest-first list
 * with one entry per position, the two-hundred-entry solved list, and grouping puzzles by game.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "core/analysis/mistake_puzzles.h"
#include "core/platform/app_log.h"
#include "core/platform/preferences_store.h"
#include "rules/chess_board.h"

namespace zorvathan {
namespace {

using Json = nlohmann::ordered_json;
using testing::awaitTask;

// The default board's FEN with player1 to move; fenNumber varies it.
const std::string startFen = ChessBoard().toFen(Player::player1);

// Distinct positions the rules accept: the orthodox start with another move number.
std::string fenNumber(int n) {
  // Everything after the last space is replaced, so for n = 7 the final field becomes "7".
  std::string fen = startFen;
  fen.replace(fen.rfind(' ') + 1, std::string::npos, std::to_string(n));
  return fen;
}

// All fields but fen and ply are fixed, so two puzzles made with the same arguments compare equal.
MistakePuzzle puzzle(const std::string& fen, int ply = 0) {
  MistakePuzzle p;
  p.fen = fen;
  p.played = "f3";
  p.best = Move{52, 36};
  p.bestNotation = "e4";
  p.bestShare = 0.55;
  p.mark = MoveMark::blunder;
  p.savedAt = QDateTime::fromMSecsSinceEpoch(1700000000123);
  p.gameStart = startFen;
  p.gameMoves = std::vector<std::string>{"f3", "e5", "g4", "Qh4#"};
  p.ply = ply;
  return p;
}

std::vector<std::string> fensOf(const std::vector<MistakePuzzle>& puzzles) {
  std::vector<std::string> fens;
  for (const MistakePuzzle& p : puzzles) fens.push_back(p.fen);
  return fens;
}

class MistakePuzzlesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::testApp();
    PreferencesStore::instance().remove("mistakePuzzles");
    PreferencesStore::instance().remove("mistakePuzzlesSolved");
  }
  // Writes raw JSON straight to the key, bypassing add, so tests can plant damaged content.
  static void storeText(const Json& json) {
    PreferencesStore::instance().setString("mistakePuzzles", QString::fromStdString(json.dump()));
  }
};

TEST_F(MistakePuzzlesTest, JsonKeepsItsKeysAndRoundTrips) {
  const MistakePuzzle full = puzzle(startFen, 2);
  const Json json = full.toJson();
  std::vector<std::string> keys;
  for (const auto& item : json.items()) keys.push_back(item.key());
  // ordered_json keeps insertion order, so this checks the exact order toJson writes its keys.
  EXPECT_EQ(keys, (std::vector<std::string>{"fen", "played", "bestFrom", "bestTo", "bestPromotion",
                                            "bestNotation", "bestShare", "mark", "savedAt",
                                            "gameStart", "gameMoves", "ply"}));
  EXPECT_EQ(json["bestPromotion"], "promotion");
  EXPECT_EQ(json["mark"], "blunder");
  EXPECT_EQ(json["savedAt"], 1700000000123);
  EXPECT_EQ(MistakePuzzle::fromJson(json), full);

  MistakePuzzle bare = full;
  bare.gameStart.reset();
  bare.gameMoves.reset();
  bare.ply.reset();
  bare.best.promotionType = ChessPieceType::knight;
  // Twelve keys less the three unset game fields leave nine; a knight promotion still round-trips.
  EXPECT_EQ(bare.toJson().size(), 9u);
  EXPECT_EQ(MistakePuzzle::fromJson(bare.toJson()), bare);
}

TEST_F(MistakePuzzlesTest, DamagedListLoadsTheGoodEntries) {
  const Json good = puzzle(fenNumber(1)).toJson();
  const auto changed = [&](const char* key, Json value) {
    Json entry = good;
    entry[key] = std::move(value);
    return entry;
  };
  Json shortEntry = good;
  shortEntry.erase("bestTo");
  // Thirteen items, of which only the first and last are well formed; even an unknown extra key
  // such as solved rejects an entry.
  Json list = Json::array({
      good,
      shortEntry,
      changed("bestShare", "high"),
      changed("fen", "not a position"),
      changed("fen", "8/8/8/8/8/8/8/8 w - - 0 1"),
      changed("mark", "oversight"),
      changed("bestPromotion", "dragon"),
      changed("bestFrom", 99),
      changed("gameMoves", Json::array({"e4", 5})),
      changed("ply", 1.5),
      changed("solved", true),
      42,
      puzzle(fenNumber(2)).toJson(),
  });
  storeText(list);
  const std::vector<MistakePuzzle> loaded = awaitTask(MistakePuzzles::load());
  EXPECT_EQ(fensOf(loaded), (std::vector<std::string>{fenNumber(1), fenNumber(2)}));
  EXPECT_EQ(MistakePuzzles::count().value(), 2);
  // The log records the rejected entries under the code E1008.
  EXPECT_TRUE(AppLog::dump().contains("E1008"));

  // The next write drops the broken entries.
  awaitTask(MistakePuzzles::add(puzzle(fenNumber(3))));
  // The rewrite holds the two good entries plus the new one, three in all, with the broken ones
  // gone.
  EXPECT_EQ(
      Json::parse(PreferencesStore::instance().getString("mistakePuzzles")->toStdString()).size(),
      3u);
}

TEST_F(MistakePuzzlesTest, BrokenTextLoadsAsEmpty) {
  // Truncated text loads as empty and logs E1009; an object instead of a list also loads as empty.
  PreferencesStore::instance().setString("mistakePuzzles", "[{\"fen\": ");
  EXPECT_TRUE(awaitTask(MistakePuzzles::load()).empty());
  EXPECT_TRUE(AppLog::dump().contains("E1009"));
  PreferencesStore::instance().setString("mistakePuzzles", "{\"fen\": 1}");
  EXPECT_TRUE(awaitTask(MistakePuzzles::load()).empty());
  EXPECT_EQ(MistakePuzzles::count().value(), 0);
}

// The next add() rewrites the key: the unreadable text is copied aside first, never lost.
TEST_F(MistakePuzzlesTest, UnreadableTextIsKeptBeforeTheNextAdd) {
  // Earlier copies are deleted first, so the single copy counted below belongs to this run.
  const QDir folder = QFileInfo(PreferencesStore::instance().filePath()).dir();
  const QStringList pattern{QStringLiteral("mistake_puzzles.damaged-*.json")};
  for (const QString& earlier : folder.entryList(pattern, QDir::Files)) {
    QFile::remove(folder.filePath(earlier));
  }
  const QString broken = QStringLiteral("[{\"fen\": \"4k3/8/8/8/8/8/8/4K3 w - - 0 1\", \"pla");
  PreferencesStore::instance().setString("mistakePuzzles", broken);
  awaitTask(MistakePuzzles::add(puzzle(fenNumber(1))));
  // Only the newly added puzzle loads; the copy aside holds the broken text byte for byte.
  EXPECT_EQ(awaitTask(MistakePuzzles::load()).size(), 1u);
  const QStringList copies = folder.entryList(pattern, QDir::Files);
  ASSERT_EQ(copies.size(), 1);
  EXPECT_EQ(testing::readFile(folder.filePath(copies.front())), broken.toUtf8());
  QFile::remove(folder.filePath(copies.front()));
}

// A damaged entry, or a text that is no list, is copied aside with everything that was stored
// and the readable puzzles stay: told once, not again at the next read.
TEST_F(MistakePuzzlesTest, DamagedEntriesAreSetAsideOnceAndTheReadableOnesStay) {
  const QDir folder = QFileInfo(PreferencesStore::instance().filePath()).dir();
  const QStringList pattern{QStringLiteral("mistake_puzzles.damaged-*.json")};
  // One list with a readable entry and a bad one, and one object that is no list.
  const Json damagedLists[] = {Json::array({puzzle(fenNumber(1)).toJson(), Json{{"fen", 7}}}),
                               Json{{"fen", 7}}};
  for (const Json& damaged : damagedLists) {
    SCOPED_TRACE(damaged.dump());
    for (const QString& earlier : folder.entryList(pattern, QDir::Files)) {
      QFile::remove(folder.filePath(earlier));
    }
    int told = 0;
    const QMetaObject::Connection telling = QObject::connect(
        &MistakePuzzles::count(), &MistakePuzzleCount::damagedSetAside, [&] { ++told; });
    storeText(damaged);
    // Reading twice gives the same count, one for the list and zero for the object, yet
    // damagedSetAside fires only once.
    const std::size_t readable = awaitTask(MistakePuzzles::load()).size();
    EXPECT_EQ(awaitTask(MistakePuzzles::load()).size(), readable);
    QObject::disconnect(telling);
    EXPECT_EQ(told, 1);
    const QStringList copies = folder.entryList(pattern, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(Json::parse(testing::readFile(folder.filePath(copies.front())).toStdString()),
              damaged);
  }
}

TEST_F(MistakePuzzlesTest, AddKeepsOnePerPositionNewestFirstAndAtMostSixty) {
  // Sixty-one adds leave sixty: newest first, so fenNumber(1) falls off and fenNumber(2) is last.
  for (int n = 1; n <= 61; ++n) awaitTask(MistakePuzzles::add(puzzle(fenNumber(n))));
  std::vector<MistakePuzzle> loaded = awaitTask(MistakePuzzles::load());
  ASSERT_EQ(loaded.size(), 60u);
  EXPECT_EQ(loaded.front().fen, fenNumber(61));
  EXPECT_EQ(loaded.back().fen, fenNumber(2));

  // Re-adding position 30 with another played move replaces it and moves it to the front without
  // growing the list.
  MistakePuzzle again = puzzle(fenNumber(30));
  again.played = "Ke2";
  awaitTask(MistakePuzzles::add(again));
  loaded = awaitTask(MistakePuzzles::load());
  ASSERT_EQ(loaded.size(), 60u);
  EXPECT_EQ(loaded.front(), again);
  EXPECT_EQ(MistakePuzzles::count().value(), 60);
}

TEST_F(MistakePuzzlesTest, SolvedPositionsAreNeverKeptAgain) {
  awaitTask(MistakePuzzles::add(puzzle(fenNumber(1))));
  awaitTask(MistakePuzzles::add(puzzle(fenNumber(2))));
  awaitTask(MistakePuzzles::remove(fenNumber(1)));
  // A position without a puzzle still counts as solved.
  awaitTask(MistakePuzzles::remove(fenNumber(9)));
  EXPECT_EQ(fensOf(awaitTask(MistakePuzzles::load())), (std::vector<std::string>{fenNumber(2)}));
  EXPECT_EQ(
      PreferencesStore::instance().getStringList("mistakePuzzlesSolved"),
      (QStringList{QString::fromStdString(fenNumber(9)), QString::fromStdString(fenNumber(1))}));

  awaitTask(MistakePuzzles::add(puzzle(fenNumber(1))));
  awaitTask(MistakePuzzles::add(puzzle(fenNumber(9))));
  // Both re-adds are ignored as solved, so only fenNumber(2) remains.
  EXPECT_EQ(MistakePuzzles::count().value(), 1);

  // 220 more removals cap the solved list at 200, the newest, fenNumber(319), first.
  for (int n = 100; n < 320; ++n) awaitTask(MistakePuzzles::remove(fenNumber(n)));
  const QStringList solved = *PreferencesStore::instance().getStringList("mistakePuzzlesSolved");
  EXPECT_EQ(solved.size(), 200);
  EXPECT_EQ(solved.front(), QString::fromStdString(fenNumber(319)));
}

TEST_F(MistakePuzzlesTest, RemovingAGameSolvesAllItsPositions) {
  awaitTask(MistakePuzzles::add(puzzle(fenNumber(1))));
  awaitTask(MistakePuzzles::add(puzzle(fenNumber(2))));
  awaitTask(MistakePuzzles::add(puzzle(fenNumber(3))));
  MistakeGame game{{puzzle(fenNumber(1)), puzzle(fenNumber(3))}, false};
  awaitTask(MistakePuzzles::removeGame(game));
  EXPECT_EQ(fensOf(awaitTask(MistakePuzzles::load())), (std::vector<std::string>{fenNumber(2)}));
  // Both of the game's positions are marked solved, so re-adding fenNumber(3) is ignored.
  awaitTask(MistakePuzzles::add(puzzle(fenNumber(3))));
  EXPECT_EQ(MistakePuzzles::count().value(), 1);
}

TEST(MistakeGameTest, GroupsByGame) {
  MistakePuzzle early = puzzle(fenNumber(1), 3);
  early.gameMoves = std::vector<std::string>{"e4", "e5", "Nf3", "Nc6"};
  // Same start as early, and its moves extend early's, so both fall into one game saved at the
  // later time.
  MistakePuzzle later = puzzle(fenNumber(2), 1);
  later.gameMoves = std::vector<std::string>{"e4", "e5", "Nf3", "Nc6", "Bb5"};
  later.savedAt = early.savedAt.addSecs(60);
  MistakePuzzle otherMoves = puzzle(fenNumber(3), 0);
  otherMoves.gameMoves = std::vector<std::string>{"d4"};
  MistakePuzzle otherStart = puzzle(fenNumber(4), 0);
  otherStart.gameStart = fenNumber(40);
  otherStart.gameMoves = std::vector<std::string>{"e4"};
  MistakePuzzle loose = puzzle(fenNumber(5));
  loose.gameStart.reset();

  // Expected: the shared game first with fenNumber(2) before fenNumber(1), then the d4 game, the
  // other start, and last the puzzle without a start, flagged earlierGames.
  const std::vector<MistakeGame> games =
      MistakeGame::group({early, loose, otherMoves, later, otherStart});
  ASSERT_EQ(games.size(), 4u);
  EXPECT_EQ(fensOf(games[0].puzzles), (std::vector<std::string>{fenNumber(2), fenNumber(1)}));
  EXPECT_FALSE(games[0].earlierGames);
  EXPECT_EQ(games[0].savedAt(), later.savedAt);
  EXPECT_EQ(fensOf(games[1].puzzles), (std::vector<std::string>{fenNumber(3)}));
  EXPECT_EQ(fensOf(games[2].puzzles), (std::vector<std::string>{fenNumber(4)}));
  EXPECT_EQ(fensOf(games[3].puzzles), (std::vector<std::string>{fenNumber(5)}));
  EXPECT_TRUE(games[3].earlierGames);
}

}  // namespace
}  // namespace zorvathan
