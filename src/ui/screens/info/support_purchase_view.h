#pragma once

#include <QPointer>
#include <memory>
#include <optional>

#include "core/platform/store_services.h"
#include "ui/kit/info_screen.h"

class QTimer;

namespace zorvathan {

class NotificationBannerSwitcher;
class TextBlock;

// The offer to support the game's development with a purchase that unlocks nothing. Linux has
// no store: the service never has products, so the screen explains the offer and says that
// support is unavailable. Purchase states of a store that has products show as a banner.
class SupportPurchaseView : public InfoScreen {
  Q_OBJECT

 public:
  static constexpr int kStatusMessageMs = 4000;

  // Without a service the platform's own is made.
  explicit SupportPurchaseView(std::unique_ptr<SupportPurchaseService> service = nullptr,
                               QWidget* parent = nullptr);
  ~SupportPurchaseView() override;

  SupportPurchaseService& service() const { return *_service; }
  // The status whose message the banner shows; none while no banner is shown.
  std::optional<SupportPurchaseStatus> shownStatus() const { return _shownStatus; }
  NotificationBannerSwitcher* banner() const { return _banner; }

 protected:
  void arrange(bool wide) override;
  void refresh() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void onServiceChanged();
  void showStatusMessage(SupportPurchaseStatus status);
  void rebuildActions();
  void placeBanner();

  std::unique_ptr<SupportPurchaseService> _service;
  SupportPurchaseStatus _lastStatus = SupportPurchaseStatus::idle;
  std::optional<SupportPurchaseStatus> _shownStatus;
  QTimer* _hideTimer;
  QWidget* _introColumn;
  QWidget* _actionsColumn;
  TextBlock* _body;
  TextBlock* _note;
  TextBlock* _unavailableTitle;
  TextBlock* _unavailableBody;
  QWidget* _products;
  NotificationBannerSwitcher* _banner;
};

}  // namespace zorvathan
