#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "rules/player.h"

namespace zorvathan {

// One sound that is playing. The base class is the no-op handle: it never completes and its
// stop and dispose do nothing.
class AudioPlaybackHandle : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  virtual QCoro::Task<> stop();
  virtual QCoro::Task<> dispose();

 signals:
  void completed();
};

// Plays asset files from "assets/audio/". The Qt Multimedia implementation lives in the
// zorvathan_audio library, so this logic stays free of the multimedia stack.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Starts one sound at full volume; throws when no player can be made.
  virtual QCoro::Task<std::shared_ptr<AudioPlaybackHandle>> play(QString file) = 0;
  virtual QCoro::Task<> clearCache() = 0;
};

// The game's four sounds. Failures of the sound system are logged and never reach the game;
// nothing plays while disabled, silenced or after dispose.
class AudioService {
 public:
  // Keeps the service from starting sounds while it lives (moves replayed that were heard
  // before) and leaves the user's setting alone. Silences nest.
  class Silence {
   public:
    explicit Silence(AudioService& service) : _service(service) { ++_service._silences; }
    ~Silence() { --_service._silences; }
    Silence(const Silence&) = delete;
    Silence& operator=(const Silence&) = delete;

   private:
    AudioService& _service;
  };

  static constexpr char movedSound[] = "piece_moved.mp3";
  static constexpr char winSound[] = "win.wav";
  static constexpr char loseSound[] = "lose.wav";
  static constexpr char tieSound[] = "tie.wav";

  // Without a back end the service stays silent.
  explicit AudioService(std::shared_ptr<AudioBackend> backend = nullptr);
  ~AudioService();

  bool enabled() const { return _enabled; }
  void setEnabled(bool enabled);
  bool silenced() const { return _silences > 0; }

  void playMovedSound();
  void playGameEndSound(bool lanMatch, std::chrono::milliseconds player1TimeLeft,
                        std::chrono::milliseconds player2TimeLeft, Player perspective,
                        bool vsEngine, bool draw, Player turn, std::optional<Player> winner,
                        bool usePerspectiveResult = false);
  static QString gameEndSoundAsset(bool lanMatch, std::chrono::milliseconds player1TimeLeft,
                                   std::chrono::milliseconds player2TimeLeft, Player perspective,
                                   bool vsEngine, bool draw, Player turn,
                                   std::optional<Player> winner, bool usePerspectiveResult = false);
  QCoro::Task<> dispose();

  // Sounds now playing, for the screens' tests and diagnostics.
  int playingCount() const { return int(_playbacks.size()); }

 private:
  using Handle = std::shared_ptr<AudioPlaybackHandle>;

  QCoro::Task<> playGameEndAsset(QString file);
  QCoro::Task<> playMoveSound(std::uint64_t generation);
  QCoro::Task<> stopActiveMoveSound();
  QCoro::Task<> disposePlayback(Handle handle);
  QCoro::Task<Handle> createPlaybackOrNull(QString file);
  QCoro::Task<Handle> defaultPlaybackFactory(QString file);
  void track(const Handle& handle, bool isMoveSound);
  bool _audible() const { return !_disposed && _enabled && _silences == 0; }

  std::shared_ptr<AudioBackend> _backend;
  bool _enabled = true;
  Handle _activeMoveSound;
  std::set<Handle> _playbacks;
  std::map<Handle, QMetaObject::Connection> _completionSubscriptions;
  std::uint64_t _moveSoundGeneration = 0;
  bool _disposed = false;
  int _silences = 0;
  // Guards coroutines that resume after the service is gone.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace zorvathan
