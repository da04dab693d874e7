#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <chrono>

#include "core/game/app_model.h"
#include "core/game/game_autosave.h"
#include "core/game/game_controller.h"
#include "core/persistence/game_state_storage.h"
#include "core/persistence/snapshot_text.h"
#include "core/platform/app_log.h"
#include "rules/move_notation.h"
#include "rules/move_record.h"
#include "rules/pending_promotion.h"

namespace zorvathan {

namespace {

constexpr std::int64_t lowestEngineLevel = 1;
constexpr std::int64_t highestEngineLevel = 5;

void requireEngineLevel(std::int64_t level) {
  if (level < lowestEngineLevel || level > highestEngineLevel) {
    throw StateMapFormatError("Engine level out of range.");
  }
}

// Clock values come from outside; a negative or absurd value must not reach the timers.
TimerService::Duration storedClock(std::int64_t ms) {
  constexpr std::int64_t longest = std::int64_t{1000} * 60 * 60 * 24 * 365;
  return std::chrono::milliseconds(std::clamp<std::int64_t>(ms, 0, longest));
}

}  // namespace

QCoro::Task<> AppModel::saveGameState(bool immediate) {
  return _autosave->save(immediate);
}

void AppModel::flushPendingSave() {
  _autosave->cancelPending();
}

bool AppModel::autosavePending() const {
  return _autosave->pending();
}

int AppModel::autosaveWrites() const {
  return _autosave->writes();
}

bool AppModel::saveFailed() const {
  return _autosave->failed();
}

void AppModel::_clearSavedGameState() {
  _autosave->clearStored();
}

QCoro::Task<> AppModel::restoreGameState() {
  return _autosave->restore();
}

void AppModel::restoreGameStateFromMap(const StateMap& state) {
  // Everything is read, checked and replayed before the running game is touched.
  StoredGameState stored = readStoredGameState(state);
  if (stored.playerCount < 1 || stored.playerCount > 3) {
    throw StateMapFormatError("Unknown game mode.");
  }
  requireEngineLevel(stored.aiDifficulty);
  requireEngineLevel(stored.engineWhiteDifficulty);
  requireEngineLevel(stored.engineBlackDifficulty);

  // The new game is built aside; it replaces the running one only when it is complete.
  auto controller = std::make_unique<GameController>(*this);
  ChessBoard& board = controller->board;
  Player turn = Player::player1;
  if (stored.customSetup) {
    board.loadCustomSetup(*stored.customSetup);
    if (stored.customSetup->sideToMove != Player::random) turn = stored.customSetup->sideToMove;
  }
  std::vector<MoveMeta> records;
  records.reserve(stored.moves.size());
  for (const Move& move : stored.moves) {
    records.push_back(pushMoveRecord(board, move));
    turn = oppositePlayer(turn);
  }
  while (board.moveStack.size() > static_cast<std::size_t>(stored.viewMoveIndex)) {
    board.redoStack.push_back(board.pop());
    records.pop_back();
    turn = oppositePlayer(turn);
  }
  if (stored.turn && *stored.turn != Player::random) turn = *stored.turn;
  // The side whose pawn waits for its piece is still to move.
  if (promotionPending(board)) turn = board.moveStack.back().movedPiece->player;

  _stopActiveGame(false);
  _restoredSession = true;
  _restoredFinishedGame = stored.gameOver || stored.finishedGameLocked;
  _importedGame = _hasUnsavedMoves = stored.importedGame;
  _librarySaveId.reset();
  _librarySaveName.reset();
  if (stored.librarySaveId) _librarySaveId = QString::fromStdString(*stored.librarySaveId);
  if (stored.librarySaveName) _librarySaveName = QString::fromStdString(*stored.librarySaveName);

  _playerCount = stored.playerCount;
  _engineState.aiDifficulty = stored.aiDifficulty;
  _engineState.engineWhiteDifficulty = stored.engineWhiteDifficulty;
  _engineState.engineBlackDifficulty = stored.engineBlackDifficulty;
  _engineState.paused = false;
  _gamePaused = stored.gamePaused;
  _playerSide = stored.playerSide;
  _selectedSide = stored.selectedSide;
  _timers->configure(stored.timeLimit);

  // Nothing of the previous game's session (promotion request, celebration) carries over.
  _gameSession->resetForNewGame();
  _gameSession->setGameOver(stored.gameOver);
  _gameSession->setStalemate(stored.stalemate);
  _gameSession->setEndReason(stored.endReason);
  _gameSession->setResultWinner(stored.resultWinner);
  _finishedGameLocked = stored.finishedGameLocked;
  _match.pausedBy = stored.lanPausedByPlayer;

  _customSetup = std::move(stored.customSetup);
  _gameSession->setMoveMetaList(std::move(records));
  _gameSession->setTurn(turn);
  GameController* restored = controller.release();
  _replaceController(restored);
  restored->snapSprites();

  _timers->setPlayer1Remaining(storedClock(stored.player1TimeLeftMs));
  _timers->setPlayer2Remaining(storedClock(stored.player2TimeLeftMs));

  // A snapshot that does not fit this game is ignored; the review searches again.
  restored->restoreEvaluations(stored.evaluation);
  restored->restoreVariations(stored.variations);
  restored->restoreDerivedState();
  // A game saved while its pawn waited for the promoted piece asks for the piece again.
  if (promotionPending(restored->board)) requestPromotion();

  // A game saved after its mating move but before its end was recorded.
  if (!isGameFinished() && !restored->board.moveStack.empty() &&
      restored->board.redoStack.empty() && restored->board.kingInCheckmate(turn)) {
    _restoredFinishedGame = true;
    _finishedGameLocked = true;
    restored->endGameWithNoLegalMoves();
  }
  if (!promotionPending(restored->board)) refreshDrawState(true);
  // A finished game keeps one side up whichever way its review goes: fixed now as its end fixes
  // it, or reaching its last move again would turn the board for the plies before it too.
  const bool sideOfItsOwn = _match.localPlayer || _match.reportPlayer;
  if (isGameFinished() && !_gameSession->reviewBoardInverted() && !sideOfItsOwn) {
    _gameSession->setReviewBoardInverted(_preferences.enableRotation()
                                             ? _gameSession->turn() == Player::player2
                                             : _selectedSide == Player::player2);
  }

  _startClocks();
  if (_gamePaused || _engineState.paused) _timers->pause();
  notifyListeners();
  if (_gameController && shouldAutoRunEngine() && !_gameSession->gameOver()) {
    _gameController->aiMove();
  }
  _scheduleBoardRotationEnable();
}

std::string AppModel::buildAnalysisSnapshot() {
  GameController* controller = _gameController;
  if (!controller) return {};
  // An ended game is described as played, not as the line being looked at.
  controller->showOriginalGame();
  const ChessBoard& board = controller->board;
  std::vector<Move> moves;
  const auto moveOf = [](const MoveStackObject& record) {
    if (!record.promotion) return Move{record.move.from, record.move.to};
    return Move{record.move.from, record.move.to,
                record.promotionType.value_or(ChessPieceType::queen)};
  };
  for (const MoveStackObject& record : board.moveStack) moves.push_back(moveOf(record));
  for (auto record = board.redoStack.rbegin(); record != board.redoStack.rend(); ++record) {
    moves.push_back(moveOf(*record));
  }

  SnapshotFacts facts;
  facts.playerCount = static_cast<int>(_playerCount);
  facts.turn = _gameSession->turn();
  if (_customSetup)
    facts.startFen = ChessBoard::fromSetup(*_customSetup).toFen(_customSetup->sideToMove);
  facts.currentFen = board.toFen(facts.turn);
  facts.timeLimit = _timers->timeLimit();
  const auto wholeMs = [](TimerService::Duration value) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(value).count();
  };
  facts.player1TimeLeftMs = wholeMs(_timers->player1Remaining());
  facts.player2TimeLeftMs = wholeMs(_timers->player2Remaining());
  facts.ended = isGameFinished();
  facts.winner = _gameSession->resultWinner();
  facts.endReason = _gameSession->endReason();
  if (board.moveStack.size() < moves.size()) {
    facts.viewingMove = static_cast<int>(board.moveStack.size());
  }
  facts.aiDifficulty = static_cast<int>(_engineState.aiDifficulty);
  facts.engineWhiteDifficulty = static_cast<int>(_engineState.engineWhiteDifficulty);
  facts.engineBlackDifficulty = static_cast<int>(_engineState.engineBlackDifficulty);
  facts.engineVsEnginePaused = _engineState.paused;
  if (_match.online.playerUserId) {
    facts.onlinePlayerId = _match.online.playerUserId->toStdString();
  }
  if (_match.online.sessionId) facts.onlineSessionId = _match.online.sessionId->toStdString();

  std::optional<std::string> resultToken;
  if (facts.ended) {
    resultToken = facts.winner == Player::player1   ? "1-0"
                  : facts.winner == Player::player2 ? "0-1"
                                                    : "1/2-1/2";
  }
  facts.moveEntries = buildMoveListEntriesForHistory(moves, resultToken, _customSetup);
  return formatSnapshotText(facts);
}

}  // namespace zorvathan
