/*
 * Paints the kit's raised tile and sunken well, and wraps each in a widget that holds one child.
 * paintGameFace draws four layers inside one saved painter state: the outline over the whole
 * rectangle, a darker rim inset by the border, the gradient face from gameFaceRect, and an
 * optional highlight line. gameFaceRect and GameFace::applyStyle use the same insets, so a child
 * laid out by GameFace lands on the painted face. Both widgets pass their shadows to a
 * WidgetShadow effect.
 */
#include "ui/kit/game_face.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/kit/widget_shadow.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

double gameFaceInnerRadius(const GameFaceStyle& style) {
  // The upper bound is the radius itself, or zero if it is negative. Radius 12 with border 2.2
  // gives 9.8, and a border wider than the radius gives 0.
  return std::clamp(style.radius - style.borderWidth, 0.0, std::max(0.0, style.radius));
}

QRectF gameFaceRect(const QRectF& outer, const GameFaceStyle& style) {
  const double bw = style.borderWidth;
  // The face is inset by the border on every side, moved down by pressOffset and lifted by the
  // unpressed part of depth. With outer 100x40, border 2.2, depth 3 and no press, it spans y 2.2
  // to 34.8, which leaves a 3-high rim lip below it. At pressOffset == depth the face sinks by the
  // full depth and the lip shows above it instead.
  return outer.adjusted(bw, bw + style.pressOffset, -bw, -bw - (style.depth - style.pressOffset));
}

QRectF paintGameFace(QPainter& painter, const QRectF& outer, const GameFaceStyle& style) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(style.outlineColor);
  painter.drawRoundedRect(outer, style.radius, style.radius);

  const double bw = style.borderWidth;
  const double r = gameFaceInnerRadius(style);
  // The rim fills the whole inner area; only the strips the face leaves uncovered stay visible as
  // the lip.
  const QRectF rim = outer.adjusted(bw, bw, -bw, -bw);
  painter.setBrush(shiftLightness(style.faceColor, -0.14));
  painter.drawRoundedRect(rim, r, r);

  const QRectF face = gameFaceRect(outer, style);
  QLinearGradient gradient(face.topLeft(), face.bottomLeft());
  gradient.setColorAt(0.0, shiftLightness(style.faceColor, 0.03));
  gradient.setColorAt(0.5, style.faceColor);
  gradient.setColorAt(1.0, style.faceColor);
  painter.setBrush(gradient);
  painter.drawRoundedRect(face, r, r);

  if (style.highlight) {
    const double inset = r * 0.6;
    // A 1.6-high line sits 2 below the face top and keeps clear of the rounded corners by 0.6 of
    // the inner radius on each side. A face narrower than twice that inset gets no line.
    const QRectF line(face.left() + inset, face.top() + 2.0, face.width() - 2 * inset, 1.6);
    if (line.width() > 0) {
      painter.setBrush(withAlpha(QColor::fromRgba(0xFFD7DEE6), 0.1));
      painter.drawRect(line);
    }
  }
  painter.restore();
  // Callers use the returned rectangle to place content on the face.
  return face;
}

BoxShadow gameWellShadow() {
  return BoxShadow{QColor(255, 255, 255, 0x1A), QPointF(0, 1.5), 0, 0};
}

void paintGameWell(QPainter& painter, const QRectF& box, double radius, const QWidget* context) {
  // The well colour comes from the palette of the UiContext found for `context`, so the well
  // follows that widget's theme.
  const GamePalette& palette = UiContext::of(context)->palette();
  const QColor well = toQColor(palette.well);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  QLinearGradient gradient(box.topLeft(), box.bottomLeft());
  // The top 35% fades from a slightly darker shade into the well colour.
  gradient.setColorAt(0.0, shiftLightness(well, -0.06));
  gradient.setColorAt(0.35, well);
  gradient.setColorAt(1.0, well);
  painter.setBrush(gradient);
  painter.drawRoundedRect(box, radius, radius);
  painter.restore();
}

GameFace::GameFace(const GameFaceStyle& style, QWidget* parent)
    : QWidget(parent), _style(style), _layout(new QVBoxLayout(this)) {
  _layout->setSpacing(0);
  // The effect must exist before applyStyle, which looks it up with WidgetShadow::of to set its
  // radius and shadows.
  new WidgetShadow(this);
  applyStyle();
}

void GameFace::setStyle(const GameFaceStyle& style) {
  // The defaulted equality compares every field, shadows included, so an unchanged style skips
  // relayout and repaint.
  if (style == _style) return;
  _style = style;
  applyStyle();
}

void GameFace::setChild(QWidget* child) {
  while (QLayoutItem* item = _layout->takeAt(0)) {
    // deleteLater defers the deletion to the event loop, so the old child is not destroyed while
    // it may still be handling an event.
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  if (child) _layout->addWidget(child);
}

void GameFace::applyStyle() {
  const double bw = _style.borderWidth;
  // These margins mirror gameFaceRect's insets, rounded up so the child never overlaps the outline
  // or rim. Border 2.2, depth 3 and no press give 3, 3, 3 and 6.
  _layout->setContentsMargins(int(std::ceil(bw)), int(std::ceil(bw + _style.pressOffset)),
                              int(std::ceil(bw)),
                              int(std::ceil(bw + _style.depth - _style.pressOffset)));
  auto* effect = WidgetShadow::of(this);
  effect->setRadius(_style.radius);
  effect->setShadows(_style.shadows);
  update();
}

void GameFace::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintGameFace(painter, QRectF(rect()), _style);
}

GameWell::GameWell(double radius, QWidget* parent)
    : QWidget(parent), _radius(radius), _layout(new QVBoxLayout(this)) {
  _layout->setSpacing(0);
  auto* effect = new WidgetShadow(this);
  effect->setRadius(radius);
  effect->setShadows({gameWellShadow()});
  // Content sits inside a band as wide as the panel border, rounded up to whole pixels.
  const int bw = int(std::ceil(adaptivePanelBorderWidth(this)));
  _layout->setContentsMargins(bw, bw, bw, bw);
}

void GameWell::setChild(QWidget* child) {
  if (child) _layout->addWidget(child);
}

bool GameWell::event(QEvent* event) {
  // The panel border width is read again when the widget moves to another screen, so the margins
  // follow it.
  if (event->type() == QEvent::ScreenChangeInternal) {
    const int bw = int(std::ceil(adaptivePanelBorderWidth(this)));
    _layout->setContentsMargins(bw, bw, bw, bw);
  }
  return QWidget::event(event);
}

void GameWell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintGameWell(painter, QRectF(rect()), _radius, this);
}

}  // namespace zorvathan
