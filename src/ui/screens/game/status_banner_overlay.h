#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace zorvathan {

class NotificationBannerSwitcher;

// The frame of the game screen's match banners: one banner at the top centre that changes with
// an animation only when its identity changes, over the whole screen but taking the pointer only
// over the banner, so the board under the rest stays usable. A new language or theme builds the
// banner again through refresh().
class StatusBannerOverlay : public QWidget {
  Q_OBJECT

 public:
  // The identity of the banner shown; empty without one.
  const QString& shownIdentity() const { return _identity; }
  // The banner shown now (the one before may still be fading out); none without one.
  QWidget* shownBanner() const;

 protected:
  explicit StatusBannerOverlay(QWidget* parent);

  // Shows the banner `build` makes, unless the one with this identity shows already; an empty
  // identity takes the banner away.
  void showBanner(const QString& identity, const std::function<QWidget*()>& build);
  // Works out the banner again from the match.
  virtual void refresh() = 0;

  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _place();

  NotificationBannerSwitcher* _banner;
  QString _identity;
};

}  // namespace zorvathan
