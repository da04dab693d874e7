#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/mistake_puzzle.h"
#include "core/engine_binding/zorvathan_analysis.h"
#include "rules/chess_board.h"
#include "rules/custom_game_setup.h"
#include "rules/zorvathan_rules_profile.h"

namespace zorvathan {

class AppModel;

enum class MistakePuzzleStatus { waiting, checking, wrong, solved, revealed, noEngine };

// "MistakePuzzleStatus.waiting" and so on.
std::string mistakePuzzleStatusName(MistakePuzzleStatus status);

// Solving the user's stored mistakes one at a time on a board of its own. A move solves the
// puzzle when it is the stored better move, mates, or keeps within 0.05 of what the better
// move keeps by the engine's judgement; it is wrong when it repeats the game's mistake or
// loses more. A solved puzzle leaves the store. The screen rebuilds on changed().
class MistakePuzzleSession : public QObject {
  Q_OBJECT

 public:
  // The engine's analysis of a position with its side to move, or none without an engine.
  using Analysis = std::function<QCoro::Task<std::optional<ZorvathanAnalysis>>(
      std::string fen, ZorvathanRulesProfile profile)>;

  // The analysis the puzzle screen hands over: starts the engine quietly when needed and
  // searches 1500 ms; none when the engine cannot be had.
  static Analysis engineAnalysis(AppModel& model);

  // `puzzles` must not be empty; the first one is shown at once.
  MistakePuzzleSession(std::vector<MistakePuzzle> puzzles, Analysis analyze,
                       QObject* parent = nullptr);

  const std::vector<MistakePuzzle>& puzzles() const { return _puzzles; }
  int index() const { return _index; }
  const MistakePuzzle& puzzle() const { return _puzzles[static_cast<std::size_t>(_index)]; }
  const ChessBoard& board() const { return _board; }
  Player sideToMove() const { return _sideToMove; }
  MistakePuzzleStatus status() const { return _status; }
  std::optional<int> selectedTile() const { return _selectedTile; }
  const std::vector<int>& targets() const { return _targets; }
  const std::optional<Move>& pendingPromotion() const { return _pendingPromotion; }
  const std::optional<Move>& shownMove() const { return _shownMove; }
  const std::optional<std::string>& shownNotation() const { return _shownNotation; }
  // The pieces a pawn of the user's side may become, in the order the screen offers them.
  std::vector<ChessPieceType> promotionChoices() const;

  void tap(int tile);
  void promote(ChessPieceType type);
  void reveal();
  void next();
  // From now on the session notifies nobody and ignores late engine answers.
  void dispose();
  bool disposed() const { return _disposed; }

 signals:
  void changed();

 private:
  void notifyListeners();
  void _load(int index);
  void _resetBoard();
  void _clearSelection();
  void _choose(int from, int to);
  QCoro::Task<> _play(Move move);
  bool _isBest(const Move& move) const;
  void _finish(bool solved);
  void _noEngine(int token);

  std::vector<MistakePuzzle> _puzzles;
  Analysis _analyze;
  int _index = 0;
  CustomGameSetup _setup;
  ChessBoard _board;
  Player _sideToMove = Player::player1;
  MistakePuzzleStatus _status = MistakePuzzleStatus::waiting;
  std::optional<int> _selectedTile;
  std::vector<int> _targets;
  std::optional<Move> _pendingPromotion;
  std::optional<Move> _shownMove;
  std::optional<std::string> _shownNotation;
  int _requestId = 0;
  bool _disposed = false;
};

}  // namespace zorvathan
