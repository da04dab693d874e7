#pragma once

#include <QFuture>
#include <QString>
#include <QVariant>
#include <optional>

#include <qcoro/qcorotask.h>

#include "core/engine_binding/zorvathan_analysis.h"
#include "rules/zorvathan_rules_profile.h"

namespace zorvathan {

enum class _EngineCommand { init, setFen, bestMoveTime, analyzeFen, setDifficultyLevel, shutdown };

// The one way into the native engine. All native calls run on one helper thread, started by
// the first request and kept for the life of the process, which serves one request at a time
// in arrival order. Answers complete on the UI thread. Call from the UI thread only.
class ZorvathanEngine {
 public:
  // The cached start: every call waits for the same start until shutdown() answers.
  static QCoro::Task<bool> ensureInitialized();
  static QCoro::Task<bool> setPositionFen(QString fen, ZorvathanRulesProfile profile);
  static QCoro::Task<bool> setDifficultyLevel(int level);
  // The move text, "(none)" when the side to move has no legal move; none when the engine
  // refused.
  static QCoro::Task<std::optional<QString>> getBestMoveTime(int ms, int threads);
  static QCoro::Task<std::optional<ZorvathanAnalysis>> analyzeFen(QString fen, int ms,
                                                                  ZorvathanRulesProfile profile);
  static QCoro::Task<bool> shutdown();

  static bool initialized();

  // Posts one request at once; the answer completes the task, a failure on the helper thread
  // throws ZorvathanEngineError.
  static QCoro::Task<QVariant> _sendRequest(_EngineCommand command, QVariant payload = {});
};

}  // namespace zorvathan
