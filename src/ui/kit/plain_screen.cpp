/*
 * Builds a screen with a glow backdrop behind a column that holds only a page header and a
 * stretch. The header's title comes from the stored callback, applied to the current localizations
 * at construction and again on each UI context change.
 */
#include "ui/kit/plain_screen.h"

#include <QPointer>
#include <QVBoxLayout>

#include "ui/kit/backgrounds.h"
#include "ui/kit/screen_header.h"
#include "ui/shell/navigator.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

PlainScreen::PlainScreen(TitleText title, QWidget* parent)
    : QWidget(parent), _title(std::move(title)), _backdrop(new BackgroundGlows(true, this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 12, 24, 24);
  column->setSpacing(0);
  _header = ScreenHeader::forPage(this, _title(UiContext::of(parent)->localizations()), true);
  column->addWidget(_header);
  column->addStretch(1);
}

void PlainScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The backdrop is resized to cover the whole screen and lowered on each resize, so it always
  // stays beneath the header.
  _backdrop->setGeometry(rect());
  _backdrop->lower();
}

}  // namespace zorvathan

namespace zorvathan {

bool PlainScreen::event(QEvent* event) {
  if (event->type() == UiContext::changeEventType()) {
    _header->setTitle(_title(UiContext::of(this)->localizations()));
  }
  return QWidget::event(event);
}

}  // namespace zorvathan
