/*
 * Holds the application state one window shares: the timers, the game session, the engine gateway,
 * the player count and sides, and the LAN and online match state. Its queries combine these to
 * decide whose turn it is, whether the board takes input and which way up it is drawn. endGame()
 * is the single point where a game's result, review orientation and statistics are settled. Every
 * change reaches the widgets through notifyListeners(), which goes silent once dispose() has run.
 */
#include "model/app_model.h"

#include <QTimer>

#include "logic/game_controller.h"

namespace zorvathan {

// The timer service and the session controller are parented to this model, so Qt deletes them with
// it.
AppModel::AppModel(std::unique_ptr<EngineGateway> engine, QObject* parent)
    : QObject(parent),
      _timers(new TimerService(this)),
      _gameSession(new GameSessionController(this)),
      _engine(std::move(engine)) {
  _timers->onTimeExpired = [this] { handleTimeExpired(); };
  // The coroutine runs until preferences.load() suspends, and the constructor returns without
  // waiting for it.
  _initialize();
}

AppModel::~AppModel() {
  if (!_disposed) dispose();
}

QCoro::Task<> AppModel::_initialize() {
  QPointer<AppModel> self(this);
  preferences.onChanged = [this] { notifyListeners(); };
  co_await preferences.load();
  // The model may have been destroyed while the preferences were loading; the QPointer is then
  // null and nothing else may touch it.
  if (!self) co_return;
  _initialized = true;
  if (_engine) {
    // Started in the background; nobody waits for it.
    initializeNativeEngine(true);
  }
  if (self) notifyListeners();
  co_return;
}

// After dispose() no listener hears from the model, even while a coroutine or timer still calls
// in.
void AppModel::notifyListeners() {
  if (_disposed) return;
  emit changed();
}

void AppModel::update() {
  _gameSession->notifyListeners();
}

// Safe to call twice; the flag also lets the destructor skip it. The AI move is cancelled first so
// that no engine reply lands on a model that is shutting down, and a pending autosave timer is
// dropped without writing.
void AppModel::dispose() {
  if (_disposed) return;
  _disposed = true;
  if (_gameController) _gameController->cancelAIMove();
  flushPendingSave();
  if (_lanNoticeTimer) _lanNoticeTimer->stop();
  if (_onlineNoticeTimer) _onlineNoticeTimer->stop();
  shutdownForAutomationExit();
  _timers->stop();
}

bool AppModel::isGameFinished() const {
  return _gameSession->gameOver() || finishedGameLocked;
}

// Any side other than player1, random included, puts the engine on player1.
Player AppModel::aiTurn() const {
  return playerSide == Player::player1 ? Player::player2 : Player::player1;
}

bool AppModel::isAIsTurn() const {
  return playerCount == 1 && _gameSession->turn() == aiTurn();
}

// A player count of 3 is engine against engine, so the engine moves on every turn.
bool AppModel::isEngineTurn() const {
  return playerCount == 3 || isAIsTurn();
}

bool AppModel::shouldAutoRunEngine() const {
  return isEngineTurn() && !isPaused() && !isGameFinished();
}

bool AppModel::isSharedDeviceGame() const {
  return playerCount == 2 && !lanState.active && !onlineState.active;
}

// Online is checked before LAN. Without a known local side, every turn counts as local.
bool AppModel::isLocalPlayersTurn() const {
  if (onlineState.active) {
    return !onlineState.localPlayer || *onlineState.localPlayer == _gameSession->turn();
  }
  if (lanState.active) {
    return !lanState.localPlayer || *lanState.localPlayer == _gameSession->turn();
  }
  return true;
}

// Online input waits while a move is being sent or the connection has a problem, so a second move
// cannot overtake the first.
bool AppModel::canAcceptLocalBoardInput() const {
  if (isGameFinished() || playerCount == 3 || isAIsTurn() || isPaused()) return false;
  if (onlineState.active && (onlineState.connectionProblem || onlineState.moveSending)) {
    return false;
  }
  return isLocalPlayersTurn();
}

// Precedence: LAN side, online side, engine against engine (never inverted), the one-player side,
// then for a finished game the stored review orientation or the reported side, then rotation by
// turn, and last the chosen side. For example, a one-player game as player2 gives true.
bool AppModel::isBoardInverted() const {
  if (lanState.localPlayer) return *lanState.localPlayer == Player::player2;
  if (onlineState.localPlayer) return *onlineState.localPlayer == Player::player2;
  if (playerCount == 3) return false;
  if (playerCount == 1) return playerSide == Player::player2;
  if (isGameFinished()) {
    if (_gameSession->reviewBoardInverted()) return *_gameSession->reviewBoardInverted();
    const std::optional<Player> report =
        lanState.reportPlayer ? lanState.reportPlayer : onlineState.reportPlayer;
    return report == Player::player2;
  }
  if (_enableRotation()) return _gameSession->turn() == Player::player2;
  return selectedSide == Player::player2;
}

bool AppModel::shouldCelebrateGameResult() const {
  return isGameFinished() && _gameSession->celebrateResult();
}

bool AppModel::hasLanConnectionIssue() const {
  return lanState.active && lanState.connectionIssue;
}

bool AppModel::canLocalPlayerPauseOnlineMatch() const {
  return !onlineState.active || !onlineState.pauseBlocked;
}

bool AppModel::canLocalPlayerResumeOnlineMatch() const {
  // Both sides must be known; only then does a player other than the one who paused get refused.
  if (!onlineState.active || !isPaused()) return true;
  return !(onlineState.localPlayer && onlineState.pausedBy &&
           *onlineState.localPlayer != *onlineState.pausedBy);
}

bool AppModel::canLocalPlayerResumeLanMatch() const {
  if (!lanState.active || !isPaused()) return true;
  return !(lanState.localPlayer && lanState.pausedBy &&
           *lanState.localPlayer != *lanState.pausedBy);
}

// A missing count changes nothing. The current limit is stored under the old mode before the new
// mode's preferred limit is loaded. For example, going from 1 player at 10 minutes to 2 players
// with twoPlayerTimeLimit 5 sets onePlayerTimeLimit to 10 and configures 5. The timers are
// reconfigured only when the limit differs.
void AppModel::setPlayerCount(std::optional<std::int64_t> count, bool notify) {
  if (!count) return;
  _savePreferredTimeLimitForMode(playerCount, _timers->timeLimit());
  playerCount = *count;
  const std::int64_t limit = _preferredTimeLimitForMode(playerCount);
  if (limit != _timers->timeLimit()) _timers->configure(static_cast<int>(limit));
  if (notify) notifyListeners();
}

void AppModel::_savePreferredTimeLimitForMode(std::int64_t mode, std::int64_t minutes) {
  switch (mode) {
    case 1: onePlayerTimeLimit = minutes; break;
    case 2: twoPlayerTimeLimit = minutes; break;
    case 3: engineVsEngineTimeLimit = minutes; break;
    default: break;
  }
}

// Any mode other than 1, 2 or 3 stores nothing and reads 0.
std::int64_t AppModel::_preferredTimeLimitForMode(std::int64_t mode) const {
  switch (mode) {
    case 1: return onePlayerTimeLimit;
    case 2: return twoPlayerTimeLimit;
    case 3: return engineVsEngineTimeLimit;
    default: return 0;
  }
}

void AppModel::setTimeLimit() {
  setTimeLimitMinutes(0);
}

void AppModel::setTimeLimitMinutes(int minutes) {
  _timers->configure(minutes);
  _savePreferredTimeLimitForMode(playerCount, minutes);
  notifyListeners();
}

// selectedSide keeps `random`, while playerSide holds only a concrete side, so choosing random
// keeps the last concrete one.
void AppModel::setPlayerSide(std::optional<Player> side) {
  if (!side) return;
  selectedSide = *side;
  if (*side != Player::random) playerSide = *side;
  notifyListeners();
}

// --- End of game -------------------------------------------------------------------------

std::optional<Player> AppModel::resolveWinnerAtGameEnd() const {
  // A winner already recorded on the session wins out. Otherwise checkmate and resignation give
  // the session's current turn, and a stalemate or any other reason gives none.
  if (_gameSession->resultWinner()) return _gameSession->resultWinner();
  if (!_gameSession->stalemate()) {
    switch (_gameSession->endReason()) {
      case GameEndReason::checkmate:
      case GameEndReason::resignation: return _gameSession->turn();
      case GameEndReason::timeout: return _resolveTimeoutWinner();
      default: break;
    }
  }
  return std::nullopt;
}

Player AppModel::effectivePerspectivePlayer() const {
  if (lanState.active && lanState.localPlayer) return *lanState.localPlayer;
  if (onlineState.active && onlineState.localPlayer) return *onlineState.localPlayer;
  return playerSide;
}

// Only games against the engine, LAN or online count; a shared-device two-player game and
// engine-against-engine games are never recorded.
bool AppModel::_shouldRecordMainMenuStats() const {
  if (playerCount == 3) return false;
  return playerCount == 1 || lanState.active || onlineState.active;
}

// wasLocked tells whether this game had already been finished once. Variations, statistics and
// clearing the saved game then happen only on the first call, while the result and orientation are
// worked out again.
void AppModel::endGame(bool silent) {
  GameSessionController& session = *_gameSession;
  if (session.gameOver()) return;
  const bool wasLocked = finishedGameLocked;

  lanState.localDrawOfferPending = false;
  lanState.peerDrawOfferPending = false;
  lanState.pendingPromotionMove.reset();

  session.setGameOver(true);
  finishedGameLocked = true;
  if (!wasLocked && _gameController) _gameController->settleVariations();

  // A LAN or online side fixes the review orientation. Without one, an orientation stored on an
  // earlier end is kept.
  std::optional<Player> sideShown = lanState.localPlayer;
  if (!sideShown) sideShown = onlineState.localPlayer;
  if (!sideShown) sideShown = lanState.reportPlayer;
  if (!sideShown) sideShown = onlineState.reportPlayer;
  if (sideShown) {
    session.setReviewBoardInverted(*sideShown == Player::player2);
  } else if (!wasLocked || !session.reviewBoardInverted()) {
    session.setReviewBoardInverted(_enableRotation() ? session.turn() == Player::player2
                                                     : selectedSide == Player::player2);
  }

  const std::optional<Player> winner = resolveWinnerAtGameEnd();
  session.setResultWinner(winner);
  const Player perspective = effectivePerspectivePlayer();
  // Engine-against-engine games have no user who can win.
  const bool userWon = playerCount != 3 && winner && *winner == perspective;
  session.setUserWon(userWon);
  // A shared-device game celebrates any decisive result, because one of the people at the device
  // won.
  session.setCelebrateResult(userWon ||
                             (isSharedDeviceGame() && !session.stalemate() && winner.has_value()));

  // The end sound waits for the sound service.

  if (!wasLocked && _shouldRecordMainMenuStats()) {
    const bool noResult =
        !winner && !session.stalemate() && session.endReason() == GameEndReason::none;
    // A game that stopped without any result (the engine's move could not be played) was
    // neither won nor lost: it is not counted.
    if (!(playerCount == 1 && noResult)) {
      const bool requestReview =
          userWon && playerCount == 1 && !lanState.active && !onlineState.active;
      _recordCompletedMainMenuGame(userWon, requestReview);
    }
  }

  // The pending autosave timer is dropped after the saved game is cleared, so it cannot write the
  // finished game back.
  if (!wasLocked) {
    _clearSavedGameState();
    flushPendingSave();
  }
  if (_gameController) _gameController->refreshEvaluation();
  if (!silent) notifyListeners();
}

void AppModel::playMovedSound() {
  // Played through the sound service once it is wired in.
}

// mainMenuStatsVersion grows with every recorded game, so a listener can tell that the statistics
// changed.
void AppModel::_recordCompletedMainMenuGame(bool won, bool /*requestReview*/) {
  // The statistics store and the review request are wired in with the main menu's statistics.
  ++_recordedGamesPlayed;
  if (won) ++_recordedGamesWon;
  ++mainMenuStatsVersion;
  notifyListeners();
}

}  // namespace zorvathan
