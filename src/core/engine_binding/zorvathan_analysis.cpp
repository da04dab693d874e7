/*
 * Formats an analysis for logs and turns the helper thread's answer into a ZorvathanAnalysis. An
 * invalid or null answer means the engine refused and gives none. Anything else must be a list of
 * exactly four items (a string, then three ints), or it throws.
 */
#include "core/engine_binding/zorvathan_analysis.h"

#include "core/engine_binding/zorvathan_engine_error.h"

namespace zorvathan {

QString ZorvathanAnalysis::toString() const {
  return QStringLiteral("ZorvathanAnalysis(%1, cp %2, mate %3, depth %4)")
      .arg(bestMove)
      .arg(cp)
      .arg(mate)
      .arg(depth);
}

std::optional<ZorvathanAnalysis> ZorvathanAnalysis::_fromWire(const QVariant& answer) {
  if (!answer.isValid() || answer.isNull()) return std::nullopt;
  const QVariantList list = answer.toList();
  auto isInt = [](const QVariant& v) { return v.typeId() == QMetaType::Int; };
  // For example, ["e2e4", 35, 0, 18] becomes bestMove "e2e4", cp 35, mate 0 and depth 18. A list
  // of three, or one whose depth is a string, throws.
  if (answer.typeId() != QMetaType::QVariantList || list.size() != 4 ||
      list[0].typeId() != QMetaType::QString || !isInt(list[1]) || !isInt(list[2]) ||
      !isInt(list[3]))
    throw ZorvathanEngineError(QStringLiteral("Malformed analysis answer from the engine."));
  return ZorvathanAnalysis{list[0].toString(), list[1].toInt(), list[2].toInt(), list[3].toInt()};
}

}  // namespace zorvathan
