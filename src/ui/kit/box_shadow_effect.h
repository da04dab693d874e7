#pragma once

#include <QGraphicsEffect>
#include <QMarginsF>

#include "ui/kit/style_helpers.h"

namespace zorvathan {

// Paints several box shadows of a widget's rounded shape behind it, reaching outside the widget
// into its parent (Qt's drop-shadow effect knows only one shadow, taken from the pixels). The
// shape is the widget's rectangle less `shapeMargins`, with corner `radius`.
class BoxShadowEffect : public QGraphicsEffect {
  Q_OBJECT

 public:
  explicit BoxShadowEffect(QObject* parent = nullptr);

  void setShadows(const QList<BoxShadow>& shadows);
  const QList<BoxShadow>& shadows() const { return _shadows; }
  void setRadius(double radius);
  void setShapeMargins(const QMarginsF& margins);

  QRectF boundingRectFor(const QRectF& rect) const override;

 protected:
  void draw(QPainter* painter) override;

 private:
  QList<BoxShadow> _shadows;
  double _radius = 0.0;
  QMarginsF _shapeMargins;
};

}  // namespace zorvathan
