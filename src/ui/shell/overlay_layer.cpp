/*
 * Keeps one overlay widget per host, found or made by of(), which covers the host and follows its
 * size through an event filter. Entries are reparented onto it and tagged as interactive or not.
 * updateInputRegion masks the layer to the interactive entries so that pointer input elsewhere
 * passes through.
 */
#include "ui/shell/overlay_layer.h"

#include <QChildEvent>
#include <QRegion>

#include "ui/shell/dialog_layer.h"

namespace zorvathan {

namespace {

constexpr const char* kInteractiveProperty = "zorvathanOverlayInteractive";

}  // namespace

OverlayLayer::OverlayLayer(QWidget* host) : QWidget(host) {
  setGeometry(host->rect());
  // With no interactive entry yet, the layer takes no pointer input.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  host->installEventFilter(this);
  show();
  raise();
}

OverlayLayer* OverlayLayer::of(QWidget* context) {
  QWidget* host = layerHostFor(context);
  if (!host) return nullptr;
  if (auto* layer = host->findChild<OverlayLayer*>(QString(), Qt::FindDirectChildrenOnly)) {
    return layer;
  }
  return new OverlayLayer(host);  // owned by the host
}

void OverlayLayer::insert(QWidget* entry, bool interactive) {
  if (!entry) return;
  entry->setParent(this);
  entry->setProperty(kInteractiveProperty, interactive);
  if (!interactive) entry->setAttribute(Qt::WA_TransparentForMouseEvents);
  entry->show();
  entry->raise();
  // The layer raises itself as well, so it stays above pages or dialogs added to the host since.
  raise();
  updateInputRegion();
}

bool OverlayLayer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    updateInputRegion();
  }
  return QWidget::eventFilter(watched, event);
}

void OverlayLayer::childEvent(QChildEvent* event) {
  QWidget::childEvent(event);
  // A removed interactive entry must give up its share of the input region.
  if (event->type() == QEvent::ChildRemoved) updateInputRegion();
}

void OverlayLayer::updateInputRegion() {
  // The layer covers the window but only its interactive entries may take the pointer.
  QRegion region;
  for (QObject* child : children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget && widget->property(kInteractiveProperty).toBool()) region += widget->geometry();
  }
  // With no interactive entry, the whole layer lets the pointer through; otherwise the mask limits
  // it to those entries' rectangles.
  setAttribute(Qt::WA_TransparentForMouseEvents, region.isEmpty());
  if (region.isEmpty()) {
    clearMask();
  } else {
    setMask(region);
  }
}

}  // namespace zorvathan
