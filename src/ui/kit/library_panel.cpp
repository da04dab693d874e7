/*
 * A panel that lays its child inside an even padding and paints the shared panel decoration over
 * its whole rectangle. A shadow helper with the same radius supplies its shadows. It repaints on
 * each UI context change so a new theme shows at once.
 */
#include "ui/kit/library_panel.h"

#include <QPainter>
#include <QVBoxLayout>

#include "ui/kit/style_helpers.h"
#include "ui/kit/widget_shadow.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

LibraryPanel::LibraryPanel(QWidget* child, int padding, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(padding, padding, padding, padding);
  layout->addWidget(child);
  auto* shadows = new WidgetShadow(this);
  shadows->setRadius(kPanelRadius);
  shadows->setShadows(panelShadows());
}

void LibraryPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paintPanelDecoration(painter, QRectF(rect()), appThemeOf(this), adaptivePanelBorderWidth(this));
}

bool LibraryPanel::event(QEvent* event) {
  // The decoration is read from the theme at paint time, so scheduling a repaint is enough.
  if (event->type() == UiContext::changeEventType()) update();
  return QWidget::event(event);
}

}  // namespace zorvathan
