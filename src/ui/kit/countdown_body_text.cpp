/*
 * Banner text showing a base string, followed by a localized countdown whenever the callback gives
 * a number. While a callback is set, a one-second timer owned by the widget calls rebuild, and
 * rebuild asks the callback afresh each time, so the count comes from the caller and is never
 * counted down here.
 */
#include "ui/kit/countdown_body_text.h"

#include <QTimer>

#include "l10n/app_localizations.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

CountdownBodyText::CountdownBodyText(const QString& text, SecondsRemaining secondsRemaining,
                                     QWidget* parent)
    : TextBlock(text, parent), _baseText(text) {
  setTextFont(UiContext::of(this)->font(12, QFont::Medium));
  setSecondsRemaining(std::move(secondsRemaining));
}

void CountdownBodyText::setSecondsRemaining(SecondsRemaining secondsRemaining) {
  _secondsRemaining = std::move(secondsRemaining);
  // An empty callback deletes the timer; a set callback that returns no number keeps ticking but
  // shows only the base text.
  if (!_secondsRemaining) {
    delete _timer;
    _timer = nullptr;
  } else if (!_timer) {
    _timer = new QTimer(this);
    _timer->setInterval(1000);
    connect(_timer, &QTimer::timeout, this, &CountdownBodyText::rebuild);
    _timer->start();
  }
  rebuild();
}

void CountdownBodyText::setBaseText(const QString& text) {
  _baseText = text;
  rebuild();
}

bool CountdownBodyText::isTicking() const {
  return _timer && _timer->isActive();
}

bool CountdownBodyText::event(QEvent* event) {
  // A context or parent change can bring another font or language, so the font is set again and
  // the text rebuilt.
  if (event->type() == UiContext::changeEventType() || event->type() == QEvent::ParentChange) {
    setTextFont(UiContext::of(this)->font(12, QFont::Medium));
    rebuild();
  }
  return TextBlock::event(event);
}

void CountdownBodyText::rebuild() {
  const std::optional<int> seconds = _secondsRemaining ? _secondsRemaining() : std::nullopt;
  if (!seconds) {
    setText(_baseText);
    return;
  }
  setText(_baseText + QLatin1Char(' ') +
          UiContext::of(this)->localizations().matchPausedCountdown(*seconds));
}

}  // namespace zorvathan
