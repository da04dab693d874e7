#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace zorvathan {

// The engine's verdict on a position: best move in long algebraic text, centipawns and mate
// distance from the side to move, and the depth reached.
struct ZorvathanAnalysis {
  QString bestMove;
  int cp = 0;
  int mate = 0;
  int depth = 0;

  QString toString() const;
  bool operator==(const ZorvathanAnalysis&) const = default;

  // From the helper's answer [bestMove, cp, mate, depth]; none for a null answer. An answer
  // of another shape throws ZorvathanEngineError.
  static std::optional<ZorvathanAnalysis> _fromWire(const QVariant& answer);
};

}  // namespace zorvathan
