/*
 * Central application model that joins preferences, clocks, audio, the screen-awake service,
 * autosave, match state and the engine. The constructor wires the child signals so nothing is
 * emitted once dispose() has run, then starts _initialize(), which loads preferences and only
 * afterwards starts the engine, if allowed. Preference setters pass their write through
 * _storingPreferences(), which reports failures once per run of failures. endGame() finishes a
 * game once: it fixes the review orientation, settles the winner and celebration, and plays the
 * sound. It also counts the game for the main-menu stats and clears the saved state.
 */
#include "core/game/app_model.h"

#include <QTimer>

#include "core/game/game_autosave.h"
#include "core/game/game_controller.h"
#include "core/platform/app_log.h"
#include "core/platform/main_menu_stats_storage.h"
#include "core/platform/platform_support.h"
#include "core/platform/preferences_store.h"
#include "core/platform/recorded_task.h"
#include "core/platform/store_services.h"

namespace zorvathan {

// Builds the model with no audio backend and no screen-awake controller, leaving those services to
// their defaults.
AppModel::AppModel(std::unique_ptr<EngineGateway> engine, QObject* parent)
    : AppModel(AppModelServices{.engine = std::move(engine),
                                .audioBackend = nullptr,
                                .screenAwakeController = nullptr},
               parent) {}

AppModel::AppModel(AppModelServices services, QObject* parent)
    : QObject(parent),
      _timings(services.timings),
      _audio(std::make_unique<AudioService>(std::move(services.audioBackend))),
      _screenAwake(services.screenAwakeController ? std::make_unique<ScreenAwakeService>(
                                                        std::move(services.screenAwakeController))
                                                  : std::make_unique<ScreenAwakeService>()),
      _timers(new TimerService(this)),
      _gameSession(new GameSessionController(this)),
      _engine(std::move(services.engine)),
      _autosave(new GameAutosave(*this, services.timings.autosaveDelay)),
      _engineStartAllowed(services.engineStartsWithModel) {
  // Any preference change re-applies the sound setting and notifies listeners.
  _preferences.onChanged = [this] { _onPreferencesChanged(); };
  connect(_autosave, &GameAutosave::failedChanged, this, &AppModel::saveFailedChanged);
  connect(_gameSession, &GameSessionController::changed, this, [this] {
    if (!_disposed) emit gameStateChanged();
  });
  connect(_timers, &TimerService::changed, this, [this] {
    if (!_disposed) emit clocksChanged();
  });
  _timers->onTimeExpired = [this] { _handleTimeExpired(); };
  _audio->setEnabled(_preferences.soundEnabled());
  _watchEngineStatus();
  runRecorded([this] { return _initialize(); });
}

AppModel::~AppModel() {
  if (!_disposed) dispose();
  // Cleared so that the preferences can no longer call back into a destroyed model.
  _preferences.onChanged = nullptr;
}

void AppModel::_onPreferencesChanged() {
  _audio->setEnabled(_preferences.soundEnabled());
  notifyListeners();
}

QCoro::Task<> AppModel::_initialize() {
  QPointer<AppModel> self(this);
  try {
    QCoro::Task<> loading = _preferences.load();
    co_await std::move(loading);
  } catch (const std::exception& error) {
    // What was read stays in force; the application must still start.
    if (self && !_disposed) _preferencesNotStored(error);
  }
  // Stops if the model was destroyed or disposed while preferences were loading.
  if (!self || _disposed) co_return;
  _initialized = true;
  // The engine starts only after preferences are loaded. If starting is allowed later,
  // allowEngineStart() starts it instead, so these two paths start it once between them.
  if (_engineStartAllowed) runRecorded([this] { return _initializeNativeEngineOnStartup(); });
  notifyListeners();
}

void AppModel::allowEngineStart() {
  if (_engineStartAllowed) return;
  _engineStartAllowed = true;
  // Before initialization ends, setting the flag is enough, because _initialize() reads it after
  // loading.
  if (_initialized && !_disposed)
    runRecorded([this] { return _initializeNativeEngineOnStartup(); });
}

QCoro::Task<> AppModel::_initializeNativeEngineOnStartup() {
  QPointer<AppModel> self(this);
  const bool start = co_await shouldInitializeNativeEngineOnStartup();
  // A model disposed meanwhile must not leave an engine running.
  if (!self || _disposed || !start) co_return;
  QCoro::Task<bool> starting = initializeNativeEngine(true);
  co_await std::move(starting);
}

GameController* AppModel::gameController() const { return _gameController; }

void AppModel::notifyListeners() {
  if (_disposed) return;
  emit changed();
}

void AppModel::update() {
  _gameSession->notifyListeners();
}

void AppModel::dispose() {
  if (_disposed) return;
  // Marked first, so the connected lambdas and notifyListeners() stay silent during and after the
  // teardown.
  _disposed = true;
  if (_gameController) _gameController->cancelAIMove();
  // Flushed before the services shut down, so a pending autosave is written rather than lost.
  flushPendingSave();
  if (_lanNoticeTimer) _lanNoticeTimer->stop();
  if (_onlineNoticeTimer) _onlineNoticeTimer->stop();
  runRecorded([this] { return _audio->dispose(); });
  runRecorded([this] { return shutdownForAutomationExit(); });
  runRecorded([this] { return _screenAwake->dispose(); });
  _timers->stop();
}

bool AppModel::isGameFinished() const {
  return _gameSession->gameOver() || _finishedGameLocked;
}

Player AppModel::aiTurn() const {
  return _playerSide == Player::player1 ? Player::player2 : Player::player1;
}

bool AppModel::isAIsTurn() const {
  // A _playerCount of 1 is the game against the engine, 2 is two players and 3 is the engine
  // against itself.
  return _playerCount == 1 && _gameSession->turn() == aiTurn();
}

bool AppModel::_isEngineTurn() const {
  return _playerCount == 3 || isAIsTurn();
}

bool AppModel::shouldAutoRunEngine() const {
  return _isEngineTurn() && !isPaused() && !isGameFinished();
}

bool AppModel::isSharedDeviceGame() const {
  return _playerCount == 2 && !_match.active();
}

bool AppModel::_isLocalPlayersTurn() const {
  if (!_match.active()) return true;
  return !_match.localPlayer || *_match.localPlayer == _gameSession->turn();
}

bool AppModel::canAcceptLocalBoardInput() const {
  // Input is refused when the game is over, when the engine plays both sides or the engine's side
  // is to move, or when the game is paused.
  if (isGameFinished() || _playerCount == 3 || isAIsTurn() || isPaused()) return false;
  // A networked online match also blocks input while the connection has a problem, a move is still
  // being submitted, or the position was refused.
  if (_match.isOnline() && (_match.online.connectionProblem || _match.moveSubmissionPending ||
                            _match.online.positionRefused)) {
    return false;
  }
  return _isLocalPlayersTurn();
}

bool AppModel::isBoardInverted() const {
  // The orientation is chosen by priority. A networked local side comes first.
  // Engine-versus-engine is never inverted, and a game against the engine follows the player's
  // side. A finished game keeps its stored review orientation, else it uses the report player.
  // Rotation follows the side to move, and otherwise the selected side decides. For example, a
  // shared-device game with rotation on and player2 to move is shown inverted.
  if (_match.localPlayer) return *_match.localPlayer == Player::player2;
  if (_playerCount == 3) return false;
  if (_playerCount == 1) return _playerSide == Player::player2;
  if (isGameFinished()) {
    if (_gameSession->reviewBoardInverted()) return *_gameSession->reviewBoardInverted();
    return _match.reportPlayer == Player::player2;
  }
  if (_preferences.enableRotation()) return _gameSession->turn() == Player::player2;
  return _selectedSide == Player::player2;
}

bool AppModel::shouldCelebrateGameResult() const {
  return isGameFinished() && _gameSession->celebrateResult();
}

bool AppModel::hasLanConnectionIssue() const {
  return _match.isLan() && _match.lan.connectionIssue;
}

bool AppModel::canLocalPlayerPauseNetworkMatch() const {
  return !_match.isOnline() || !_match.online.pauseBlocked;
}

void AppModel::setPlayerCount(std::optional<std::int64_t> count, bool notify) {
  if (!count) return;
  // The current limit is saved under the old mode before switching. Example: mode 1 at 10 minutes
  // switching to mode 2, which stored 5, keeps 10 for mode 1 and reconfigures the clocks to 5.
  setPreferredTimeLimit(_playerCount, _timers->timeLimit());
  _playerCount = *count;
  const std::int64_t limit = _preferredTimeLimit(_playerCount);
  // The clocks are reconfigured only when the limit differs from the current one.
  if (limit != _timers->timeLimit()) _timers->configure(static_cast<int>(limit));
  if (notify) notifyListeners();
}

void AppModel::setPreferredTimeLimit(std::int64_t mode, std::int64_t minutes) {
  // Only modes 1 to 3 are stored; any other mode is ignored here and reads back as 0.
  switch (mode) {
    case 1: _onePlayerTimeLimit = minutes; break;
    case 2: _twoPlayerTimeLimit = minutes; break;
    case 3: _engineVsEngineTimeLimit = minutes; break;
    default: break;
  }
}

std::int64_t AppModel::_preferredTimeLimit(std::int64_t mode) const {
  switch (mode) {
    case 1: return _onePlayerTimeLimit;
    case 2: return _twoPlayerTimeLimit;
    case 3: return _engineVsEngineTimeLimit;
    default: return 0;
  }
}

void AppModel::setTimeLimit() {
  setTimeLimitMinutes(0);
}

void AppModel::setTimeLimitMinutes(int minutes) {
  _timers->configure(minutes);
  setPreferredTimeLimit(_playerCount, minutes);
  notifyListeners();
}

QCoro::Task<> AppModel::_storingPreferences(QCoro::Task<> writing) {
  QPointer<AppModel> self(this);
  try {
    co_await std::move(writing);
  } catch (const PreferencesStoreError& error) {
    if (self && !_disposed) _preferencesNotStored(error);
    co_return;
  }
  // A successful write clears the flag, so the next failure is announced again.
  if (self) _preferencesWriteFailing = false;
}

void AppModel::_preferencesNotStored(const std::exception& error) {
  AppLog::record(AppErrorCode::preferencesWrite, error);
  // Every failure is logged, but preferencesNotSaved is emitted only for the first failure of a
  // run.
  if (_preferencesWriteFailing) return;
  _preferencesWriteFailing = true;
  // Queued, so listeners hear of it after the current call returns. It is skipped if the model was
  // disposed by then.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (!_disposed) emit preferencesNotSaved();
      },
      Qt::QueuedConnection);
}

QCoro::Task<> AppModel::setTheme(int index) {
  QCoro::Task<> storing = _preferences.setTheme(index);
  return _storingPreferences(std::move(storing));
}

QCoro::Task<> AppModel::setBoardTheme(int index) {
  QCoro::Task<> storing = _preferences.setBoardTheme(index);
  return _storingPreferences(std::move(storing));
}

QCoro::Task<> AppModel::setPieceTheme(int index) {
  QCoro::Task<> storing = _preferences.setPieceTheme(index);
  return _storingPreferences(std::move(storing));
}

void AppModel::setSoundEnabled(bool enabled) {
  QCoro::Task<> storing = _preferences.setSoundEnabled(enabled);
  runRecorded([&] { return _storingPreferences(std::move(storing)); });
  // A write that failed put the setting back.
  _audio->setEnabled(_preferences.soundEnabled());
}

QCoro::Task<> AppModel::setKeepScreenAwakeDuringGames(bool on) {
  QCoro::Task<> storing = _preferences.setKeepScreenAwakeDuringGames(on);
  return _storingPreferences(std::move(storing));
}

QCoro::Task<> AppModel::setMultiThreadedEngine(bool on) {
  QCoro::Task<> storing = _preferences.setMultiThreadedEngine(on);
  return _storingPreferences(std::move(storing));
}

QCoro::Task<> AppModel::setShowHints(bool on) {
  QCoro::Task<> storing = _preferences.setShowHints(on);
  return _storingPreferences(std::move(storing));
}

QCoro::Task<> AppModel::setEnableRotation(bool on) {
  QCoro::Task<> storing = _preferences.setEnableRotation(on);
  return _storingPreferences(std::move(storing));
}

QCoro::Task<> AppModel::setEvaluationDuringGame(bool on) {
  QPointer<AppModel> self(this);
  QCoro::Task<> storing = _preferences.setEvaluationDuringGame(on);
  QCoro::Task<> told = _storingPreferences(std::move(storing));
  co_await std::move(told);
  if (!self || _disposed) co_return;
  // The stored setting changes whether an evaluation is shown, so the current game refreshes it.
  if (_gameController) _gameController->refreshEvaluation();
}

QCoro::Task<> AppModel::setLanguageCode(QString code) {
  QPointer<AppModel> self(this);
  QCoro::Task<> storing = _preferences.setLanguageCode(std::move(code));
  QCoro::Task<> told = _storingPreferences(std::move(storing));
  co_await std::move(told);
  if (self) notifyListeners();
}

QCoro::Task<> AppModel::setHasSeenOnboarding() {
  QCoro::Task<> storing = _preferences.setHasSeenOnboarding();
  return _storingPreferences(std::move(storing));
}

QCoro::Task<> AppModel::setLastSeenWhatsNewVersion() {
  QCoro::Task<> storing = _preferences.setLastSeenWhatsNewVersion();
  return _storingPreferences(std::move(storing));
}

QCoro::Task<> AppModel::setDismissedLinuxUpdateVersion(QString version) {
  QCoro::Task<> storing = _preferences.setDismissedLinuxUpdateVersion(std::move(version));
  return _storingPreferences(std::move(storing));
}

QCoro::Task<> AppModel::resetSettingsToDefaults() {
  QPointer<AppModel> self(this);
  QCoro::Task<> resetting = _preferences.resetToDefaults();
  QCoro::Task<> told = _storingPreferences(std::move(resetting));
  co_await std::move(told);
  if (!self) co_return;
  // The defaults may change the sound setting, so the audio service is updated to match.
  _audio->setEnabled(_preferences.soundEnabled());
  notifyListeners();
}

void AppModel::updateScreenAwakeForChessView(bool visible) {
  if (_disposed) return;
  // The screen stays awake only after initialization, while the chess view is visible, the
  // preference is on and the game is still running.
  const bool on =
      _initialized && visible && _preferences.keepScreenAwakeDuringGames() && !isGameFinished();
  runRecorded([this, on] { return _screenAwake->setEnabled(on); });
}

void AppModel::setPlayerSide(std::optional<Player> side) {
  if (!side) return;
  _selectedSide = *side;
  // Choosing random keeps it as the selection, while _playerSide keeps the last concrete side.
  if (*side != Player::random) _playerSide = *side;
  notifyListeners();
}

// --- End of game -------------------------------------------------------------------------

std::optional<Player> AppModel::_resolveWinnerAtGameEnd() const {
  // A winner already stored takes precedence. Otherwise, checkmate and resignation give the side
  // that turn() reports, and time-outs are decided separately. A stalemate or any other reason
  // gives no winner.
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

Player AppModel::_effectivePerspectivePlayer() const {
  if (_match.active() && _match.localPlayer) return *_match.localPlayer;
  return _playerSide;
}

bool AppModel::_shouldRecordMainMenuStats() const {
  // Engine-versus-engine games are never counted. A game against the engine always is, and a
  // two-player game only when it is a networked match.
  if (_playerCount == 3) return false;
  return _playerCount == 1 || _match.active();
}

void AppModel::endGame(bool silent) {
  GameSessionController& session = *_gameSession;
  // Calling it again for a game that is already over does nothing.
  if (session.gameOver()) return;
  // A game that was locked earlier is finishing again. The one-time effects (variations, sound,
  // stats, clearing the save) are skipped for it.
  const bool wasLocked = _finishedGameLocked;

  _match.localDrawOfferPending = false;
  _match.peerDrawOfferPending = false;
  _match.pendingPromotionMove.reset();

  session.setGameOver(true);
  _finishedGameLocked = true;
  if (!wasLocked && _gameController) _gameController->settleVariations();

  std::optional<Player> sideShown = _match.localPlayer;
  if (!sideShown) sideShown = _match.reportPlayer;
  if (sideShown) {
    session.setReviewBoardInverted(*sideShown == Player::player2);
  } else if (!wasLocked || !session.reviewBoardInverted()) {
    session.setReviewBoardInverted(_preferences.enableRotation() ? session.turn() == Player::player2
                                                                : _selectedSide == Player::player2);
  }

  const std::optional<Player> winner = _resolveWinnerAtGameEnd();
  session.setResultWinner(winner);
  const Player perspective = _effectivePerspectivePlayer();
  // userWon is never set in engine-versus-engine games.
  const bool userWon = _playerCount != 3 && winner && *winner == perspective;
  session.setUserWon(userWon);
  // Celebration happens when the user won, or in a shared-device game that ended with a winner
  // rather than a stalemate.
  session.setCelebrateResult(userWon ||
                             (isSharedDeviceGame() && !session.stalemate() && winner.has_value()));

  // Aborted games end without a sound.
  if (!wasLocked && session.endReason() != GameEndReason::aborted) {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    _audio->playGameEndSound(
        _match.isLan(), duration_cast<milliseconds>(_timers->player1Remaining()),
        duration_cast<milliseconds>(_timers->player2Remaining()), perspective, _playerCount == 1,
        session.stalemate(), session.turn(), winner, _match.isOnline());
  }

  if (!wasLocked) _countFinishedGame(winner, userWon);

  if (!wasLocked) {
    // The saved game is cleared and the pending save flushed at once, so the finished game is not
    // restored as a running one.
    _clearSavedGameState();
    flushPendingSave();
  }
  if (_gameController) _gameController->refreshEvaluation();
  if (!silent) notifyListeners();
}

void AppModel::playMovedSound() {
  _audio->playMovedSound();
}

void AppModel::_countFinishedGame(std::optional<Player> winner, bool userWon) {
  if (!_shouldRecordMainMenuStats()) return;
  const GameSessionController& session = *_gameSession;
  const bool noResult =
      !winner && !session.stalemate() && session.endReason() == GameEndReason::none;
  // A game that stopped without any result (the engine's move could not be played) was
  // neither won nor lost: it is not counted.
  if (_playerCount == 1 && noResult) return;
  // A store review is requested only after a win against the engine outside a networked match.
  const bool requestReview = userWon && _playerCount == 1 && !_match.active();
  runRecorded([this, userWon, requestReview] {
    return _recordCompletedMainMenuGame(userWon, requestReview);
  });
}

QCoro::Task<> AppModel::_recordCompletedMainMenuGame(bool won, bool requestReview) {
  QPointer<AppModel> self(this);
  const MainMenuStats stats = co_await MainMenuStatsStorage::recordCompletedGame(won);
  if (!self || _disposed) co_return;
  announceMainMenuStatsChanged();
  // Stats are announced before the review request, so the menu is up to date even if the request
  // takes a while.
  if (requestReview) co_await StoreReviewService::maybeRequestReviewAfterWin(stats.gamesPlayed);
}

void AppModel::announceMainMenuStatsChanged() {
  // The version advances even after dispose(); only the signals are suppressed.
  ++_mainMenuStatsVersion;
  if (_disposed) return;
  emit mainMenuStatsChanged();
  notifyListeners();
}

void AppModel::linkToLibraryEntry(QString id, std::optional<QString> name) {
  _librarySaveId = std::move(id);
  _librarySaveName = std::move(name);
  // A game linked to a library entry no longer counts as imported.
  _importedGame = false;
}

}  // namespace zorvathan
