#pragma once

#include <QMarginsF>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "ui/kit/style_helpers.h"

namespace zorvathan {

class WidgetShadowLayer;

// Box shadows of a widget's rounded shape, reaching outside the widget into its parent. They are
// painted by a sibling kept just below the widget, not by a QGraphicsEffect: effects do not nest
// (a widget with an effect inside another one paints into a device that the outer effect is
// already painting), and panels with shadows hold buttons with shadows. The shape is the
// widget's rectangle less `shapeMargins`, with corner `radius`. Made as a child of the widget
// it shades; it follows the widget's parent, geometry, stacking and visibility.
class WidgetShadow : public QObject {
  Q_OBJECT

 public:
  explicit WidgetShadow(QWidget* target);
  ~WidgetShadow() override;

  // The shadow made for `target`, or null.
  static WidgetShadow* of(const QWidget* target);

  void setShadows(const QList<BoxShadow>& shadows);
  const QList<BoxShadow>& shadows() const { return _shadows; }
  void setRadius(double radius);
  void setShapeMargins(const QMarginsF& margins);

  // The painting sibling; null while the widget has no parent.
  QWidget* layer() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QList<BoxShadow> _shadows;
  double _radius = 0.0;
  friend class WidgetShadowLayer;

  void follow();
  QRectF shapeInParent() const;
  void paint(QPainter& painter) const;

  QWidget* _target;
  QPointer<WidgetShadowLayer> _layer;
  QMarginsF _shapeMargins;
};

}  // namespace zorvathan
