#pragma once

#include <QCoro/QCoroTask>
#include <optional>
#include <string>

#include "logic/zorvathan_rules_profile.h"

namespace zorvathan {

enum class NativeEngineStatus { initializing, ready, unavailable };

// What the running game needs of the native engine: its availability and the three requests
// of a best-move search. AppModel holds one; the application's is backed by the engine binding
// and its service, a test may put in its own to control when answers arrive.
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
  virtual QCoro::Task<bool> shutdown() = 0;
};

}  // namespace zorvathan
