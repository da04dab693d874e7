#pragma once

#include <QCoro/QCoroTask>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "core/engine_binding/zorvathan_analysis.h"
#include "rules/zorvathan_rules_profile.h"

namespace zorvathan {

enum class NativeEngineStatus { initializing, ready, unavailable };

// What the running game needs of the native engine: its availability, the three requests
// of a best-move search and the analysis of a position. AppModel holds one; the application's is
// backed by the engine binding and its service, a test may put in its own to control when answers
// arrive.
class EngineGateway {
 public:
  virtual ~EngineGateway() = default;

  virtual NativeEngineStatus status() const = 0;
  // True when the engine is started and usable.
  virtual QCoro::Task<bool> initialize(bool silent) = 0;
  virtual void markUnavailable() = 0;
  virtual bool initialized() const = 0;

  virtual QCoro::Task<bool> setPositionFen(std::string fen, ZorvathanRulesProfile profile) = 0;
  virtual QCoro::Task<bool> setDifficultyLevel(int level) = 0;
  // The move as coordinate text, "(none)" when the side to move has none, or nothing.
  virtual QCoro::Task<std::optional<std::string>> getBestMoveTime(int ms, int threads) = 0;
  // A full-strength search of `ms` on the position with its side to move; none when the engine
  // refused the position.
  virtual QCoro::Task<std::optional<ZorvathanAnalysis>> analyzeFen(
      std::string fen, int ms, ZorvathanRulesProfile profile) = 0;
  virtual QCoro::Task<bool> shutdown() = 0;

  // Listeners hear of every change of status(). A listener may remove itself while it runs.
  int addStatusListener(std::function<void()> listener) {
    _statusListeners.emplace(++_lastListenerId, std::move(listener));
    return _lastListenerId;
  }
  void removeStatusListener(int id) { _statusListeners.erase(id); }

 protected:
  void notifyStatusChanged() {
    // A copy: listeners remove themselves while they run.
    const std::map<int, std::function<void()>> listeners = _statusListeners;
    for (const auto& [id, listener] : listeners) {
      if (_statusListeners.contains(id)) listener();
    }
  }

 private:
  std::map<int, std::function<void()>> _statusListeners;
  int _lastListenerId = 0;
};

}  // namespace zorvathan
