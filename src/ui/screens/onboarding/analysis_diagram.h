#pragma once

#include <optional>

#include "ui/screens/onboarding/analysis_lesson.h"
#include "ui/screens/onboarding/lesson_diagram.h"

namespace zorvathan {

class ReviewGraph;
class VariationSwitch;
class FlowRow;

// The better-move arrow on the lesson board.
struct LessonArrow {
  int from;
  int to;
  bool whiteToPlay;
  friend bool operator==(const LessonArrow&, const LessonArrow&) = default;
};

// The Analysis page's lesson: a reviewed sample game in four steps (marks, a better move, a new
// branch, after the game), each with a board, an explanation, the game screen's review graph and
// line switch, and the moves as chips. Everything shown is fixed lesson data.
class AnalysisDiagram : public LessonDiagram {
  Q_OBJECT

 public:
  explicit AnalysisDiagram(QWidget* parent = nullptr);

  int step() const { return _step; }
  int line() const { return _line; }
  int position() const { return _position; }
  const LessonLine& shownLine() const;
  std::optional<LessonArrow> arrow() const;

  void goToStep(int index);
  // Clamped to the shown line.
  void goToPosition(int position);
  // Shows another line of the step: at the first move where it differs, or at its end on a step
  // without better moves.
  void showLine(int index);

  ReviewGraph* graph() const { return _graph; }
  VariationSwitch* lineSwitch() const { return _switch; }

 private:
  void buildContent(QVBoxLayout* column) override;
  void _refreshPosition();

  int _step = 0;
  int _line = 0;
  int _position = 9;
  QWidget* _board = nullptr;
  ReviewGraph* _graph = nullptr;
  VariationSwitch* _switch = nullptr;
  QWidget* _chips = nullptr;
  QVBoxLayout* _panelColumn = nullptr;
};

}  // namespace zorvathan
