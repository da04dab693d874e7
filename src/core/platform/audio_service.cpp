/*
 * Plays move and game-end sounds through an optional backend and keeps each started playback until
 * it completes or is disposed. Each play coroutine first stops the current move sound. It then
 * creates a playback and checks again that the service still exists and passes _audible, and for a
 * move sound that its generation is still the newest. A playback that fails these checks is
 * disposed at once; otherwise it is tracked, and its completed signal disposes it. dispose stops
 * every tracked playback, then clears the backend's cache.
 */
#include "core/platform/audio_service.h"

#include <vector>

#include "core/platform/app_log.h"

namespace zorvathan {

// The base handle does nothing on stop or dispose. It also stands in when no backend is set or
// starting playback fails.
QCoro::Task<> AudioPlaybackHandle::stop() {
  co_return;
}

QCoro::Task<> AudioPlaybackHandle::dispose() {
  co_return;
}

AudioService::AudioService(std::shared_ptr<AudioBackend> backend) : _backend(std::move(backend)) {}

AudioService::~AudioService() {
  // Ends the remaining completion connections, so no lambda capturing this runs after destruction.
  for (auto& [handle, connection] : _completionSubscriptions) QObject::disconnect(connection);
}

void AudioService::setEnabled(bool enabled) {
  _enabled = enabled;
  // Turning sound off cuts the current move sound; a game-end sound plays on.
  if (!enabled) static_cast<void>(stopActiveMoveSound());
}

QString AudioService::gameEndSoundAsset(bool lanMatch, std::chrono::milliseconds player1TimeLeft,
                                        std::chrono::milliseconds player2TimeLeft,
                                        Player perspective, bool vsEngine, bool draw, Player turn,
                                        std::optional<Player> winner, bool usePerspectiveResult) {
  if (draw) return QString::fromLatin1(tieSound);
  // With no winner given, player 1 at zero time means player 2 won, and player 2 at zero with
  // player 1 still on the clock means player 1 won. Otherwise the player to move is taken as the
  // winner.
  if (!winner) {
    if (player1TimeLeft.count() == 0) {
      winner = Player::player2;
    } else if (player2TimeLeft.count() != 0) {
      winner = turn;
    } else {
      winner = Player::player1;
    }
  }
  // Against the engine, over LAN or when asked, the result is judged from perspective; any other
  // game always plays the win sound.
  if (vsEngine || lanMatch || usePerspectiveResult) {
    return QString::fromLatin1(perspective == *winner ? winSound : loseSound);
  }
  return QString::fromLatin1(winSound);
}

void AudioService::playGameEndSound(bool lanMatch, std::chrono::milliseconds player1TimeLeft,
                                    std::chrono::milliseconds player2TimeLeft, Player perspective,
                                    bool vsEngine, bool draw, Player turn,
                                    std::optional<Player> winner, bool usePerspectiveResult) {
  if (!_audible()) return;
  static_cast<void>(
      playGameEndAsset(gameEndSoundAsset(lanMatch, player1TimeLeft, player2TimeLeft, perspective,
                                         vsEngine, draw, turn, winner, usePerspectiveResult)));
}

void AudioService::playMovedSound() {
  if (!_audible()) return;
  // Each move raises the generation, so when moves come quickly, only the newest one keeps its
  // sound.
  static_cast<void>(playMoveSound(++_moveSoundGeneration));
}

QCoro::Task<> AudioService::playGameEndAsset(QString file) {
  std::weak_ptr<bool> alive = _alive;
  // Raising the generation makes any move sound still starting discard itself.
  ++_moveSoundGeneration;
  co_await stopActiveMoveSound();
  // alive expires when the service is destroyed, so this check after each await keeps a dead
  // service's members untouched.
  if (alive.expired() || !_audible()) co_return;
  Handle handle = co_await createPlaybackOrNull(file);
  if (alive.expired() || !handle) co_return;
  if (!_audible()) {
    co_await disposePlayback(handle);
    co_return;
  }
  // Not made the active move sound, so a following move does not cut a game-end sound.
  track(handle, false);
}

QCoro::Task<> AudioService::playMoveSound(std::uint64_t generation) {
  std::weak_ptr<bool> alive = _alive;
  // Checked again after every await: a newer move, disabling or destruction makes this playback
  // obsolete.
  auto current = [&] {
    return !alive.expired() && _audible() && generation == _moveSoundGeneration;
  };
  co_await stopActiveMoveSound();
  if (!current()) co_return;
  Handle handle = co_await createPlaybackOrNull(QString::fromLatin1(movedSound));
  if (alive.expired() || !handle) co_return;
  if (!current()) {
    co_await disposePlayback(handle);
    co_return;
  }
  // From here on, this is the sound that the next move or game end stops.
  _activeMoveSound = handle;
  track(handle, true);
}

void AudioService::track(const Handle& handle, bool isMoveSound) {
  _playbacks.insert(handle);
  std::weak_ptr<bool> alive = _alive;
  std::weak_ptr<AudioPlaybackHandle> weak = handle;
  // The lambda holds only a weak handle, so it keeps no playback alive. On completion it clears
  // the active move sound when it is this one, then disposes the playback.
  _completionSubscriptions[handle] = QObject::connect(handle.get(), &AudioPlaybackHandle::completed,
                                                      [this, alive, weak, isMoveSound] {
                                                        Handle done = weak.lock();
                                                        if (alive.expired() || !done) return;
                                                        if (isMoveSound && _activeMoveSound == done)
                                                          _activeMoveSound.reset();
                                                        static_cast<void>(disposePlayback(done));
                                                      });
}

QCoro::Task<> AudioService::stopActiveMoveSound() {
  // Taken before the await, so a second call cannot dispose the same playback again.
  Handle taken = std::exchange(_activeMoveSound, nullptr);
  if (taken) co_await disposePlayback(taken);
}

QCoro::Task<> AudioService::disposePlayback(Handle handle) {
  std::weak_ptr<bool> alive = _alive;
  // Unsubscribed and untracked before stopping, so a completed signal during stop cannot dispose
  // it a second time.
  if (auto it = _completionSubscriptions.find(handle); it != _completionSubscriptions.end()) {
    QObject::disconnect(it->second);
    _completionSubscriptions.erase(it);
  }
  _playbacks.erase(handle);
  // Stop and dispose fail separately, so a failed stop is still followed by dispose.
  try {
    co_await handle->stop();
  } catch (const std::exception& e) {
    AppLog::record(AppErrorCode::audioStop, e);
  }
  try {
    co_await handle->dispose();
  } catch (const std::exception& e) {
    AppLog::record(AppErrorCode::audioDispose, e);
  }
}

QCoro::Task<AudioService::Handle> AudioService::createPlaybackOrNull(QString file) {
  try {
    co_return co_await defaultPlaybackFactory(file);
  } catch (const std::exception& e) {
    AppLog::record(AppErrorCode::audioCreate, e);
    co_return Handle();
  }
}

QCoro::Task<AudioService::Handle> AudioService::defaultPlaybackFactory(QString file) {
  // With no backend, a silent handle is returned instead of a playback.
  if (!_backend) co_return std::make_shared<AudioPlaybackHandle>();
  std::shared_ptr<AudioBackend> backend = _backend;
  try {
    co_return co_await backend->play(file);
  } catch (const std::exception& e) {
    AppLog::record(AppErrorCode::audioPlaybackStart, e);
    // A failed start gives a silent handle rather than null, so createPlaybackOrNull still returns
    // a handle.
    co_return std::make_shared<AudioPlaybackHandle>();
  }
}

QCoro::Task<> AudioService::dispose() {
  // Runs once; later calls return at once.
  if (_disposed) co_return;
  std::weak_ptr<bool> alive = _alive;
  _disposed = true;
  _enabled = false;
  ++_moveSoundGeneration;
  Handle taken = std::exchange(_activeMoveSound, nullptr);
  // Copied first, because disposePlayback erases from _playbacks during the loop.
  std::vector<Handle> all(_playbacks.begin(), _playbacks.end());
  if (taken) all.push_back(taken);
  for (const Handle& handle : all) {
    co_await disposePlayback(handle);
    // Returns at once when the service was destroyed during the await, touching no member.
    if (alive.expired()) co_return;
  }
  if (!_backend) co_return;
  try {
    co_await _backend->clearCache();
  } catch (const std::exception& e) {
    AppLog::record(AppErrorCode::audioCacheClear, e);
  }
}

}  // namespace zorvathan
