/*
 * Paints box shadows for a widget from a separate transparent sibling kept just below it in its
 * parent. WidgetShadow watches the target through an event filter, and follow() creates,
 * reparents, resizes, restacks and shows or hides the layer to match. The layer then paints by
 * calling back into its WidgetShadow in parent coordinates. The layer is created only while the
 * target has a parent and at least one shadow.
 */
#include "ui/kit/widget_shadow.h"

#include <QEvent>
#include <QPainter>

namespace zorvathan {

// The sibling that paints; it never takes the pointer or the keyboard.
class WidgetShadowLayer : public QWidget {
 public:
  WidgetShadowLayer(WidgetShadow* shadow, QWidget* parent) : QWidget(parent), _shadow(shadow) {
    // These attributes let clicks, keys and the system background pass through the layer to what
    // lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The painter is shifted so it draws in the parent's coordinates, where shapeInParent lies.
    painter.translate(-QPointF(pos()));
    _shadow->paint(painter);
  }

 private:
  WidgetShadow* _shadow;
};

WidgetShadow::WidgetShadow(QWidget* target) : QObject(target), _target(target) {
  setObjectName(QStringLiteral("widget-shadow"));
  // The filter follows moves, resizes, visibility, reparenting and restacking.
  target->installEventFilter(this);
  follow();
}

WidgetShadow::~WidgetShadow() {
  // The layer is a child of the target's parent, not of this object, so it is deleted here. The
  // QPointer reads as null if the parent already deleted it.
  delete _layer.data();
}

WidgetShadow* WidgetShadow::of(const QWidget* target) {
  if (!target) return nullptr;
  // The shadow is found by its fixed object name among the target's direct children.
  return target->findChild<WidgetShadow*>(QStringLiteral("widget-shadow"),
                                          Qt::FindDirectChildrenOnly);
}

QWidget* WidgetShadow::layer() const {
  return _layer.data();
}

void WidgetShadow::setShadows(const QList<BoxShadow>& shadows) {
  if (shadows == _shadows) return;
  _shadows = shadows;
  follow();
}

void WidgetShadow::setRadius(double radius) {
  if (radius == _radius) return;
  _radius = radius;
  // The radius does not change how far the shadow reaches, so only a repaint is needed.
  if (_layer) _layer->update();
}

void WidgetShadow::setShapeMargins(const QMarginsF& margins) {
  if (margins == _shapeMargins) return;
  _shapeMargins = margins;
  follow();
}

bool WidgetShadow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _target) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::ParentChange:
      case QEvent::ZOrderChange: follow(); break;
      case QEvent::Hide:
        // Also sent while the widget or its parent goes away: only hide what is there.
        if (_layer && _target->isHidden()) _layer->hide();
        break;
      default: break;
    }
  }
  return QObject::eventFilter(watched, event);
}

QRectF WidgetShadow::shapeInParent() const {
  return QRectF(_target->geometry()).marginsRemoved(_shapeMargins);
}

void WidgetShadow::follow() {
  QWidget* parent = _target->parentWidget();
  // With no shadows, the layer is also dropped, so nothing paints.
  if (!parent || _shadows.isEmpty()) {
    // Without a parent the layer would become a window of its own.
    delete _layer.data();
    return;
  }
  if (!_layer) {
    _layer = new WidgetShadowLayer(this, parent);
  } else if (_layer->parentWidget() != parent) {
    _layer->setParent(parent);
  }
  const QRectF shape = shapeInParent();
  QRectF reach;
  for (const BoxShadow& shadow : _shadows) {
    const double extent = shadowExtent(shadow);
    // The layer covers the union of the shape grown by each shadow's extent. For example, a 100×40
    // shape at (10,10) with extent 8 gives a layer at (2,2) of size 116×56.
    reach |= shape.adjusted(-extent, -extent, extent, extent);
  }
  _layer->setGeometry(reach.toAlignedRect());
  // Restacked on every follow, so the layer stays directly under the target after z-order changes.
  _layer->stackUnder(_target);
  _layer->setVisible(!_target->isHidden());
  _layer->update();
}

void WidgetShadow::paint(QPainter& painter) const {
  paintBoxShadows(painter, shapeInParent(), _radius, _shadows);
}

}  // namespace zorvathan
