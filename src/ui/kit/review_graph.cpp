/*
 * Draws the review graph and turns pointer input into seek requests. setData stores data only when
 * it differs, then refreshes the accessible label and repaints. paintEvent hands the data to the
 * static paint, which can draw onto any painter. Left presses and drags map x to a position
 * through positionAt and pass the index to the seek callback. The accessible name gives both
 * sides' percentages at the current position and is rebuilt on context or parent changes.
 */
#include "ui/kit/review_graph.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "core/settings/game_palette.h"
#include "l10n/app_localizations.h"
#include "ui/kit/review_mark_style.h"
#include "ui/kit/style_helpers.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

const QColor kMarkerShadow = QColor::fromRgba(0xFF1A1A1A);
const QColor kMarkerYellow = QColor::fromRgba(0xFFFFE600);

}  // namespace

ReviewGraph::ReviewGraph(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ReviewGraph::setData(ReviewGraphData data) {
  if (data == _data) return;
  _data = std::move(data);
  _refreshLabel();
  update();
}

int ReviewGraph::positionAt(double x, double width, int reviewedMoveCount) {
  // The curve is inset 4 pixels on each side, so x is measured from 4 across width - 8. For
  // example, width 208 and x 104 give fraction 0.5. A width of 8 or less gives fraction 0, and
  // GameReview turns the fraction into an index.
  const double span = width - 8.0;
  const double fraction = span > 0 ? (x - 4.0) / span : 0.0;
  return GameReview::positionAtFraction(reviewedMoveCount, fraction);
}

void ReviewGraph::_seekAt(double x) {
  if (!_onSeek) return;
  const int index = positionAt(x, width(), static_cast<int>(_data.reviewedMoves.size()));
  // The callback may rebuild the owner of this graph.
  const std::function<void(int)> onSeek = _onSeek;
  onSeek(index);
}

void ReviewGraph::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  event->accept();
  _seekAt(event->position().x());
}

void ReviewGraph::mouseMoveEvent(QMouseEvent* event) {
  // Only drags with the left button held seek. Any other move goes to the base handler.
  if (!(event->buttons() & Qt::LeftButton)) {
    QWidget::mouseMoveEvent(event);
    return;
  }
  event->accept();
  _seekAt(event->position().x());
}

bool ReviewGraph::event(QEvent* event) {
  // The label is looked up through UiContext::of(this), so it is rebuilt after a reparent as well
  // as after a context change.
  if (event->type() == UiContext::changeEventType() || event->type() == QEvent::ParentChange) {
    _refreshLabel();
    update();
  }
  return QWidget::event(event);
}

void ReviewGraph::_refreshLabel() {
  const std::vector<std::optional<double>> shares = GameReview::whiteShares(_data.reviewedMoves);
  const int current = _data.current;
  // A label is set only when current indexes an existing share. For example, share 0.634 gives
  // "63" for White and "37" for Black. Otherwise the accessible name is cleared.
  if (current >= 0 && current < static_cast<int>(shares.size()) && shares[current]) {
    const int white = static_cast<int>(std::lround(100.0 * *shares[current]));
    setAccessibleName(UiContext::of(this)->localizations().evaluationBarLabel(white, 100 - white));
  } else {
    setAccessibleName(QString());
  }
}

void ReviewGraph::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, size(), _data, UiContext::of(this)->theme());
}

void ReviewGraph::paint(QPainter& painter, QSizeF size, const ReviewGraphData& data,
                        const AppTheme& theme) {
  const double w = size.width();
  const double h = size.height();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);

  QPainterPath background;
  background.addRoundedRect(QRectF(0, 0, w, h), 4, 4);
  painter.fillPath(background, overlayTone(theme));
  painter.setPen(QPen(toQColor(GamePalette::of(theme).outline), 0));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(background);

  QPen dash(secondaryTextColor(theme), 1.0);
  dash.setCapStyle(Qt::FlatCap);
  painter.setPen(dash);
  // The dashed midline is made of 3-pixel dashes every 6 pixels at h / 2. This is where yAt puts a
  // share of 0.5, flipped or not: 0.5 * (h - 8) + 4 = h / 2.
  for (double x = 0; x < w; x += 6) painter.drawLine(QPointF(x, h / 2), QPointF(x + 3, h / 2));

  const std::vector<std::optional<double>> shares = GameReview::whiteShares(data.reviewedMoves);
  const int count = static_cast<int>(shares.size());
  // xAt divides by count - 1, so with fewer than two shares only the background and midline are
  // drawn.
  if (count < 2) {
    painter.restore();
    return;
  }
  // xAt spreads the indices over 4 to w - 4; with w = 108 and count = 6, xAt(1) = 24. yAt puts a
  // share of 1 at the top edge (4), or at the bottom when flipped.
  const auto xAt = [&](int i) { return i * (w - 8) / (count - 1) + 4; };
  const auto yAt = [&](double v) { return (data.flipped ? v : 1 - v) * (h - 8) + 4; };

  const QColor fill = withAlpha(primaryTextColor(theme), 0.18);
  QPen curvePen(iconColor(theme), 1.5);
  curvePen.setJoinStyle(Qt::RoundJoin);
  // Each run of consecutive present shares becomes its own curve, so a missing share breaks the
  // line. A lone present share (end == start) draws nothing.
  for (int start = 0; start < count;) {
    if (!shares[start]) {
      ++start;
      continue;
    }
    int end = start;
    while (end + 1 < count && shares[end + 1]) ++end;
    if (end > start) {
      QPainterPath curve;
      curve.moveTo(xAt(start), yAt(*shares[start]));
      for (int i = start + 1; i <= end; ++i) curve.lineTo(xAt(i), yAt(*shares[i]));
      // The area is the curve closed down to the bottom edge. It is filled before the curve is
      // stroked, so the line sits on top of the fill.
      QPainterPath area = curve;
      area.lineTo(xAt(end), h);
      area.lineTo(xAt(start), h);
      area.closeSubpath();
      painter.fillPath(area, fill);
      painter.strokePath(curve, curvePen);
    }
    start = end + 1;
  }

  painter.setPen(Qt::NoPen);
  for (int i = 0; i < static_cast<int>(data.reviewedMoves.size()); ++i) {
    const std::optional<ReviewedMove>& move = data.reviewedMoves[i];
    if (!move || !move->mark) continue;
    painter.setBrush(moveMarkColor(*move->mark, theme));
    // A dot for ply i sits at position i + 1, the position after that ply, at the height of the
    // move's own whiteAfter.
    painter.drawEllipse(QPointF(xAt(i + 1), yAt(move->whiteAfter)), 3, 3);
  }

  if (data.interactive) {
    // The marker is clamped onto the drawn range, while the chevrons below test the unclamped
    // current.
    const int current = std::clamp(data.current, 0, count - 1);
    const double x = xAt(current);
    painter.setBrush(Qt::NoBrush);
    // A wider dark line is drawn under a narrower bright one, giving an outlined marker.
    painter.setPen(QPen(kMarkerShadow, 4.0, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(x, 0), QPointF(x, h));
    painter.setPen(QPen(kMarkerYellow, 2.5, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(x, 0), QPointF(x, h));
    // The chevron half-height is a quarter of the height, capped at 5; h = 16 gives 4. d = -1
    // points left, d = 1 points right, and each starts 4 pixels from the line.
    const double b = std::min(0.25 * h, 5.0);
    const auto chevron = [&](int d) {
      QPainterPath path;
      path.moveTo(x + 4 * d, h / 2 - b);
      path.lineTo(x + (b + 4) * d, h / 2);
      path.lineTo(x + 4 * d, h / 2 + b);
      painter.strokePath(path,
                         QPen(kMarkerShadow, 5.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      painter.strokePath(path,
                         QPen(kMarkerYellow, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    };
    // A chevron shows only toward a side where another position exists.
    if (data.current > 0) chevron(-1);
    if (data.current < count - 1) chevron(1);
  }
  painter.restore();
}

}  // namespace zorvathan
