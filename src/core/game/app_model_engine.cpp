/*
 * Connects the model to its optional engine gateway: starting and stopping it, relaying its
 * status, and deriving each turn's difficulty, thread count, think time and move delay from the
 * engine state, preferences and timings. Without a gateway the status reads unavailable and
 * start-up reports false.
 */
#include <algorithm>
#include <thread>

#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "core/platform/app_log.h"

namespace zorvathan {

QCoro::Task<bool> AppModel::initializeNativeEngine(bool silent) {
  // This is set before the gateway check, so the engine counts as started even when there is none.
  _engineInitialized = true;
  if (!_engine) co_return false;
  co_return co_await _engine->initialize(silent);
}

void AppModel::markNativeEngineUnavailable(const QString& /*reason*/) {
  // The engine service does not keep the reason.
  if (_engine) _engine->markUnavailable();
}

void AppModel::_watchEngineStatus() {
  if (!_engine) return;
  _engineStatusSeen = _engine->status();
  // The engine lives as long as this model, so the listener is never left behind.
  _engine->addStatusListener([this] {
    const NativeEngineStatus now = _engine->status();
    // Listeners hear only real status changes, and a repeated report of the same status is
    // dropped.
    if (now == _engineStatusSeen) return;
    _engineStatusSeen = now;
    notifyListeners();
  });
}

NativeEngineStatus AppModel::nativeEngineStatus() const {
  return _engine ? _engine->status() : NativeEngineStatus::unavailable;
}

std::int64_t AppModel::currentEngineDifficulty() const {
  // In mode 3, player 1 on move uses the white difficulty, and player 2 uses the black one.
  if (_playerCount == 3) {
    return _gameSession->turn() == Player::player1 ? _engineState.engineWhiteDifficulty
                                                   : _engineState.engineBlackDifficulty;
  }
  return _engineState.aiDifficulty;
}

int AppModel::searchThreads(std::int64_t level, bool multiThreaded, int processors) {
  // Only level 5 with multithreading on gets more than one thread: half the processors, kept
  // within 1 to 8. For example, 12 processors give 6, 20 give 8 and 1 gives 1.
  if (!multiThreaded || level != 5) return 1;
  return std::clamp(processors / 2, 1, 8);
}

int AppModel::currentEngineThreads() const {
  return searchThreads(currentEngineDifficulty(), _preferences.multiThreadedEngine(),
                       static_cast<int>(std::thread::hardware_concurrency()));
}

int AppModel::thinkTimeMsForDifficulty(std::int64_t level) {
  // Levels 1 to 5 get one second per level, e.g. level 4 thinks 4000 ms, and any other level gets
  // 3000 ms.
  return level >= 1 && level <= 5 ? static_cast<int>(level) * 1000 : 3000;
}

int AppModel::thinkTimeMsForCurrentTurn() const {
  const int ms = thinkTimeMsForDifficulty(currentEngineDifficulty());
  // A configured cap can shorten the think time but never lengthen it.
  return _timings.thinkTimeCapMs ? std::min(ms, *_timings.thinkTimeCapMs) : ms;
}

std::chrono::milliseconds AppModel::configuredAIMoveDelay() const {
  return _playerCount == 3 ? _engineState.engineMoveDelay : _timings.personReplyDelay;
}

void AppModel::setAIDifficulty(std::optional<std::int64_t> level) {
  if (!level) return;
  _engineState.aiDifficulty = *level;
  notifyListeners();
}

void AppModel::setEngineWhiteDifficulty(std::optional<std::int64_t> level) {
  if (!level) return;
  _engineState.engineWhiteDifficulty = *level;
  notifyListeners();
}

void AppModel::setEngineBlackDifficulty(std::optional<std::int64_t> level) {
  if (!level) return;
  _engineState.engineBlackDifficulty = *level;
  notifyListeners();
}

void AppModel::setEngineMoveDelay(std::chrono::milliseconds delay) {
  _engineState.engineMoveDelay = delay;
  notifyListeners();
}

QCoro::Task<> AppModel::shutdownForAutomationExit() {
  // The flag is cleared before the await, so a second call returns at once, and a shutdown failure
  // is logged instead of thrown.
  if (!_engineInitialized) co_return;
  _engineInitialized = false;
  if (!_engine) co_return;
  try {
    co_await _engine->shutdown();
  } catch (const std::exception& error) {
    AppLog::record(AppErrorCode::engineShutdown, error);
  }
}

}  // namespace zorvathan
