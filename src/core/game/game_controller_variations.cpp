#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "core/persistence/state_map_codecs.h"
#include "core/platform/app_log.h"
#include "core/platform/recorded_task.h"
#include "rules/move_record.h"

namespace zorvathan {

namespace {

// Two empty values are equal. Otherwise every line must match move for move, promotion included;
// lines of different length differ.
bool sameLines(const std::optional<GameVariations>& a, const std::optional<GameVariations>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  const auto& left = a->lines();
  const auto& right = b->lines();
  return std::ranges::equal(left, right,
                            [](const std::vector<Move>& x, const std::vector<Move>& y) {
                              return std::ranges::equal(x, y, sameMoveAndPromotion);
                            });
}

// A stored line that cannot be replayed: from a tile without a piece the line belongs to
// another game and is dropped quietly; any other illegal move means the value is damaged.
enum class StoredLine { playable, otherGame, damaged };

// Replays the legal prefix on the custom setup, or on a default board without one. The first
// illegal move is then judged by whether its start tile holds a piece.
StoredLine checkStoredLine(const std::optional<CustomGameSetup>& setup,
                           const std::vector<Move>& line) {
  const std::optional<std::size_t> illegal = firstIllegalMove(setup, line);
  if (!illegal) return StoredLine::playable;
  ChessBoard board = setup ? ChessBoard::fromSetup(*setup) : ChessBoard();
  for (std::size_t index = 0; index < *illegal; ++index) {
    board.push(line[index], false, line[index].promotionType);
  }
  return board.tiles[static_cast<std::size_t>(line[*illegal].from)] ? StoredLine::damaged
                                                                    : StoredLine::otherGame;
}

}  // namespace

bool GameController::inAnalysis() const {
  return evaluationAvailable() && _appModel.finishedGameLocked();
}

bool GameController::variationsAvailable() const {
  return inAnalysis() && _appModel.canNavigateHistory();
}

bool GameController::onVariation() const {
  return _appModel.isGameFinished() && _lineIndex != 0;
}

// The tree follows play in an unfinished one-player game with evaluation available.
bool GameController::_treeFollowsGame() const {
  return evaluationAvailable() && _appModel.playerCount() == 1 && !_appModel.isGameFinished();
}

// Without a tree, the game itself counts as one line.
int GameController::variationCount() const {
  return _variations ? _variations->lineCount() : 1;
}

bool GameController::lineSwitchAvailable() const {
  if (variationCount() <= 1) return false;
  return variationsAvailable() || (_treeFollowsGame() && _appModel.canNavigateHistory());
}

void GameController::_announceVariations(const std::optional<GameVariations>& before,
                                         int lineBefore) {
  // Emits when either the shown line or the lines themselves changed.
  if (lineBefore != _lineIndex || !sameLines(before, _variations)) emit variationsChanged();
}

void GameController::_clearVariations() {
  const std::optional<GameVariations> before = _variations;
  const int lineBefore = _lineIndex;
  _variations.reset();
  _lineIndex = 0;
  _pendingVariationMove = false;
  // The first turn is noted again for the next tree.
  _firstTurnNoted = false;
  _announceVariations(before, lineBefore);
}

bool GameController::_variationsOnMoveCompletion(bool changeTurn, bool clearRedo, bool undoing) {
  const std::optional<GameVariations> before = _variations;
  const int lineBefore = _lineIndex;
  // Only a move that clears redo, outside an undo, while the tree follows the game, is recorded
  // into the tree here.
  const bool followsTree = clearRedo && !undoing && _treeFollowsGame();
  // Against the engine, the first move played over taken-back moves keeps them as line 0.
  if (followsTree && !_variations && !board.redoStack.empty()) {
    std::vector<Move> abandoned;
    // All moves before the one just played, then the redo entries from back to front. The back
    // entry is the next move, so the abandoned line stays in play order.
    for (std::size_t index = 0; index + 1 < board.moveStack.size(); ++index) {
      abandoned.push_back(_moveOf(board.moveStack[index]));
    }
    for (auto entry = board.redoStack.rbegin(); entry != board.redoStack.rend(); ++entry) {
      abandoned.push_back(_moveOf(*entry));
    }
    _variations.emplace(std::move(abandoned));
    _lineIndex = 0;
  }
  if (clearRedo) board.redoStack.clear();
  if (followsTree && changeTurn && _variations) _recordVariationMove(true);
  // Read before _recordVariationMove clears _pendingVariationMove; it tells the caller the move
  // belongs to the tree.
  const bool onLine = _pendingVariationMove || onVariation();
  if (_pendingVariationMove && changeTurn) _recordVariationMove();
  _announceVariations(before, lineBefore);
  return onLine;
}

void GameController::_recordVariationMove(bool gameOpen) {
  _pendingVariationMove = false;
  if (!_variations || board.moveStack.empty()) return;
  const std::size_t played = board.moveStack.size();
  const Move move = _moveOf(board.moveStack.back());
  // play receives the move's index, played minus one, and returns the index of the line now shown.
  _lineIndex = _variations->play(_lineIndex, static_cast<int>(played - 1), move, gameOpen);

  // The rest of the chosen line waits on the redo stack.
  const std::vector<Move>& line = _variations->lines()[static_cast<std::size_t>(_lineIndex)];
  std::size_t pushed = 0;
  for (std::size_t index = played; index < line.size(); ++index) {
    // Stops at the first move whose start tile is empty, since that line no longer fits the board.
    if (!board.tiles[static_cast<std::size_t>(line[index].from)]) break;
    board.push(line[index], false, line[index].promotionType);
    ++pushed;
  }
  // Popping in reverse leaves the next move at the back of the redo stack, and the board back at
  // the played position.
  for (; pushed > 0; --pushed) board.redoStack.push_back(board.pop());
  // A move in a finished game changes the line, so its review no longer applies.
  if (!gameOpen) _dropReview();
}

void GameController::_playVariationMove(const Move& move, bool isPromotion) {
  // The next move of the shown line only steps forward.
  if (!isPromotion && !board.redoStack.empty() && _moveOf(board.redoStack.back()) == move) {
    _appModel.playMovedSound();
    redoMove();
    return;
  }
  _noteGameFirstTurn();
  // The whole game becomes line 0; the completion tells the listeners about the new line.
  if (!_variations) _variations.emplace(_gameLineMoves());

  GameSessionController& session = _appModel.gameSession();
  const Player mover = _sideToMoveOnBoard();
  // Reopens a finished game so the move can be played, with the mover's turn set.
  _appModel.undoEndGame();
  session.setTurn(mover);

  _pendingVariationMove = true;
  _validMoves.clear();
  const MoveMeta record = board.push(move, true, move.promotionType);
  _appModel.playMovedSound();
  if (record.promotion && isPromotion) {
    // Recorded in the tree once the piece is chosen.
    _appModel.requestPromotion();
    // changeTurn is false, so the completion does not record the move yet.
    _moveCompletion(record, {.changeTurn = false});
    return;
  }
  _moveCompletion(record, {});
}

void GameController::_noteGameFirstTurn() {
  if (_firstTurnNoted) return;
  const Player turn = _appModel.gameSession().turn();
  // Derived from the current turn and the parity of the board's move count. With 3 moves on the
  // board and the opposite of X to move, X moved first. It is fixed until _clearVariations resets
  // it.
  _firstTurn = board.moveStack.size() % 2 == 0 ? turn : oppositePlayer(turn);
  _firstTurnNoted = true;
}

Player GameController::_gameTurnAt(int ply) const {
  return ply % 2 == 0 ? _firstTurn : oppositePlayer(_firstTurn);
}

// The length of the shared prefix between the line and the board's moves, stopping at the first
// difference or the shorter end.
int GameController::_commonWithBoard(const std::vector<Move>& line) const {
  const std::size_t limit = std::min(line.size(), board.moveStack.size());
  std::size_t common = 0;
  while (common < limit && _moveOf(board.moveStack[common]) == line[common]) ++common;
  return static_cast<int>(common);
}

void GameController::showVariation(int index) {
  if (!_variations || index == _lineIndex || index < 0 || index >= _variations->lineCount()) {
    return;
  }
  const std::vector<Move>& line = _variations->lines()[static_cast<std::size_t>(index)];
  int ply = 0;
  if (_appModel.isGameFinished()) {
    _noteGameFirstTurn();
    // A variation opens just after its own first move, the game at the branch point.
    ply = _commonWithBoard(line) + (index != 0 ? 1 : 0);
  } else {
    if (!lineSwitchAvailable()) return;
    // In an unfinished game, a switch goes to the end of the line.
    ply = static_cast<int>(line.size());
  }
  _showLine(index, ply);
}

void GameController::showOriginalGame() {
  if (onVariation()) showVariation(0);
}

void GameController::_showLine(int index, int ply) {
  const std::optional<GameVariations> before = _variations;
  const int lineBefore = _lineIndex;
  AppModel& model = _appModel;
  GameSessionController& session = model.gameSession();
  // A copy, so the line stays intact while the board and session change.
  const std::vector<Move> line = _variations->lines()[static_cast<std::size_t>(index)];
  ply = std::clamp(ply, 0, static_cast<int>(line.size()));

  clearHint();
  _selectedPiece = nullptr;
  _validMoves.clear();

  // Back to where the line leaves the board's moves, then along the line to its end; the
  // session's records follow the board move for move.
  const std::size_t common = static_cast<std::size_t>(_commonWithBoard(line));
  // The session drops one record per popped board move, so the two stay in step.
  while (board.moveStack.size() > common) {
    board.pop();
    if (!session.moveMetaList().empty()) session.popMoveMeta();
  }
  board.redoStack.clear();
  const Player start = _startingSide();
  const auto sideAt = [start](std::size_t at) {
    return at % 2 == 0 ? start : oppositePlayer(start);
  };
  for (std::size_t at = common; at < line.size(); ++at) {
    const Move& move = line[at];
    // Stops at a move from an empty tile, as the line cannot continue on this board.
    if (!board.tiles[static_cast<std::size_t>(move.from)]) break;
    session.pushMoveMeta(pushMoveRecord(board, move));
  }
  // Moves past ply go to the redo stack, back to front, so the next move ends up at the back.
  while (board.moveStack.size() > static_cast<std::size_t>(ply)) {
    board.redoStack.push_back(board.pop());
    if (!session.moveMetaList().empty()) session.popMoveMeta();
  }
  _lineIndex = index;

  const bool finished = model.isGameFinished();
  const bool gameLine = finished && index == 0;
  session.setGameOver(gameLine && ply == static_cast<int>(line.size()));
  session.setTurn(gameLine ? _gameTurnAt(ply) : sideAt(static_cast<std::size_t>(ply)));

  _lastMove.reset();
  if (!session.moveMetaList().empty()) _lastMove = session.moveMetaList().back().move;
  _checkTile.reset();
  const Player toMove = _sideToMoveOnBoard();
  if (board.kingInCheck(toMove)) {
    if (const ChessPiecePtr& king = board.kingOf(toMove)) _checkTile = king->tile;
  }

  _dropReview();
  notifyBoardStateChanged();
  snapSprites();
  model.update();
  // Only an unfinished game is saved here.
  if (!finished) runRecorded([&] { return model.saveGameState(); });
  refreshEvaluation();
  _announceVariations(before, lineBefore);
}

void GameController::settleVariations() {
  if (!_variations) return;
  const std::optional<GameVariations> before = _variations;
  const int lineBefore = _lineIndex;
  // The shown line is handed to makeGame, and the index returns to 0.
  _variations->makeGame(_lineIndex);
  _lineIndex = 0;
  _announceVariations(before, lineBefore);
}

std::optional<nlohmann::ordered_json> GameController::variationSnapshot() const {
  // A tree with a single line is not saved. The format is {"line": shown index, "lines": [encoded
  // moves per line]}.
  if (!_variations || _variations->lineCount() < 2) return std::nullopt;
  nlohmann::ordered_json lines = nlohmann::ordered_json::array();
  for (const std::vector<Move>& line : _variations->lines()) lines.push_back(encodeMoves(line));
  nlohmann::ordered_json snapshot = nlohmann::ordered_json::object();
  snapshot["line"] = _lineIndex;
  snapshot["lines"] = std::move(lines);
  return snapshot;
}

void GameController::restoreVariations(const std::optional<nlohmann::ordered_json>& snapshot) {
  if (!evaluationAvailable() || !snapshot || !snapshot->is_object()) return;
  const std::optional<GameVariations> before = _variations;
  const int lineBefore = _lineIndex;
  // The tree is cleared first, so any failure or mismatch below leaves no tree.
  _variations.reset();
  _lineIndex = 0;
  try {
    const auto shown = snapshot->find("line");
    const auto stored = snapshot->find("lines");
    if (shown == snapshot->end() || !shown->is_number_integer()) {
      throw StateMapFormatError("Expected the index of the line shown.");
    }
    if (stored == snapshot->end() || !stored->is_array() || stored->empty()) {
      throw StateMapFormatError("Expected a list of lines.");
    }
    std::vector<std::vector<Move>> lines;
    for (const nlohmann::ordered_json& entry : *stored) {
      if (!entry.is_array()) throw StateMapFormatError("Expected a line of move texts.");
      // Each entry is wrapped as {"moves": entry} to reuse the moves parser.
      lines.push_back(parseMoves(nlohmann::ordered_json{{"moves", entry}}));
    }
    const std::int64_t index = shown->get<std::int64_t>();
    if (index < 0 || index >= static_cast<std::int64_t>(lines.size())) {
      throw StateMapFormatError("Line index out of range.");
    }
    const bool belongsToGame = [&] {
      // A finished game is saved on its own line; the line shown must be the game's moves.
      if (_appModel.isGameFinished() && index != 0) return false;
      const std::vector<Move> game = _gameLineMoves();
      const std::vector<Move>& current = lines[static_cast<std::size_t>(index)];
      return std::ranges::equal(game, current);
    }();
    // Lines saved for another game leave the tree empty without an error.
    if (belongsToGame) {
      bool otherGame = false;
      for (const std::vector<Move>& line : lines) {
        const StoredLine check = checkStoredLine(_appModel.customSetup(), line);
        // One damaged line rejects the whole snapshot; it is logged by the catch below.
        if (check == StoredLine::damaged) {
          throw StateMapFormatError("Illegal move in a stored line.");
        }
        otherGame = otherGame || check == StoredLine::otherGame;
      }
      // A single line from another game drops the whole tree quietly.
      if (!otherGame) {
        _variations = GameVariations::fromLines(std::move(lines));
        _lineIndex = static_cast<int>(index);
      }
    }
  } catch (const std::exception& error) {
    AppLog::record(AppErrorCode::savedVariations, error);
    _variations.reset();
    _lineIndex = 0;
  }
  _announceVariations(before, lineBefore);
}

}  // namespace zorvathan
