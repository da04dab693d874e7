#include "ui/screens/onboarding/lesson_diagram.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/screens/onboarding/onboarding_kit.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

LessonDiagram::LessonDiagram(const QString& name, Arrangement arrangement, QWidget* parent)
    : QWidget(parent), _arrangement(arrangement) {
  setObjectName(name);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

void LessonDiagram::rebuild() {
  _builtWide = width() > kWideWidth;
  if (_content) {
    _content->hide();
    _content->deleteLater();
  }
  _content = new QWidget(this);
  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(0, 0, 0, 0);
  buildContent(column);
  placeContent(_content);
  // At once rather than when the layout gets to it: with the old content hidden and the new one
  // not shown yet, the lesson would have no height for a moment, and the page's scroll area
  // would jump to the top and leave the button just pressed out of view.
  _content->show();
}

void LessonDiagram::placeContent(QWidget* content) {
  layout()->addWidget(content);
}

bool LessonDiagram::event(QEvent* event) {
  // Theme, language and the piece set all show at once.
  if (event->type() == UiContext::changeEventType()) rebuild();
  return QWidget::event(event);
}

void LessonDiagram::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (_arrangement == Arrangement::wideOrNarrow && (width() > kWideWidth) != _builtWide) rebuild();
}

FramedLessonBoard::FramedLessonBoard(const QString& name, double cornerRadius, int maxSide)
    : _cornerRadius(cornerRadius), _maxSide(maxSide) {
  setObjectName(name);
  setSizePolicy(heightFollowsWidthPolicy());
  if (maxSide < QWIDGETSIZE_MAX) setMaximumWidth(maxSide);
}

int FramedLessonBoard::heightForWidth(int width) const {
  return std::min(width, _maxSide);
}

void FramedLessonBoard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double side = std::min({width(), height(), _maxSide});
  const QRectF outer(0, 0, side, side);
  QPainterPath outline;
  outline.addRoundedRect(outer, _cornerRadius, _cornerRadius);
  painter.setClipPath(outline);
  painter.fillRect(outer, onboardingBoardFrameColor());
  paintBoard(painter, outer.adjusted(2, 2, -2, -2));
}

}  // namespace zorvathan
