#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

#include "model/player.h"

class QVBoxLayout;

namespace zorvathan {

class AppModel;
class GameController;

// The review summed up per side: a line of blunder, mistake and inaccuracy counts for each
// given side with moves, both sides' accuracy once every ply is reviewed, and a small progress
// bar while the review still runs. Empty, taking no space, when no given side has a move.
class ReviewSummaryLine : public QWidget {
  Q_OBJECT

 public:
  ReviewSummaryLine(AppModel& appModel, std::vector<Player> sides, double fontSize = 14.0,
                    QWidget* parent = nullptr);

  const std::vector<Player>& sides() const { return _sides; }

 protected:
  bool event(QEvent* event) override;

 private:
  void _rebuild();
  void _clear();

  AppModel& _appModel;
  std::vector<Player> _sides;
  double _fontSize;
  QPointer<GameController> _controller;
  QVBoxLayout* _column;
};

// The small round swatch of a side: light for White, black for Black, with a thin ring.
class SideDisc : public QWidget {
  Q_OBJECT

 public:
  SideDisc(Player side, double diameter, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Player _side;
  double _diameter;
};

// A thin bar filled from the left to a fraction.
class ReviewProgressBar : public QWidget {
  Q_OBJECT

 public:
  explicit ReviewProgressBar(double fraction, QWidget* parent = nullptr);
  double fraction() const { return _fraction; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double _fraction;
};

}  // namespace zorvathan
