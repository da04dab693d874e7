/*
 * A graphics effect that paints a list of rounded box shadows, then the widget on top. The setters
 * do nothing when the value is unchanged; only setShadows also updates the bounding rect, because
 * only the shadows change how far the effect reaches.
 */
#include "ui/kit/box_shadow_effect.h"

#include <QPainter>

namespace zorvathan {

BoxShadowEffect::BoxShadowEffect(QObject* parent) : QGraphicsEffect(parent) {}

void BoxShadowEffect::setShadows(const QList<BoxShadow>& shadows) {
  if (shadows == _shadows) return;
  _shadows = shadows;
  updateBoundingRect();
  update();
}

void BoxShadowEffect::setRadius(double radius) {
  if (radius == _radius) return;
  _radius = radius;
  update();
}

void BoxShadowEffect::setShapeMargins(const QMarginsF& margins) {
  if (margins == _shapeMargins) return;
  _shapeMargins = margins;
  update();
}

// The result is the widget rectangle joined with every shadow's extent around the inset shape;
// with no shadows it is the rectangle itself.
QRectF BoxShadowEffect::boundingRectFor(const QRectF& rect) const {
  QRectF bounds = rect;
  const QRectF shape = rect.marginsRemoved(_shapeMargins);
  for (const BoxShadow& shadow : _shadows) {
    const double reach = shadowExtent(shadow);
    bounds |= shape.adjusted(-reach, -reach, reach, reach);
  }
  return bounds;
}

void BoxShadowEffect::draw(QPainter* painter) {
  if (!_shadows.isEmpty()) {
    const QRectF shape = sourceBoundingRect(Qt::LogicalCoordinates).marginsRemoved(_shapeMargins);
    paintBoxShadows(*painter, shape, _radius, _shadows);
  }
  drawSource(painter);
}

}  // namespace zorvathan
