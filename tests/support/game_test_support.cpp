/*
 * Provides helpers for game tests. They turn algebraic square names into tile indices and play
 * moves through the GameController as two taps. They also count error-log records, including
 * collapsed repeats, and build custom setups. ScriptedEngine stands in for the native engine:
 * every call is recorded in a shared Log, and answers come from callbacks the test sets.
 */
#include "support/game_test_support.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>
#include <stdexcept>

#include "core/game/game_controller.h"
#include "core/platform/app_log.h"
#include "rules/extended_fen.h"

namespace zorvathan::testing {

// Rank 8 maps to row 0 and file a to column 0. So "e2" gives (8−2)·8+4 = 52, and "a8" gives 0. The
// input must have a lowercase file and a digit rank, because nothing is checked.
int tileOf(std::string_view square) {
  return (8 - (square[1] - '0')) * 8 + (square[0] - 'a');
}

Move moveOf(std::string_view text, ChessPieceType promotion) {
  return Move{tileOf(text.substr(0, 2)), tileOf(text.substr(2, 2)), promotion};
}

// Selects the piece on the source tile first, then accepts the move only if the target is among
// validMoves(). Returns false when there is no controller.
bool playTaps(AppModel& model, std::string_view move) {
  GameController* controller = model.gameController();
  if (!controller) return false;
  const int from = tileOf(move.substr(0, 2));
  const int to = tileOf(move.substr(2, 2));
  controller->selectPiece(controller->board.tiles[from]);
  const auto& targets = controller->validMoves();
  if (std::find(targets.begin(), targets.end(), to) == targets.end()) return false;
  controller->movePiece(to);
  return true;
}

int recordsOf(AppErrorCode errorCode) {
  // A collapsed log line such as "(x3," counts as 3 records. Any other matching line counts as 1.
  static const QRegularExpression repeat(QStringLiteral(R"(\(x(\d+),)"));
  int count = 0;
  // The spaces around the code keep it from matching inside a longer token.
  const QString marker = QLatin1Char(' ') + code(errorCode) + QLatin1Char(' ');
  for (const QString& line : AppLog::dump().split(QLatin1Char('\n'))) {
    if (!line.contains(marker)) continue;
    const QRegularExpressionMatch match = repeat.match(line);
    count += match.hasMatch() ? match.captured(1).toInt() : 1;
  }
  return count;
}

CustomGameSetup setupFromFen(std::string_view fen) {
  std::optional<CustomGameSetup> setup = parseFenToCustomSetup(fen);
  if (!setup) throw std::invalid_argument("bad FEN in test");
  return *setup;
}

// By tileOf, tile 56 is a1, 57 is b1, 8 to 10 are a7 to c7, and 39 is h4.
CustomGameSetup promotionArmy() {
  const auto piece = [](int id, ChessPieceType type, Player player, int tile) {
    return std::make_shared<ChessPiece>(ChessPiece{id, type, player, 0, tile});
  };
  CustomGameSetup setup;
  setup.pieces = {
      piece(1, ChessPieceType::king, Player::player1, 56),
      piece(2, ChessPieceType::archbishop, Player::player1, 57),
      piece(3, ChessPieceType::pawn, Player::player1, 8),
      piece(4, ChessPieceType::pawn, Player::player1, 9),
      piece(5, ChessPieceType::pawn, Player::player1, 10),
      piece(6, ChessPieceType::king, Player::player2, 39),
  };
  return setup;
}

// Sets the status and notifies before returning, so listeners see ready or unavailable by the time
// the task resolves.
QCoro::Task<bool> ScriptedEngine::initialize(bool /*silent*/) {
  _status = startSucceeds ? NativeEngineStatus::ready : NativeEngineStatus::unavailable;
  notifyStatusChanged();
  co_return startSucceeds;
}

QCoro::Task<bool> ScriptedEngine::setPositionFen(std::string fen, ZorvathanRulesProfile profile) {
  ++_log->positions;
  _log->fens.push_back(fen);
  _log->profiles.push_back(profile);
  _fen = fen;
  co_return positionAccepted;
}

QCoro::Task<bool> ScriptedEngine::setDifficultyLevel(int level) {
  _log->difficulties.push_back(level);
  co_return true;
}

QCoro::Task<std::optional<std::string>> ScriptedEngine::getBestMoveTime(int /*ms*/,
                                                                        int /*threads*/) {
  // A local copy of the shared Log keeps it alive across the wait, even if the engine object is
  // dropped.
  std::shared_ptr<Log> log = _log;
  ++log->searches;
  // Worked out before the wait, as the engine thread would: the test may drop this object.
  std::optional<std::string> reply = answer ? answer(_fen) : std::nullopt;
  if (answerDelay.count() > 0) co_await QCoro::sleepFor(answerDelay);
  ++log->completedSearches;
  co_return reply;
}

QCoro::Task<std::optional<ZorvathanAnalysis>> ScriptedEngine::analyzeFen(
    std::string fen, int ms, ZorvathanRulesProfile /*profile*/) {
  // The same local copy as in getBestMoveTime keeps the Log alive across the delay.
  std::shared_ptr<Log> log = _log;
  log->analysedFens.push_back(fen);
  log->analysisTimes.push_back(ms);
  std::optional<ZorvathanAnalysis> reply = analysis ? analysis(fen) : std::nullopt;
  if (answerDelay.count() > 0) co_await QCoro::sleepFor(answerDelay);
  co_return reply;
}

QCoro::Task<bool> ScriptedEngine::shutdown() {
  ++_log->shutdowns;
  // The shutdown is counted before the throw, so failed attempts are counted too.
  if (!shutdownSucceeds) throw std::runtime_error("the engine did not stop");
  co_return true;
}

}  // namespace zorvathan::testing
