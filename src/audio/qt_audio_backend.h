#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <map>
#include <memory>

#include "core/platform/audio_service.h"

namespace zorvathan {

// Plays the sounds compiled in under ":/assets/audio/" through Qt Multimedia: QSoundEffect for
// WAV, QMediaPlayer for MP3. Without an audio output device every sound is silently skipped.
class QtAudioBackend : public AudioBackend {
 public:
  QtAudioBackend();
  ~QtAudioBackend() override;

  // Checks that the sounds exist, so a missing one fails at start-up rather than mid-game.
  void preload(const QStringList& files);
  QCoro::Task<std::shared_ptr<AudioPlaybackHandle>> play(QString file) override;
  QCoro::Task<> clearCache() override;

  static QString assetPath(const QString& file);

 private:
  std::map<QString, QUrl> _cache;
};

}  // namespace zorvathan
