#include "ui/shell/after_frame.h"

#include <QTimer>

namespace zorvathan {

namespace {

constexpr const char* kRemovedProperty = "zorvathanRouteRemoved";

}  // namespace

void runAfterFrame(QObject* owner, std::function<void()> work) {
  if (!owner || !work) return;
  // A zero timer fires once the event loop is idle again, after pending paints.
  QTimer::singleShot(0, owner, std::move(work));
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
