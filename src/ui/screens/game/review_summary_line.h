#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/analysis/game_review.h"
#include "rules/player.h"

class QVBoxLayout;

namespace zorvathan {

class AppModel;
class GameController;

// What the summary reads of a review: both sides' counts and accuracies, and whether the
// review still runs.
struct ReviewSummaryData {
  std::optional<ReviewSummary> white;
  std::optional<ReviewSummary> black;
  std::optional<double> whiteAccuracy;
  std::optional<double> blackAccuracy;
  bool running = false;

  const std::optional<ReviewSummary>& summaryOf(Player side) const;
  const std::optional<double>& accuracyOf(Player side) const;

  friend bool operator==(const ReviewSummaryData&, const ReviewSummaryData&) = default;
};

// The review summed up per side: a line of blunder, mistake and inaccuracy counts for each
// given side with moves, both sides' accuracy once every ply is reviewed, and a small progress
// bar while the review still runs. Empty, taking no space, when no given side has a move.
class ReviewSummaryLine : public QWidget {
  Q_OBJECT

 public:
  // Follows the review of AppModel's running game.
  ReviewSummaryLine(AppModel& appModel, std::vector<Player> sides, double fontSize = 14.0,
                    QWidget* parent = nullptr);
  // Shows only what setData gives it.
  ReviewSummaryLine(std::vector<Player> sides, double fontSize, QWidget* parent = nullptr);

  void setData(const ReviewSummaryData& data);
  const ReviewSummaryData& data() const { return _data; }
  const std::vector<Player>& sides() const { return _sides; }

 protected:
  bool event(QEvent* event) override;

 private:
  void _follow();
  void _rebuild();
  void _clear();

  AppModel* _appModel = nullptr;
  std::vector<Player> _sides;
  double _fontSize;
  QPointer<GameController> _controller;
  ReviewSummaryData _data;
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
