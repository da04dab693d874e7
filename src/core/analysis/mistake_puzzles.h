#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <string>
#include <vector>

#include "core/analysis/mistake_puzzle.h"

namespace zorvathan {

struct MistakeGame;

// The number of stored puzzles, 0 until the store is first read; the play menu offers the
// puzzles while it is above 0.
class MistakePuzzleCount : public QObject {
  Q_OBJECT

 public:
  int value() const { return _value; }
  void set(int value);

 signals:
  void changed();
  // Stored puzzles that could not be read were copied into a file beside the preferences and
  // left out of the store; the window tells the user.
  void damagedSetAside();

 private:
  int _value = 0;
};

// The user's mistake puzzles in the preferences: a JSON list under "mistakePuzzles", newest
// first, and the positions already solved under "mistakePuzzlesSolved", which are never kept
// again. Every operation reads the preferences afresh. The preferences are written
// synchronously on the UI thread, so each operation runs whole before the next one starts and
// callers may start several without waiting.
class MistakePuzzles {
 public:
  static constexpr int maxPuzzles = 60;
  static constexpr int maxSolved = 200;

  static MistakePuzzleCount& count();

  static QCoro::Task<std::vector<MistakePuzzle>> load();
  // Keeps one puzzle per position, the newest in front; a solved position is not kept.
  static QCoro::Task<> add(MistakePuzzle puzzle);
  // Marks the position solved and removes its puzzle.
  static QCoro::Task<> remove(std::string fen);
  // Marks every position of the game solved and removes their puzzles.
  static QCoro::Task<> removeGame(MistakeGame game);

  static std::vector<MistakePuzzle> _read();
  static void _write(const std::vector<MistakePuzzle>& puzzles);
  static std::vector<std::string> _solved();
  static void _markSolved(const std::vector<std::string>& fens);
};

// The stored puzzles of one game, or those that carry no game data (`earlierGames`).
struct MistakeGame {
  std::vector<MistakePuzzle> puzzles;
  bool earlierGames = false;

  QDateTime savedAt() const;
  // Groups a list as loaded (newest first) by the game each puzzle comes from.
  static std::vector<MistakeGame> group(const std::vector<MistakePuzzle>& puzzles);

  bool operator==(const MistakeGame&) const = default;
};

}  // namespace zorvathan
