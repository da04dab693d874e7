/*
 * Runs modal dialogs: open wraps the content in a DialogRoute, a child of the layer, plays its
 * opening transition and returns a task that waits on the route's shared RouteResult. A barrier
 * press, Escape, or DialogLayer::close from any widget inside completes that result at once; the
 * route then animates out and deletes itself. A route destroyed without closing completes the
 * result empty. While a transition runs, the route paints a snapshot of its hidden content, and
 * the layer follows its host's size and hides once it holds no route.
 */
#include "ui/shell/dialog_layer.h"

#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "ui/shell/after_frame.h"
#include "ui/shell/overlay_layer.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

constexpr const char* kLayerHostProperty = "zorvathanLayerHost";
// The barrier of every dialog: black at half alpha when fully shown.
constexpr int kBarrierAlpha = 0x80;

}  // namespace

// Walks up to the first widget carrying the layer-host property, which AppShell sets; when there
// is none, the context's own window is the host.
QWidget* layerHostFor(QWidget* context) {
  if (!context) return nullptr;
  for (QWidget* w = context; w; w = w->parentWidget()) {
    if (w->property(kLayerHostProperty).toBool()) return w;
  }
  return context->window();
}

DialogRoute::DialogRoute(std::unique_ptr<QWidget> content, bool barrierDismissible,
                         int transitionMs, QWidget* parent, DialogTransition transition)
    : QWidget(parent),
      _content(content.release()),
      _barrierDismissible(barrierDismissible),
      _transitionMs(transitionMs),
      _transition(transition) {
  setFocusPolicy(Qt::StrongFocus);
  _content->setParent(this);
  UiContext::announce(_content);
  setGeometry(parent->rect());
  _content->setGeometry(rect());
}

DialogRoute::~DialogRoute() {
  // A dialog that goes with its window still answers whoever waits for it.
  _result->complete(std::nullopt);
}

void DialogRoute::open() {
  show();
  raise();
  _content->show();
  focusContent();
  if (_transitionMs <= 0) {
    _t = 1.0;
    update();
    return;
  }
  // From here until the animation ends, paintEvent draws this snapshot in place of the live
  // content, which stays hidden.
  _snapshot = _content->grab();
  _content->hide();
  animate(0.0, 1.0, [this] {
    _snapshot = QPixmap();
    // When close came during the opening, the content stays hidden and the closing animation
    // carries on from the current _t.
    if (_closing) return;
    _content->show();
    focusContent();
  });
}

void DialogRoute::focusContent() {
  // A child that asked for the keyboard while the dialog faded in (a name field) keeps it.
  QWidget* chosen = _content->focusWidget();
  if (chosen && chosen != _content && _content->isAncestorOf(chosen)) {
    chosen->setFocus();
  } else {
    _content->setFocus();
  }
  // When neither the content nor any of its children took focus, for instance because none accepts
  // it, the route takes focus so that Escape still reaches keyPressEvent.
  if (!_content->hasFocus() && !_content->isAncestorOf(QApplication::focusWidget())) setFocus();
}

void DialogRoute::close(std::optional<QVariant> value) {
  if (_closing) return;
  _closing = true;
  // From now on stillShown reports false for every widget in the dialog, and the route no longer
  // takes mouse presses while it fades out.
  markRouteRemoved(this);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // The result completes before the fade, so a waiting caller resumes without waiting for the
  // animation.
  _result->complete(std::move(value));
  if (_transitionMs <= 0 || !isVisible()) {
    hide();
    deleteLater();
    return;
  }
  if (_content && _content->isVisible()) _snapshot = _content->grab();
  if (_content) _content->hide();
  // Starts from the current _t, so a dialog closed partway through opening runs back from there:
  // at _t 0.4 with 250 ms, the closing lasts 250 × 0.4 = 100 ms.
  animate(_t, 0.0, [this] {
    hide();
    deleteLater();
  });
}

void DialogRoute::animate(double from, double to, std::function<void()> done) {
  auto* animation = new QVariantAnimation(this);
  // Linear both ways; a closing that starts mid-opening runs back from where it is.
  animation->setDuration(int(_transitionMs * std::abs(to - from)));
  animation->setStartValue(from);
  animation->setEndValue(to);
  connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    _t = value.toDouble();
    update();
  });
  connect(animation, &QVariantAnimation::finished, this, std::move(done));
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void DialogRoute::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The barrier's alpha follows _t: at _t 0.5 it is round(0x80 × 0.5) = 64.
  painter.fillRect(rect(), QColor(0, 0, 0, int(std::lround(kBarrierAlpha * _t))));
  if (_snapshot.isNull()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setOpacity(_t);
  // At _t 0 the snapshot is drawn at 0.95 of its size and at _t 1 at full size; translating about
  // the centre keeps it centred while it scales.
  const double scale = _transition == DialogTransition::fade ? 1.0 : 0.95 + 0.05 * _t;
  const QPointF centre = QRectF(rect()).center();
  painter.translate(centre);
  painter.scale(scale, scale);
  painter.translate(-centre);
  painter.drawPixmap(QPoint(0, 0), _snapshot);
}

void DialogRoute::resizeEvent(QResizeEvent*) {
  if (_content) _content->setGeometry(rect());
}

void DialogRoute::mousePressEvent(QMouseEvent* event) {
  // Only presses that no part of the dialog took reach the route: those hit the barrier.
  event->accept();
  // Presses of every button are accepted so they never fall through to the pages below; only the
  // left button dismisses.
  if (_barrierDismissible && event->button() == Qt::LeftButton) close(std::nullopt);
}

void DialogRoute::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    // Escape is consumed even when the dialog cannot be dismissed, so it never reaches the widgets
    // below.
    if (_barrierDismissible) close(std::nullopt);
    return;
  }
  QWidget::keyPressEvent(event);
}

DialogLayer::DialogLayer(QWidget* host) : QWidget(host) {
  setGeometry(host->rect());
  host->installEventFilter(this);
  hide();
}

DialogLayer* DialogLayer::of(QWidget* context) {
  QWidget* host = layerHostFor(context);
  if (!host) return nullptr;
  if (auto* layer = host->findChild<DialogLayer*>(QString(), Qt::FindDirectChildrenOnly)) {
    return layer;
  }
  auto* layer = new DialogLayer(host);  // owned by the host
  // A layer made after the overlay would sit above it, so the overlay is raised again to restore
  // the order of pages, dialogs, overlay.
  if (auto* overlay = host->findChild<OverlayLayer*>(QString(), Qt::FindDirectChildrenOnly)) {
    overlay->raise();
  }
  return layer;
}

QCoro::Task<std::optional<QVariant>> DialogLayer::open(std::unique_ptr<QWidget> content,
                                                       bool barrierDismissible,
                                                       DialogTransition transition) {
  // refresh may have hidden the layer after its last dialog, so it is shown and raised again, with
  // the overlay kept on top.
  show();
  raise();
  if (auto* overlay =
          parentWidget()->findChild<OverlayLayer*>(QString(), Qt::FindDirectChildrenOnly)) {
    overlay->raise();
  }
  auto* route =
      new DialogRoute(std::move(content), barrierDismissible, _transitionMs, this, transition);
  // This separate reference keeps the result alive for the waiting task after the route is
  // deleted.
  std::shared_ptr<RouteResult> result = route->result();
  route->open();
  return RouteResult::wait(result);
}

bool DialogLayer::close(const QWidget* widget, std::optional<QVariant> value) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* route = qobject_cast<DialogRoute*>(const_cast<QWidget*>(w))) {
      route->close(std::move(value));
      return true;
    }
  }
  return false;
}

QList<DialogRoute*> DialogLayer::routes() const {
  QList<DialogRoute*> open;
  for (DialogRoute* route : findChildren<DialogRoute*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (!route->isClosing()) open.append(route);
  }
  return open;
}

bool DialogLayer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    for (DialogRoute* route : findChildren<DialogRoute*>(QString(), Qt::FindDirectChildrenOnly)) {
      route->setGeometry(rect());
    }
  }
  return QWidget::eventFilter(watched, event);
}

void DialogLayer::childEvent(QChildEvent* event) {
  QWidget::childEvent(event);
  // Removing a route, as when a closed one is deleted, may leave the layer empty.
  if (event->type() == QEvent::ChildRemoved) refresh();
}

void DialogLayer::refresh() {
  // An empty layer must not take the window's input.
  const bool any = !findChildren<DialogRoute*>(QString(), Qt::FindDirectChildrenOnly).isEmpty();
  if (!any) hide();
}

}  // namespace zorvathan
