#include "ui/shell/after_frame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <utility>

namespace zorvathan {

namespace {

constexpr const char* kRemovedProperty = "zorvathanRouteRemoved";

// Watches the application for the first paint of any widget in its widget's window (the window
// itself may never be painted when its children cover it), hands the work to the event loop,
// then goes.
class FirstPaintWatch : public QObject {
 public:
  FirstPaintWatch(QWidget* widget, std::function<void()> work)
      : QObject(widget), _widget(widget), _work(std::move(work)) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~FirstPaintWatch() override {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && _work && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == _widget->window()) {
      QCoreApplication::instance()->removeEventFilter(this);
      runAfterFrame(_widget, std::exchange(_work, {}));
      deleteLater();
    }
    return false;
  }

 private:
  QWidget* _widget;
  std::function<void()> _work;
};

}  // namespace

void runAfterFrame(QObject* owner, std::function<void()> work) {
  if (!owner || !work) return;
  // A zero timer fires once the event loop is idle again, after pending paints.
  QTimer::singleShot(0, owner, std::move(work));
}

void runAfterFirstPaint(QWidget* widget, std::function<void()> work) {
  if (!widget || !work) return;
  new FirstPaintWatch(widget, std::move(work));
}

void AfterFrameOnce::schedule(QObject* owner, std::function<void()> work) {
  if (*_scheduled || !owner) return;
  *_scheduled = true;
  runAfterFrame(owner, [flag = _scheduled, work = std::move(work)] {
    *flag = false;
    work();
  });
}

bool stillShown(const QWidget* widget) {
  if (!widget) return false;
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (w->property(kRemovedProperty).toBool()) return false;
  }
  return true;
}

void markRouteRemoved(QWidget* route) {
  if (route) route->setProperty(kRemovedProperty, true);
}

}  // namespace zorvathan
