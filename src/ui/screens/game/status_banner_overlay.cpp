/*
 * Keeps at most one match banner, inside a NotificationBannerSwitcher centred at the top and sized
 * by the banner's height for the width. With no banner the overlay hides itself; with one, a mask
 * limits it to the banner box. showBanner ignores a repeated identity. Subclasses supply refresh,
 * which runs after a theme or language change has cleared the identity.
 */
#include "ui/screens/game/status_banner_overlay.h"

#include <QRegion>
#include <QResizeEvent>
#include <algorithm>

#include "ui/kit/notification_banner.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

StatusBannerOverlay::StatusBannerOverlay(QWidget* parent)
    : QWidget(parent), _banner(new NotificationBannerSwitcher(this)) {
  _place();
}

QWidget* StatusBannerOverlay::shownBanner() const {
  return _banner->child();
}

void StatusBannerOverlay::showBanner(const QString& identity,
                                     const std::function<QWidget*()>& build) {
  // The same identity builds nothing, so a banner already shown is not replaced.
  if (identity == _identity) return;
  _identity = identity;
  _banner->setChild(identity.isEmpty() ? nullptr : build());
  // Only a real banner is announced; clearing one is not.
  if (_banner->child()) UiContext::announce(_banner);
  _place();
}

void StatusBannerOverlay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _place();
}

void StatusBannerOverlay::_place() {
  // Width is capped at the banner's maximum and centred; a negative height for that width counts
  // as zero.
  const int w = std::min(width(), NotificationBanner::kMaxWidth);
  const int h = _banner->child() ? std::max(_banner->heightForWidth(w), 0) : 0;
  const QRect box((width() - w) / 2, 0, w, h);
  _banner->setGeometry(box);
  setVisible(h > 0);
  if (h > 0) setMask(QRegion(box));
}

bool StatusBannerOverlay::event(QEvent* event) {
  if (event->type() == UiContext::changeEventType()) {
    // Texts and colours of the new language or theme.
    _identity.clear();
    if (_banner->child()) _banner->setChild(nullptr);
    refresh();
    _place();
  }
  return QWidget::event(event);
}

}  // namespace zorvathan
