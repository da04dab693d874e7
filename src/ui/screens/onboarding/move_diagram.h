#pragma once

#include <vector>

#include "rules/chess_piece.h"
#include "ui/screens/onboarding/lesson_diagram.h"

namespace zorvathan {

// A square of the lesson board: row 0..7 from the top, column 0..7 from the left.
struct LessonSquare {
  int row = 0;
  int col = 0;
  friend bool operator==(const LessonSquare&, const LessonSquare&) = default;
};

// Where a compound piece on the lesson square (row 3, column 4: e5) can go on an empty board:
// its slides along the lines of its major piece and its knight leaps.
struct LessonMoves {
  std::vector<LessonSquare> slides;
  std::vector<LessonSquare> leaps;
};
inline constexpr LessonSquare kMoveDiagramOrigin{3, 4};
LessonMoves moveDiagramMoves(ChessPieceType type);

// The Pieces page's first lesson: one tab per compound piece, the piece on a lesson board with a
// green dot on every square it slides to and a blue dot on every knight leap, and a panel that
// names and explains it.
class MoveDiagram : public LessonDiagram {
  Q_OBJECT

 public:
  explicit MoveDiagram(QWidget* parent = nullptr);

  ChessPieceType selectedPiece() const { return _selected; }
  void select(ChessPieceType type);

  static constexpr QRgb kSlideColor = 0x9432AA46;
  static constexpr QRgb kLeapColor = 0x8C3C6EE6;

 private:
  void buildContent(QVBoxLayout* column) override;

  ChessPieceType _selected = ChessPieceType::amazon;
};

}  // namespace zorvathan
