/*
 * Implements the engine gateway by leaving availability to the owned service and sending every
 * request to the engine binding's static calls, converting between std::string and QString at the
 * boundary. The service's changed signal is forwarded to the gateway's status listeners.
 */
#include "core/engine_binding/native_engine_gateway.h"

#include "core/engine_binding/zorvathan_engine.h"

namespace zorvathan {

NativeEngineGateway::NativeEngineGateway() {
  // The service is the connection's context, so the forwarding stops when the service is
  // destroyed.
  QObject::connect(&_service, &NativeEngineService::changed, &_service,
                   [this] { notifyStatusChanged(); });
}

QCoro::Task<bool> NativeEngineGateway::initialize(bool silent) {
  co_return co_await _service.initialize(silent);
}

bool NativeEngineGateway::initialized() const {
  return ZorvathanEngine::initialized();
}

QCoro::Task<bool> NativeEngineGateway::setPositionFen(std::string fen,
                                                      ZorvathanRulesProfile profile) {
  co_return co_await ZorvathanEngine::setPositionFen(QString::fromStdString(fen), profile);
}

QCoro::Task<bool> NativeEngineGateway::setDifficultyLevel(int level) {
  co_return co_await ZorvathanEngine::setDifficultyLevel(level);
}

QCoro::Task<std::optional<std::string>> NativeEngineGateway::getBestMoveTime(int ms, int threads) {
  // An empty result stays empty; a move is converted to std::string.
  const std::optional<QString> move = co_await ZorvathanEngine::getBestMoveTime(ms, threads);
  if (!move) co_return std::nullopt;
  co_return move->toStdString();
}

QCoro::Task<std::optional<ZorvathanAnalysis>> NativeEngineGateway::analyzeFen(
    std::string fen, int ms, ZorvathanRulesProfile profile) {
  // Named: GCC 12 destroys temporaries in co_await operands twice.
  QCoro::Task<std::optional<ZorvathanAnalysis>> analysis =
      ZorvathanEngine::analyzeFen(QString::fromStdString(fen), ms, profile);
  co_return co_await std::move(analysis);
}

QCoro::Task<bool> NativeEngineGateway::shutdown() {
  co_return co_await ZorvathanEngine::shutdown();
}

}  // namespace zorvathan
