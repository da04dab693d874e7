#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>
#include <optional>

#include "core/analysis/position_evaluation.h"
#include "rules/player.h"

namespace zorvathan {

// One side's evaluation under its name: a bar filled to the side's share (green for the side
// the evaluation is seen from, red for the other) and the share in percent, or "M" and the moves
// to mate when this side mates. Without an evaluation it keeps its height and shows nothing.
class PlayerEvaluationLine : public QWidget {
  Q_OBJECT

 public:
  PlayerEvaluationLine(Player side, QWidget* parent = nullptr);

  void setValues(std::optional<PositionEvaluation> evaluation, bool isPerspectiveSide,
                 double fontSize);
  const std::optional<PositionEvaluation>& evaluation() const { return _evaluation; }
  // "M3" or "62%"; empty without an evaluation.
  QString labelText() const;
  double fillFraction() const { return _fill; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Player _side;
  std::optional<PositionEvaluation> _evaluation;
  bool _perspective = false;
  double _fontSize = 11;
  double _fill = 0.0;
  QVariantAnimation _fillAnimation;
};

}  // namespace zorvathan
