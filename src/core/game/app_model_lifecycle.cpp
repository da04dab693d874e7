/*
 * Starts, restarts and tears down games on AppModel, and pauses and resumes them. newGame and
 * _startCustomGame take the same steps in order: stop the running game and clear its saved state,
 * reset the flags and session, configure the clocks and sides, install or reuse a GameController,
 * then refresh the draw state, start the clocks, and possibly let the engine move.
 * _replaceController is the one place where the controller pointer changes; it relays evaluation
 * changes and defers deletion of the old controller. A pause is held in one of two flags,
 * _gamePaused or _engineState.paused, chosen by player count.
 */
#include <QRandomGenerator>
#include <QTimer>

#include "core/game/app_model.h"
#include "core/game/game_controller.h"

namespace zorvathan {

namespace {

// A private copy: later changes to the caller's pieces must not reach the running game.
CustomGameSetup copyOfSetup(const CustomGameSetup& setup) {
  CustomGameSetup copy = setup;
  copy.pieces.clear();
  for (const ChessPiecePtr& piece : setup.pieces) {
    copy.pieces.push_back(std::make_shared<ChessPiece>(*piece));
  }
  return copy;
}

}  // namespace

// Any pending save is flushed first, before clearSavedState may drop the saved game.
void AppModel::_stopActiveGame(bool clearSavedState) {
  flushPendingSave();
  if (_gameController) _gameController->cancelAIMove();
  _timers->stop();
  if (clearSavedState) {
    _customSetup.reset();
    _clearSavedGameState();
  }
}

// Online ids survive only while an online match runs, and the report player only while some match
// is active. clearNetworkMatch keeps these ids for the report, and they are dropped here when the
// next game starts.
void AppModel::_clearStaleOnlineReportIds() {
  if (!_match.isOnline()) {
    _match.online.playerUserId.reset();
    _match.online.sessionId.reset();
  }
  if (!_match.active()) _match.reportPlayer.reset();
}

// In a network match, the local player's side always wins.
void AppModel::_configurePlayerSideForNewGame() {
  if (_match.active() && _match.localPlayer) {
    _playerSide = _selectedSide = *_match.localPlayer;
    return;
  }
  if (_selectedSide == Player::random) {
    // bounded(2) yields 0 or 1, and 1 picks player2.
    _playerSide = QRandomGenerator::system()->bounded(2) == 1 ? Player::player2 : Player::player1;
  } else {
    _playerSide = _selectedSide;
  }
  // Outside single-player, the side is always player1, even after a random pick.
  if (_playerCount != 1) _playerSide = Player::player1;
}

// Only a local game that is not already over is checked, and only for checkmate of the side to
// move. Such a game is locked as finished at once.
void AppModel::_classifyGameOverAtStart(GameController& controller) {
  if (_gameSession->gameOver() || _match.active()) return;
  if (!controller.board.kingInCheckmate(_gameSession->turn())) return;
  _finishedGameLocked = true;
  controller.endGameWithNoLegalMoves();
}

// Rotation animation stays off while the new board settles and is turned back on after 50 ms. The
// QPointer skips this if the session is gone by then.
void AppModel::_scheduleBoardRotationEnable() {
  _gameSession->setAnimateBoardRotation(false);
  QPointer<GameSessionController> session(_gameSession);
  QTimer::singleShot(50, _gameSession, [session] {
    if (session) session->setAnimateBoardRotation(true);
  });
}

// The controller is dropped before the flags and session are reset.
void AppModel::_clearInMemoryGameSession() {
  _replaceController(nullptr);
  _customSetup.reset();
  _gamePaused = false;
  _engineState.paused = false;
  _finishedGameLocked = false;
  _match.lan.pausedForDisconnect = false;
  _match.pausedBy.reset();
  _gameSession->resetForNewGame();
}

// Passing the current controller does nothing. The evaluation relay is always disconnected and is
// reconnected only for a non-null controller, so a deleted controller's signal never reaches this
// model.
void AppModel::_replaceController(GameController* controller) {
  if (_gameController == controller) return;
  if (_gameController) {
    GameController* old = _gameController;
    old->cancelAIMove();
    // The old controller may be on the stack (a listener starting a new game from inside a
    // move), so it goes once control is back in the event loop.
    old->deleteLater();
  }
  _gameController = controller;
  disconnect(_evaluationRelay);
  if (controller) {
    _evaluationRelay = connect(controller, &GameController::evaluationChanged, this, [this] {
      if (!_disposed) emit evaluationChanged();
    });
  }
  emit gameControllerChanged();
}

// Both callbacks return nullopt once the session is gone, so the timers never read a deleted
// session.
void AppModel::_startClocks() {
  QPointer<GameSessionController> session(_gameSession);
  _timers->start(
      [session]() -> std::optional<Player> {
        if (!session) return std::nullopt;
        return session->turn();
      },
      [this, session]() -> std::optional<bool> {
        if (!session) return std::nullopt;
        return session->gameOver() || _finishedGameLocked;
      });
}

void AppModel::newGame() {
  _stopActiveGame(true);
  _clearStaleOnlineReportIds();
  _restoredSession = _restoredFinishedGame = _hasUnsavedMoves = _importedGame = false;
  _librarySaveId.reset();
  _librarySaveName.reset();
  _customSetup.reset();
  _gamePaused = false;
  _engineState.paused = false;
  _finishedGameLocked = false;
  _gameSession->resetForNewGame();
  _timers->configure(timeLimit());
  _configurePlayerSideForNewGame();
  _replaceController(new GameController(*this));
  refreshDrawState(false);
  _startClocks();
  _gameController->refreshEvaluation();
  // On a fresh board, the engine moves first only when it should run by itself and the game is not
  // already over.
  if (shouldAutoRunEngine() && !_gameSession->gameOver()) _gameController->aiMove();
  _scheduleBoardRotationEnable();
}

void AppModel::newCustomGame(const CustomGameSetup& setup) {
  _startCustomGame(setup, false, true);
}

void AppModel::restartCustomGameInPlace(const CustomGameSetup& setup, bool startEngine) {
  _startCustomGame(setup, true, startEngine);
}

// inPlace keeps the current controller and the online report ids, and clears the pauser. Otherwise
// a new controller is built and the old one is replaced. _customSetup receives its own copy, so it
// shares no pieces with the local setup.
void AppModel::_startCustomGame(const CustomGameSetup& chosen, bool inPlace, bool startEngine) {
  // Taken first: a restart is given the running game's own setup, which stopping it drops.
  CustomGameSetup setup = copyOfSetup(chosen);
  _stopActiveGame(true);
  if (!inPlace) _clearStaleOnlineReportIds();
  _restoredSession = _restoredFinishedGame = _hasUnsavedMoves = _importedGame = false;
  _librarySaveId.reset();
  _librarySaveName.reset();
  _customSetup = copyOfSetup(setup);
  _gamePaused = false;
  _engineState.paused = false;
  _finishedGameLocked = false;
  if (inPlace) _match.pausedBy.reset();
  _gameSession->resetForNewGame();
  _gameSession->setTurn(setup.sideToMove);
  _timers->configure(timeLimit());
  _configurePlayerSideForNewGame();

  // When inPlace is set but no controller exists, a new controller is built as in a normal start.
  GameController* controller = inPlace ? _gameController.data() : nullptr;
  if (controller) {
    controller->cancelAIMove();
    controller->resetSelectionState();
    controller->board.loadCustomSetup(*_customSetup);
    controller->restoreDerivedState();
    controller->reloadPieces();
  } else {
    controller = new GameController(*this);
    controller->board.loadCustomSetup(*_customSetup);
    controller->restoreDerivedState();
    _replaceController(controller);
  }

  refreshDrawState(true);
  // Checked after the draw state is refreshed, so a setup that is mated from the start ends before
  // the clocks start.
  _classifyGameOverAtStart(*controller);
  controller->refreshEvaluation();
  _startClocks();
  if (startEngine && shouldAutoRunEngine() && !_gameSession->gameOver()) controller->aiMove();
  _scheduleBoardRotationEnable();
}

// clearNetworkMatch is told not to notify, so listeners hear at most once, at the end, and only
// when notify is set.
void AppModel::exitChessView(bool notify) {
  flushPendingSave();
  _stopActiveGame(true);
  _clearInMemoryGameSession();
  clearNetworkMatch(false);
  if (notify) notifyListeners();
}

// With three players, only the engine's pause flag is set; otherwise the game's pause flag is set.
// A finished, locked or already paused game is left as it is.
void AppModel::pauseMatch() {
  if (_gameSession->gameOver() || _finishedGameLocked || isPaused()) return;
  if (_playerCount == 3) {
    _engineState.paused = true;
  } else {
    _gamePaused = true;
  }
  if (_gameController) _gameController->cancelAIMove();
  _timers->pause();
  notifyListeners();
}

// Both pause flags are cleared whichever one was set. Listeners are notified before the engine is
// asked to move.
void AppModel::resumeMatch() {
  if (_gameSession->gameOver() || _finishedGameLocked || !isPaused()) return;
  _gamePaused = false;
  _engineState.paused = false;
  _timers->resume();
  notifyListeners();
  if (shouldAutoRunEngine() && _gameController) _gameController->aiMove();
}

void AppModel::toggleMatchPause() {
  if (isPaused()) {
    resumeMatch();
  } else {
    pauseMatch();
  }
}

}  // namespace zorvathan
