/*
 * Draws the panel decoration behind a padded single-child column and repaints when the shared UI
 * context announces a change. The int constructor forwards equal margins on all four sides to the
 * QMargins constructor, which builds the layout and attaches the shadow helper. paintEvent reads
 * the theme and border width from the widget on every paint, so a context change only needs
 * update().
 */
#include "ui/screens/play_menu/play_menu_panel.h"

#include <QPainter>
#include <QVBoxLayout>

#include "ui/kit/style_helpers.h"
#include "ui/kit/widget_shadow.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

PlayMenuPanel::PlayMenuPanel(QWidget* child, int padding, QWidget* parent)
    : PlayMenuPanel(child, QMargins(padding, padding, padding, padding), parent) {}

PlayMenuPanel::PlayMenuPanel(QWidget* child, QMargins padding, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(padding);
  layout->setSpacing(0);
  if (child) layout->addWidget(child);
  auto* shadows = new WidgetShadow(this);
  shadows->setRadius(kPanelRadius);
  shadows->setShadows(panelShadows());
  // Maximum vertically: the panel keeps its child's height hint instead of stretching to fill a
  // taller column.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

void PlayMenuPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paintPanelDecoration(painter, QRectF(rect()), appThemeOf(this), adaptivePanelBorderWidth(this));
}

bool PlayMenuPanel::event(QEvent* event) {
  if (event->type() == UiContext::changeEventType()) update();
  return QWidget::event(event);
}

}  // namespace zorvathan
