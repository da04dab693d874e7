#pragma once

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/platform/audio_service.h"

namespace zorvathan::testing {

// A sound that records what was done to it instead of playing.
class FakeAudioHandle : public AudioPlaybackHandle {
 public:
  explicit FakeAudioHandle(QString f) : file(std::move(f)) {}
  QCoro::Task<> stop() override {
    stopped = true;
    co_return;
  }
  QCoro::Task<> dispose() override {
    disposed = true;
    co_return;
  }
  bool playing() const { return !stopped && !disposed; }

  QString file;
  bool stopped = false;
  bool disposed = false;
};

// An audio backend that keeps every sound it was asked to start; a start can be made slow or
// made to fail.
class FakeAudioBackend : public AudioBackend {
 public:
  QCoro::Task<std::shared_ptr<AudioPlaybackHandle>> play(QString file) override {
    if (failPlay) throw std::runtime_error("no player");
    if (startDelay > std::chrono::milliseconds(0)) {
      auto sleeping = QCoro::sleepFor(startDelay);
      co_await std::move(sleeping);
    }
    auto handle = std::make_shared<FakeAudioHandle>(file);
    started.push_back(handle);
    co_return handle;
  }
  QCoro::Task<> clearCache() override {
    ++cacheClears;
    co_return;
  }
  QStringList files() const {
    QStringList names;
    for (const auto& handle : started) names.append(handle->file);
    return names;
  }

  std::vector<std::shared_ptr<FakeAudioHandle>> started;
  std::chrono::milliseconds startDelay{0};
  bool failPlay = false;
  int cacheClears = 0;
};

}  // namespace zorvathan::testing
