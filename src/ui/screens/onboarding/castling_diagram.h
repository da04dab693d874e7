#pragma once

#include "ui/screens/onboarding/lesson_diagram.h"

class QVariantAnimation;

namespace zorvathan {

// The four files of one castling move on the strip (0 = the a-file).
struct CastlingData {
  int kingFrom;
  int kingTo;
  int rookFrom;
  int rookTo;
};
enum class CastlingSide { kingSide, queenSide };
CastlingData castlingDataFor(CastlingSide side);

// Everything that moves on the strip at animation progress t (0..1, linear in time).
struct CastlingFrame {
  double kingSquareOpacity;  // the king's square, selected
  double targetOpacity;      // the rook's square, the square the user picks for the king
  double hintDotOpacity;     // the move hint on the rook's square
  double moveProgress;       // king and rook along their way, eased
};
CastlingFrame castlingFrameAt(double t);
// Left edge of a piece moving from `from` to `to` at `progress`, on squares of size `square`.
double castlingPieceLeft(int from, int to, double progress, double square);

// The animated castling card of the Pieces page: a switch between kingside and queenside, and
// one rank with the white king and rook. A tap on the rank plays the move once: the king is
// selected, the rook's square lights up as the king's target, and both pieces travel together.
class CastlingDiagram : public LessonDiagram {
  Q_OBJECT

 public:
  static constexpr int kDurationMs = 2600;

  explicit CastlingDiagram(QWidget* parent = nullptr);

  CastlingSide side() const { return _side; }
  // A new side returns the strip to its starting position; the side shown changes nothing.
  void setSide(CastlingSide side);
  // Plays the move from its start, also while it runs.
  void playAnimation();
  double progress() const { return _progress; }
  bool isRunning() const;
  QVariantAnimation* animation() const { return _animation; }

 private:
  void buildContent(QVBoxLayout* column) override;

  CastlingSide _side = CastlingSide::kingSide;
  double _progress = 0.0;
  QVariantAnimation* _animation;
  QWidget* _strip = nullptr;
};

}  // namespace zorvathan
