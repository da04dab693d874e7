/*
 * Stores the mistake puzzles as JSON list text in the preferences, and the solved positions as a
 * string list. Both are read afresh and rewritten on every operation. _read keeps the readable
 * entries and hands damaged text to keepDamagedPuzzles, which saves a copy to a file and rewrites
 * the key; both _read and _write update the shared count. add, remove and removeGame check the
 * solved list, edit the read puzzles and write them back, and MistakeGame::group gathers loaded
 * puzzles by their game.
 */
#include "core/analysis/mistake_puzzles.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <set>

#include "core/platform/app_log.h"
#include "core/platform/atomic_file.h"
#include "core/platform/bounded_json.h"
#include "core/platform/preferences_store.h"

namespace zorvathan {

namespace {

const QString puzzlesKey = QStringLiteral("mistakePuzzles");
const QString solvedKey = QStringLiteral("mistakePuzzlesSolved");

bool sameGame(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // Lists count as one game when the shorter is a prefix of the longer, so puzzles saved at
  // different points of a game match: ["a","b"] and ["a","b","c"] do, ["a"] and ["d"] do not; an
  // empty list matches any.
  const std::size_t common = std::min(a.size(), b.size());
  return std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(common), b.begin());
}

// Stored puzzles that cannot be read (the whole text, or single entries) are copied into a file
// beside the preferences and the key keeps only the readable ones, so that the next write does
// not drop the only copy and the user is told once. When even the copy cannot be written (a full
// disk) the key stays as it is and the failure is recorded.
void keepDamagedPuzzles(const QString& text, const std::vector<MistakePuzzle>& readable) {
  PreferencesStore& store = PreferencesStore::instance();
  // The UTC timestamp down to milliseconds gives each set-aside copy its own name beside the
  // preferences file.
  const QString copy = QFileInfo(store.filePath())
                           .dir()
                           .filePath(QStringLiteral("mistake_puzzles.damaged-%1.json")
                                         .arg(QDateTime::currentDateTimeUtc().toString(
                                             QStringLiteral("yyyyMMdd-HHmmss-zzz"))));
  try {
    // The copy is written first, so the key is rewritten only once the text exists elsewhere; if
    // either step throws, no signal is sent.
    writeFileAtomically(copy, text.toUtf8());
    if (readable.empty()) {
      // Removing the key rather than storing an empty list leaves no text that needs parsing on
      // the next read.
      store.remove(puzzlesKey);
    } else {
      auto json = nlohmann::ordered_json::array();
      for (const MistakePuzzle& puzzle : readable) json.push_back(puzzle.toJson());
      store.setString(puzzlesKey, QString::fromStdString(json.dump()));
    }
  } catch (const std::exception& error) {
    AppLog::record(AppErrorCode::mistakePuzzlesLoad, error);
    return;
  }
  AppLog::record(AppErrorCode::mistakePuzzlesLoad,
                 QStringLiteral("unreadable puzzles kept as ") + QFileInfo(copy).fileName());
  // Emitted only after both the copy and the key succeeded.
  emit MistakePuzzles::count().damagedSetAside();
}

// An entry marked solved is dropped on purpose, not damaged.
bool isSolvedEntry(const nlohmann::ordered_json& entry) {
  // Mirrors the solved test in MistakePuzzle::fromJson, so a solved entry that fromJson refuses is
  // not taken as damage.
  if (!entry.is_object()) return false;
  const auto solved = entry.find("solved");
  return solved != entry.end() && solved->is_boolean() && solved->get<bool>();
}

}  // namespace

void MistakePuzzleCount::set(int value) {
  if (value == _value) return;
  _value = value;
  emit changed();
}

MistakePuzzleCount& MistakePuzzles::count() {
  static MistakePuzzleCount count;
  return count;
}

std::vector<MistakePuzzle> MistakePuzzles::_read() {
  std::vector<MistakePuzzle> puzzles;
  const std::optional<QString> text = PreferencesStore::instance().getString(puzzlesKey);
  if (text) {
    bool damaged = false;
    try {
      const auto json = parseBoundedJson(text->toStdString());
      // Both failures are thrown so that the catch below handles them like a parse exception.
      if (json.is_discarded()) throw std::runtime_error("stored puzzles are not JSON");
      if (!json.is_array()) throw std::runtime_error("stored puzzles are not a list");
      for (const auto& entry : json) {
        if (std::optional<MistakePuzzle> puzzle = MistakePuzzle::fromJson(entry)) {
          puzzles.push_back(std::move(*puzzle));
        } else if (!isSolvedEntry(entry)) {
          damaged = true;
        }
      }
    } catch (const std::exception& error) {
      AppLog::record(AppErrorCode::mistakePuzzlesLoad, error);
      // A failure of the whole text drops any entries already read, so keepDamagedPuzzles gets an
      // empty list and removes the key.
      puzzles.clear();
      damaged = true;
    }
    if (damaged) keepDamagedPuzzles(*text, puzzles);
  }
  // Set on every read, to 0 when nothing is stored, so the count follows the store.
  count().set(static_cast<int>(puzzles.size()));
  return puzzles;
}

void MistakePuzzles::_write(const std::vector<MistakePuzzle>& puzzles) {
  auto json = nlohmann::ordered_json::array();
  for (const MistakePuzzle& puzzle : puzzles) json.push_back(puzzle.toJson());
  PreferencesStore::instance().setString(puzzlesKey, QString::fromStdString(json.dump()));
  count().set(static_cast<int>(puzzles.size()));
}

std::vector<std::string> MistakePuzzles::_solved() {
  std::vector<std::string> solved;
  for (const QString& fen :
       PreferencesStore::instance().getStringList(solvedKey).value_or(QStringList{})) {
    solved.push_back(fen.toStdString());
  }
  return solved;
}

void MistakePuzzles::_markSolved(const std::vector<std::string>& fens) {
  QStringList solved;
  for (const std::string& fen : fens) solved.append(QString::fromStdString(fen));
  // The new positions come first and older ones follow unless repeated; cutting to maxSolved drops
  // the oldest, e.g. with 200 stored, one new position pushes out the last.
  for (const std::string& fen : _solved()) {
    if (std::find(fens.begin(), fens.end(), fen) == fens.end())
      solved.append(QString::fromStdString(fen));
  }
  PreferencesStore::instance().setStringList(solvedKey, solved.mid(0, maxSolved));
}

QCoro::Task<std::vector<MistakePuzzle>> MistakePuzzles::load() {
  co_return _read();
}

QCoro::Task<> MistakePuzzles::add(MistakePuzzle puzzle) {
  const std::vector<std::string> solved = _solved();
  // A solved position is never stored again; nothing is written.
  if (std::find(solved.begin(), solved.end(), puzzle.fen) != solved.end()) co_return;
  std::vector<MistakePuzzle> puzzles{puzzle};
  for (MistakePuzzle& stored : _read()) {
    if (stored.fen != puzzle.fen) puzzles.push_back(std::move(stored));
  }
  // The new puzzle is in front and any older puzzle for the same position was skipped, so the cut
  // to maxPuzzles drops the oldest.
  if (puzzles.size() > maxPuzzles) puzzles.resize(maxPuzzles);
  _write(puzzles);
}

QCoro::Task<> MistakePuzzles::remove(std::string fen) {
  // Marked solved before the puzzle is removed, so add refuses the position from then on.
  _markSolved({fen});
  std::vector<MistakePuzzle> puzzles = _read();
  std::erase_if(puzzles, [&](const MistakePuzzle& puzzle) { return puzzle.fen == fen; });
  _write(puzzles);
  co_return;
}

QCoro::Task<> MistakePuzzles::removeGame(MistakeGame game) {
  std::vector<MistakePuzzle> puzzles = _read();
  std::vector<std::string> fens;
  for (const MistakePuzzle& puzzle : game.puzzles) {
    // Duplicates are skipped so that one position takes only one of the maxSolved places.
    if (std::find(fens.begin(), fens.end(), puzzle.fen) == fens.end()) fens.push_back(puzzle.fen);
  }
  _markSolved(fens);
  std::erase_if(puzzles, [&](const MistakePuzzle& puzzle) {
    return std::find(fens.begin(), fens.end(), puzzle.fen) != fens.end();
  });
  _write(puzzles);
  co_return;
}

QDateTime MistakeGame::savedAt() const {
  // An empty game yields an invalid QDateTime; the first puzzle seeds latest.
  QDateTime latest;
  for (const MistakePuzzle& puzzle : puzzles) {
    if (!latest.isValid() || puzzle.savedAt > latest) latest = puzzle.savedAt;
  }
  return latest;
}

// Groups appear in the order of their first puzzle, so for a newest-first list the game with the
// newest puzzle leads.
std::vector<MistakeGame> MistakeGame::group(const std::vector<MistakePuzzle>& puzzles) {
  struct Group {
    std::string start;
    std::vector<std::string> moves;
    std::vector<MistakePuzzle> puzzles;
  };
  std::vector<Group> groups;
  std::vector<MistakePuzzle> ungrouped;
  for (const MistakePuzzle& puzzle : puzzles) {
    if (!puzzle.gameStart || !puzzle.gameMoves) {
      ungrouped.push_back(puzzle);
      continue;
    }
    const auto found = std::find_if(groups.begin(), groups.end(), [&](const Group& group) {
      return group.start == *puzzle.gameStart && sameGame(group.moves, *puzzle.gameMoves);
    });
    if (found == groups.end()) {
      groups.push_back({*puzzle.gameStart, *puzzle.gameMoves, {puzzle}});
      continue;
    }
    // A group keeps the longest move list seen, so a later puzzle from further into the same game
    // still matches by prefix.
    if (puzzle.gameMoves->size() > found->moves.size()) found->moves = *puzzle.gameMoves;
    found->puzzles.push_back(puzzle);
  }

  std::vector<MistakeGame> games;
  for (Group& group : groups) {
    std::stable_sort(group.puzzles.begin(), group.puzzles.end(),
                     [](const MistakePuzzle& a, const MistakePuzzle& b) {
                       // Missing plies count as 0; the stable sort keeps newest-first order among
                       // equal plies.
                       return a.ply.value_or(0) < b.ply.value_or(0);
                     });
    games.push_back({std::move(group.puzzles), false});
  }
  // Puzzles without game data go last, as a single group marked earlierGames.
  if (!ungrouped.empty()) games.push_back({std::move(ungrouped), true});
  return games;
}

}  // namespace zorvathan
