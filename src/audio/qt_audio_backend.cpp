/*
 * Plays bundled sounds by turning file names into qrc URLs kept in a map and wrapping each play in
 * a handle that owns its own Qt player. preload checks that each file exists and fills the map.
 * play fills the map on demand for names it has not seen, so an unknown file throws from play. WAV
 * files get a QSoundEffect handle and every other file a QMediaPlayer handle. Each handle emits
 * completed when playback ends or fails to load, and stop only halts its player.
 */
#include "audio/qt_audio_backend.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFile>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <stdexcept>

namespace zorvathan {

namespace {

class SoundEffectHandle : public AudioPlaybackHandle {
 public:
  // A sound may still be loading when it is created, so playback starts either here, if it is
  // already Ready, or on the first status change to Ready. _started keeps it from starting twice.
  // It also makes playingChanged report completion only after a real start, not for the first
  // not-playing state.
  explicit SoundEffectHandle(const QUrl& source) {
    _effect.setSource(source);
    _effect.setVolume(1.0);
    QObject::connect(&_effect, &QSoundEffect::playingChanged, this, [this] {
      if (!_effect.isPlaying() && _started) emit completed();
    });
    QObject::connect(&_effect, &QSoundEffect::statusChanged, this, [this] {
      if (_effect.status() == QSoundEffect::Ready && !_started) {
        _started = true;
        _effect.play();
      } else if (_effect.status() == QSoundEffect::Error) {
        // A source that fails to load completes without ever playing.
        emit completed();
      }
    });
    if (_effect.status() == QSoundEffect::Ready) {
      _started = true;
      _effect.play();
    }
  }
  QCoro::Task<> stop() override {
    _effect.stop();
    co_return;
  }

 private:
  QSoundEffect _effect;
  bool _started = false;
};

class MediaPlayerHandle : public AudioPlaybackHandle {
 public:
  // Both signals are connected before the source is set and play is called, so a status change or
  // error raised at once is not missed. End of media, invalid media and any player error all count
  // as completion.
  explicit MediaPlayerHandle(const QUrl& source) {
    _player.setAudioOutput(&_output);
    _output.setVolume(1.0f);
    QObject::connect(
        &_player, &QMediaPlayer::mediaStatusChanged, this,
        [this](QMediaPlayer::MediaStatus status) {
          if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia) {
            emit completed();
          }
        });
    QObject::connect(&_player, &QMediaPlayer::errorOccurred, this, [this] { emit completed(); });
    _player.setSource(source);
    _player.play();
  }
  QCoro::Task<> stop() override {
    _player.stop();
    co_return;
  }

 private:
  // Declared before _player, so it is destroyed after the player that outputs to it, since members
  // are destroyed in reverse order.
  QAudioOutput _output;
  QMediaPlayer _player;
};

}  // namespace

QtAudioBackend::QtAudioBackend() = default;
QtAudioBackend::~QtAudioBackend() = default;

// Example: "move.wav" gives ":/assets/audio/move.wav".
QString QtAudioBackend::assetPath(const QString& file) {
  return QStringLiteral(":/assets/audio/") + file;
}

void QtAudioBackend::preload(const QStringList& files) {
  for (const QString& file : files) {
    if (!QFile::exists(assetPath(file))) {
      // Files earlier in the list stay cached when a later one is missing.
      throw std::runtime_error("missing sound " + file.toStdString());
    }
    // Prefixing "qrc" turns ":/assets/audio/x" into the URL "qrc:/assets/audio/x" that the players
    // take.
    _cache[file] = QUrl(QStringLiteral("qrc") + assetPath(file));
  }
}

QCoro::Task<std::shared_ptr<AudioPlaybackHandle>> QtAudioBackend::play(QString file) {
  // A machine without an audio device stays silent.
  if (QMediaDevices::audioOutputs().isEmpty()) co_return std::make_shared<AudioPlaybackHandle>();
  auto cached = _cache.find(file);
  if (cached == _cache.end()) {
    // preload throws for a missing file, and the throw leaves the task, so after this line cached
    // points at a real entry.
    preload({file});
    cached = _cache.find(file);
  }
  // Chosen by extension only, without regard to case, so "A.WAV" also goes to QSoundEffect.
  if (file.endsWith(QStringLiteral(".wav"), Qt::CaseInsensitive)) {
    co_return std::make_shared<SoundEffectHandle>(cached->second);
  }
  co_return std::make_shared<MediaPlayerHandle>(cached->second);
}

QCoro::Task<> QtAudioBackend::clearCache() {
  // Later plays fill the map again through preload, checking again that each file exists.
  _cache.clear();
  co_return;
}

}  // namespace zorvathan
