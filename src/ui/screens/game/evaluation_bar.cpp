/*
 * Paints one side's evaluation as a rounded track, with a fill proportional to that side's share
 * and a text label to its right. setValues restarts a 350 ms OutCubic animation from the current
 * fill to the new target. The animation's valueChanged handler writes _fill and repaints, so
 * painting just reads _fill. Space for the label is reserved at the width of "100%", which keeps
 * the track length the same whatever the label says.
 */
#include "ui/screens/game/evaluation_bar.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "l10n/app_localizations.h"
#include "ui/kit/style_helpers.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// Both values are in pixels: the track's thickness and the space between the track and the label.
constexpr double kTrackHeight = 6.0;
constexpr double kGap = 6.0;

}  // namespace

PlayerEvaluationLine::PlayerEvaluationLine(Player side, QWidget* parent)
    : QWidget(parent), _side(side) {
  const QString name = side == Player::player1 ? QStringLiteral("white") : QStringLiteral("black");
  setObjectName(QStringLiteral("evaluation-%1-line").arg(name));
  _fillAnimation.setDuration(350);
  _fillAnimation.setEasingCurve(QEasingCurve::OutCubic);
  connect(&_fillAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    _fill = value.toDouble();
    update();
  });
}

void PlayerEvaluationLine::setValues(std::optional<PositionEvaluation> evaluation,
                                     bool isPerspectiveSide, double fontSize) {
  const bool sizeChanged = fontSize != _fontSize;
  _perspective = isPerspectiveSide;
  _fontSize = fontSize;
  // The animation restarts only when the evaluation itself changes. It starts from the current
  // _fill, so an interrupted animation continues without a jump.
  if (evaluation != _evaluation) {
    _evaluation = evaluation;
    // A share of 62 gives a target of 0.62; with no evaluation the bar drains to 0.
    const double target = evaluation ? evaluation->percentFor(_side) / 100.0 : 0.0;
    _fillAnimation.stop();
    _fillAnimation.setStartValue(_fill);
    _fillAnimation.setEndValue(target);
    _fillAnimation.start();
    const QString label = evaluation ? UiContext::of(this)->localizations().evaluationBarLabel(
                                           evaluation->whitePercent(), evaluation->blackPercent())
                                     : QString();
    setAccessibleName(label);
  }
  // Only the font size feeds sizeHint, so the layout is asked to recompute only when it changes.
  if (sizeChanged) updateGeometry();
  update();
}

QString PlayerEvaluationLine::labelText() const {
  if (!_evaluation) return {};
  // mate is signed from player1's side and negated for player2. For example, mate -3 gives "M3" on
  // player2's line, while player1's line shows its percent.
  const int mate = _side == Player::player1 ? _evaluation->mate : -_evaluation->mate;
  if (mate >= 1) return QStringLiteral("M%1").arg(mate);
  return QStringLiteral("%1%").arg(_evaluation->percentFor(_side));
}

QSize PlayerEvaluationLine::sizeHint() const {
  const QFont font = UiContext::of(this)->font(_fontSize, QFont::Bold);
  // The height is the larger of the font's line height and the font size, rounded up, so the row
  // keeps its height when empty.
  return QSize(80, int(std::ceil(std::max(QFontMetricsF(font).height(), _fontSize))));
}

QSize PlayerEvaluationLine::minimumSizeHint() const {
  return QSize(40, sizeHint().height());
}

void PlayerEvaluationLine::paintEvent(QPaintEvent*) {
  if (!_evaluation) return;
  const UiContext* context = UiContext::of(this);
  const AppTheme& theme = context->theme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Left-to-right is forced, so the track stays left of the label in right-to-left layouts too.
  painter.setLayoutDirection(Qt::LeftToRight);
  const QFont font = context->font(_fontSize, QFont::Bold);
  painter.setFont(font);
  const QFontMetricsF metrics(font);
  const QString label = labelText();
  const double labelWidth = metrics.horizontalAdvance(QStringLiteral("100%"));
  // For example, a width of 80 with a label width of 28 gives a track of 80 - 28 - 6 = 46; narrow
  // widgets clamp the track to 0.
  const double trackWidth = std::max(0.0, width() - labelWidth - kGap);
  const QRectF track(0, (height() - kTrackHeight) / 2.0, trackWidth, kTrackHeight);
  painter.setPen(Qt::NoPen);
  painter.setBrush(withAlpha(primaryTextColor(theme), 0.08));
  painter.drawRoundedRect(track, 4, 4);
  const QColor fill = toQColor(theme.legible(ArgbColor{_perspective ? 0xFF7ECF7Eu : 0xFFCF7E7Eu}));
  painter.setBrush(fill);
  // The fill is drawn over the faint full track, with a width of trackWidth times the animated
  // fraction.
  painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(trackWidth * _fill, kTrackHeight)), 4, 4);
  painter.setPen(captionColor(theme));
  painter.drawText(QRectF(trackWidth + kGap, 0, labelWidth, height()),
                   Qt::AlignLeft | Qt::AlignVCenter, label);
}

}  // namespace zorvathan
