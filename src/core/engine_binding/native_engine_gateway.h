/*
 * Declares the application's gateway, which owns one engine service for its status and sends
 * requests to the engine binding.
 */
#pragma once

#include "core/engine_binding/engine_gateway.h"
#include "core/engine_binding/native_engine_service.h"

namespace zorvathan {

// The application's engine: the engine service for its availability and the binding for the
// requests.
class NativeEngineGateway : public EngineGateway {
 public:
  NativeEngineGateway();

  // Mutable access to the owned service, for callers that need more than the gateway interface.
  NativeEngineService& service() { return _service; }

  // Status comes from the service, while initialized() asks the binding.
  NativeEngineStatus status() const override { return _service.status(); }
  QCoro::Task<bool> initialize(bool silent) override;
  void markUnavailable() override { _service.markUnavailable(); }
  bool initialized() const override;

  QCoro::Task<bool> setPositionFen(std::string fen, ZorvathanRulesProfile profile) override;
  QCoro::Task<bool> setDifficultyLevel(int level) override;
  QCoro::Task<std::optional<std::string>> getBestMoveTime(int ms, int threads) override;
  QCoro::Task<std::optional<ZorvathanAnalysis>> analyzeFen(std::string fen, int ms,
                                                           ZorvathanRulesProfile profile) override;
  QCoro::Task<bool> shutdown() override;

 private:
  // Lives as long as the gateway; the constructor connects its changed signal to the status
  // listeners.
  NativeEngineService _service;
};

}  // namespace zorvathan
