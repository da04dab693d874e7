#pragma once

#include <array>
#include <optional>
#include <vector>

#include "rules/chess_piece.h"
#include "ui/screens/onboarding/lesson_diagram.h"

namespace zorvathan {

// One step of the placement lesson: a fixed white army, the squares it highlights and the points
// it spends of the 39.
struct PlacementStep {
  enum class Highlight { none, green, red };
  std::array<std::array<std::optional<ChessPieceType>, 8>, 8> pieces{};  // row 0 = rank 8
  std::array<std::array<Highlight, 8>, 8> highlights{};
  std::vector<int> tintedRows;
  int points = 0;
};
// The four steps: the budget, the fill order, a valid placement and an invalid one.
const std::array<PlacementStep, 4>& placementSteps();

// The Setup page's lesson: four steps that explain the rules of a custom army on a lesson board
// with a budget bar, numbered step tabs and Back/Next. Nothing on it can be edited.
class PlacementRulesDiagram : public LessonDiagram {
  Q_OBJECT

 public:
  explicit PlacementRulesDiagram(QWidget* parent = nullptr);

  int step() const { return _step; }
  // Steps outside 0..3 are ignored.
  void goTo(int index);

 private:
  void buildContent(QVBoxLayout* column) override;

  int _step = 0;
};

}  // namespace zorvathan
