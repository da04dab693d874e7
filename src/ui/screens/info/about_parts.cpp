/*
 * Provides the pieces of the about screen's versions card. VersionColumn stacks a caption above a
 * selectable value and restyles itself from the UI context. VersionsCard places three columns in a
 * grid inside a panel card and filters mouse events on itself and its descendants. A left press
 * starts a single-shot timer and any release stops it, so only a press held for kLongPressMs runs
 * the callback.
 */
#include "ui/screens/info/about_parts.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/kit/info_screen.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

VersionColumn::VersionColumn(QWidget* parent)
    : QWidget(parent), _label(new TextBlock), _value(new QLabel(QStringLiteral("..."))) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(_label);
  column->addStretch(1);
  _value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  _value->setWordWrap(true);
  column->addWidget(_value);
  // Run here with no parent yet; ParentChange below runs it again so the column takes the context
  // of where it lands.
  refresh();
}

void VersionColumn::setLabel(const QString& label) {
  _label->setText(label);
}

void VersionColumn::setValue(const std::optional<QString>& value) {
  _value->setText(value.value_or(QStringLiteral("...")));
}

QString VersionColumn::shownValue() const {
  return _value->text();
}

bool VersionColumn::event(QEvent* event) {
  if (event->type() == UiContext::changeEventType() || event->type() == QEvent::ParentChange) {
    refresh();
  }
  return QWidget::event(event);
}

void VersionColumn::refresh() {
  const UiContext* context = UiContext::of(this);
  const AppTheme& theme = context->theme();
  QFont caption = context->font(11, QFont::Bold);
  // Letter spacing is added only in left-to-right layouts.
  if (context->layoutDirection() == Qt::LeftToRight) {
    caption.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
  }
  _label->setTextFont(caption);
  _label->setColor(captionColor(theme));
  _value->setFont(context->font(20, QFont::Bold));
  // A version reads left to right, but sits at the start of its column in either direction.
  _value->setAlignment(
      Qt::AlignAbsolute | Qt::AlignVCenter |
      (context->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
  _value->setStyleSheet(
      QStringLiteral("color: %1;").arg(primaryTextColor(theme).name(QColor::HexArgb)));
}

VersionsCard::VersionsCard(std::function<void()> onLongPress, QWidget* parent)
    : QWidget(parent),
      _onLongPress(std::move(onLongPress)),
      _press(new QTimer(this)),
      _app(new VersionColumn),
      _engine(new VersionColumn),
      _server(new VersionColumn) {
  setObjectName(QStringLiteral("about-versions"));
  _press->setSingleShot(true);
  // Single shot: after kLongPressMs (500 ms) of an unreleased press it fires once.
  _press->setInterval(kLongPressMs);
  connect(_press, &QTimer::timeout, this, [this] {
    if (_onLongPress) _onLongPress();
  });
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(15);
  grid->addWidget(_app, 0, 0);
  grid->addWidget(_engine, 0, 1);
  grid->addWidget(_server, 1, 0, 1, 2);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  auto* holder = new QWidget;
  holder->setLayout(grid);
  auto* card = new PanelCard(holder, 18);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card);
  watch(this);
}

void VersionsCard::watch(QWidget* widget) {
  widget->installEventFilter(this);
  // Covers this widget and every descendant at the moment of the call; widgets added later are not
  // watched by this call.
  for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
}

bool VersionsCard::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      // Only the left button starts the timer. Any release stops it, so a tap shorter than 500 ms
      // never reaches the callback.
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) _press->start();
      break;
    case QEvent::MouseButtonRelease: _press->stop(); break;
    default: break;
  }
  // The base result is returned and nothing is swallowed, so children still get their clicks and
  // text selection.
  return QWidget::eventFilter(watched, event);
}

}  // namespace zorvathan
