#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/analysis/game_review.h"
#include "core/settings/app_themes.h"

class QPainter;

namespace zorvathan {

// What the graph draws: one verdict (or none) per ply, the position shown (0 = the start,
// n = after ply n), whether the position marker is drawn and whether Black's chances are
// drawn instead of White's.
struct ReviewGraphData {
  std::vector<std::optional<ReviewedMove>> reviewedMoves;
  int current = 0;
  bool interactive = false;
  bool flipped = false;

  friend bool operator==(const ReviewGraphData&, const ReviewGraphData&) = default;
};

// White's winning chances position by position as a filled curve, the review marks as dots
// and, when interactive, a marker at the shown position. A press or a drag anywhere on it asks
// for the position under the pointer.
class ReviewGraph : public QWidget {
  Q_OBJECT

 public:
  explicit ReviewGraph(QWidget* parent = nullptr);

  void setData(ReviewGraphData data);
  const ReviewGraphData& data() const { return _data; }
  // Called with the position index under the pointer.
  void setOnSeek(std::function<void(int)> onSeek) { _onSeek = std::move(onSeek); }

  // The position a pointer at x asks for on a graph of this width.
  static int positionAt(double x, double width, int reviewedMoveCount);
  static void paint(QPainter& painter, QSizeF size, const ReviewGraphData& data,
                    const AppTheme& theme);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void _seekAt(double x);
  void _refreshLabel();

  ReviewGraphData _data;
  std::function<void(int)> _onSeek;
};

}  // namespace zorvathan
