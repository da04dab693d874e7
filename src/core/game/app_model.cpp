#include "core/game/app_model.h"

#include <QTimer>

#include "core/game/game_controller.h"
#include "core/platform/app_log.h"
#include "core/platform/main_menu_stats_storage.h"
#include "core/platform/platform_support.h"
#include "core/platform/store_services.h"

namespace zorvathan {

AppModel::AppModel(std::unique_ptr<EngineGateway> engine, QObject* parent)
    : AppModel(AppModelServices{.engine = std::move(engine),
                                .audioBackend = nullptr,
                                .screenAwakeController = nullptr},
               parent) {}

AppModel::AppModel(AppModelServices services, QObject* parent)
    : QObject(parent),
      _audio(std::make_unique<AudioService>(std::move(services.audioBackend))),
      _screenAwake(services.screenAwakeController ? std::make_unique<ScreenAwakeService>(
                                                        std::move(services.screenAwakeController))
                                                  : std::make_unique<ScreenAwakeService>()),
      _timers(new TimerService(this)),
      _gameSession(new GameSessionController(this)),
      _engine(std::move(services.engine)) {
  preferences.onChanged = [this] { _onPreferencesChanged(); };
  _timers->onTimeExpired = [this] { handleTimeExpired(); };
  _audio->setEnabled(preferences.soundEnabled());
  _watchEngineStatus();
  _initialize();
}

AppModel::~AppModel() {
  if (!_disposed) dispose();
  preferences.onChanged = nullptr;
}

void AppModel::_onPreferencesChanged() {
  _audio->setEnabled(preferences.soundEnabled());
  notifyListeners();
}

QCoro::Task<> AppModel::_initialize() {
  QPointer<AppModel> self(this);
  try {
    QCoro::Task<> loading = preferences.load();
    co_await std::move(loading);
  } catch (const std::exception& error) {
    // The defaults stay in force; the application must still start.
    qWarning("preferences not loaded: %s", error.what());
  }
  if (!self || _disposed) co_return;
  _initialized = true;
  _initializeNativeEngineOnStartup();
  notifyListeners();
}

QCoro::Task<> AppModel::_initializeNativeEngineOnStartup() {
  QPointer<AppModel> self(this);
  const bool start = co_await shouldInitializeNativeEngineOnStartup();
  // A model disposed meanwhile must not leave an engine running.
  if (!self || _disposed || !start) co_return;
  QCoro::Task<bool> starting = initializeNativeEngine(true);
  co_await std::move(starting);
}

void AppModel::notifyListeners() {
  if (_disposed) return;
  emit changed();
}

void AppModel::update() {
  _gameSession->notifyListeners();
}

void AppModel::dispose() {
  if (_disposed) return;
  _disposed = true;
  if (_gameController) _gameController->cancelAIMove();
  flushPendingSave();
  if (_lanNoticeTimer) _lanNoticeTimer->stop();
  if (_onlineNoticeTimer) _onlineNoticeTimer->stop();
  _audio->dispose();
  shutdownForAutomationExit();
  _screenAwake->dispose();
  _timers->stop();
}

bool AppModel::isGameFinished() const {
  return _gameSession->gameOver() || finishedGameLocked;
}

Player AppModel::aiTurn() const {
  return playerSide == Player::player1 ? Player::player2 : Player::player1;
}

bool AppModel::isAIsTurn() const {
  return playerCount == 1 && _gameSession->turn() == aiTurn();
}

bool AppModel::isEngineTurn() const {
  return playerCount == 3 || isAIsTurn();
}

bool AppModel::shouldAutoRunEngine() const {
  return isEngineTurn() && !isPaused() && !isGameFinished();
}

bool AppModel::isSharedDeviceGame() const {
  return playerCount == 2 && !lanState.active && !onlineState.active;
}

bool AppModel::isLocalPlayersTurn() const {
  if (onlineState.active) {
    return !onlineState.localPlayer || *onlineState.localPlayer == _gameSession->turn();
  }
  if (lanState.active) {
    return !lanState.localPlayer || *lanState.localPlayer == _gameSession->turn();
  }
  return true;
}

bool AppModel::canAcceptLocalBoardInput() const {
  if (isGameFinished() || playerCount == 3 || isAIsTurn() || isPaused()) return false;
  if (onlineState.active && (onlineState.connectionProblem || onlineState.moveSending)) {
    return false;
  }
  return isLocalPlayersTurn();
}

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
  if (preferences.enableRotation()) return _gameSession->turn() == Player::player2;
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
  if (!onlineState.active || !isPaused()) return true;
  return !(onlineState.localPlayer && onlineState.pausedBy &&
           *onlineState.localPlayer != *onlineState.pausedBy);
}

bool AppModel::canLocalPlayerResumeLanMatch() const {
  if (!lanState.active || !isPaused()) return true;
  return !(lanState.localPlayer && lanState.pausedBy &&
           *lanState.localPlayer != *lanState.pausedBy);
}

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

QCoro::Task<> AppModel::setTheme(int index) {
  return preferences.setTheme(index);
}

QCoro::Task<> AppModel::setBoardTheme(int index) {
  return preferences.setBoardTheme(index);
}

QCoro::Task<> AppModel::setPieceTheme(int index) {
  return preferences.setPieceTheme(index);
}

void AppModel::setSoundEnabled(bool enabled) {
  preferences.setSoundEnabled(enabled);
  _audio->setEnabled(enabled);
}

QCoro::Task<> AppModel::setKeepScreenAwakeDuringGames(bool on) {
  return preferences.setKeepScreenAwakeDuringGames(on);
}

QCoro::Task<> AppModel::setMultiThreadedEngine(bool on) {
  return preferences.setMultiThreadedEngine(on);
}

QCoro::Task<> AppModel::setShowHints(bool on) {
  return preferences.setShowHints(on);
}

QCoro::Task<> AppModel::setEnableRotation(bool on) {
  return preferences.setEnableRotation(on);
}

QCoro::Task<> AppModel::setEvaluationDuringGame(bool on) {
  QPointer<AppModel> self(this);
  QCoro::Task<> storing = preferences.setEvaluationDuringGame(on);
  co_await std::move(storing);
  if (!self || _disposed) co_return;
  if (_gameController) _gameController->refreshEvaluation();
}

QCoro::Task<> AppModel::setLanguageCode(QString code) {
  QPointer<AppModel> self(this);
  QCoro::Task<> storing = preferences.setLanguageCode(std::move(code));
  co_await std::move(storing);
  if (self) notifyListeners();
}

QCoro::Task<> AppModel::setHasSeenOnboarding() {
  return preferences.setHasSeenOnboarding();
}

QCoro::Task<> AppModel::setLastSeenWhatsNewVersion() {
  return preferences.setLastSeenWhatsNewVersion();
}

QCoro::Task<> AppModel::setDismissedLinuxUpdateVersion(QString version) {
  return preferences.setDismissedLinuxUpdateVersion(std::move(version));
}

QCoro::Task<> AppModel::resetSettingsToDefaults() {
  QPointer<AppModel> self(this);
  QCoro::Task<> resetting = preferences.resetToDefaults();
  co_await std::move(resetting);
  if (!self) co_return;
  _audio->setEnabled(preferences.soundEnabled());
  notifyListeners();
}

void AppModel::updateScreenAwakeForChessView(bool visible) {
  if (_disposed) return;
  const bool on =
      _initialized && visible && preferences.keepScreenAwakeDuringGames() && !isGameFinished();
  _screenAwake->setEnabled(on);
}

void AppModel::setPlayerSide(std::optional<Player> side) {
  if (!side) return;
  selectedSide = *side;
  if (*side != Player::random) playerSide = *side;
  notifyListeners();
}

// --- End of game -------------------------------------------------------------------------

std::optional<Player> AppModel::resolveWinnerAtGameEnd() const {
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

bool AppModel::_shouldRecordMainMenuStats() const {
  if (playerCount == 3) return false;
  return playerCount == 1 || lanState.active || onlineState.active;
}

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

  std::optional<Player> sideShown = lanState.localPlayer;
  if (!sideShown) sideShown = onlineState.localPlayer;
  if (!sideShown) sideShown = lanState.reportPlayer;
  if (!sideShown) sideShown = onlineState.reportPlayer;
  if (sideShown) {
    session.setReviewBoardInverted(*sideShown == Player::player2);
  } else if (!wasLocked || !session.reviewBoardInverted()) {
    session.setReviewBoardInverted(preferences.enableRotation() ? session.turn() == Player::player2
                                                                : selectedSide == Player::player2);
  }

  const std::optional<Player> winner = resolveWinnerAtGameEnd();
  session.setResultWinner(winner);
  const Player perspective = effectivePerspectivePlayer();
  const bool userWon = playerCount != 3 && winner && *winner == perspective;
  session.setUserWon(userWon);
  session.setCelebrateResult(userWon ||
                             (isSharedDeviceGame() && !session.stalemate() && winner.has_value()));

  if (!wasLocked && session.endReason() != GameEndReason::aborted) {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    _audio->playGameEndSound(
        lanState.active, duration_cast<milliseconds>(_timers->player1Remaining()),
        duration_cast<milliseconds>(_timers->player2Remaining()), perspective, playerCount == 1,
        session.stalemate(), session.turn(), winner, onlineState.active);
  }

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

  if (!wasLocked) {
    _clearSavedGameState();
    flushPendingSave();
  }
  if (_gameController) _gameController->refreshEvaluation();
  if (!silent) notifyListeners();
}

void AppModel::playMovedSound() {
  _audio->playMovedSound();
}

QCoro::Task<> AppModel::_recordCompletedMainMenuGame(bool won, bool requestReview) {
  QPointer<AppModel> self(this);
  const MainMenuStats stats = co_await MainMenuStatsStorage::recordCompletedGame(won);
  if (!self || _disposed) co_return;
  ++mainMenuStatsVersion;
  notifyListeners();
  if (requestReview) co_await StoreReviewService::maybeRequestReviewAfterWin(stats.gamesPlayed);
}

}  // namespace zorvathan
