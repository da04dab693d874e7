/*
 * Gives the desktop build services that offer nothing to buy or review. The review calls do
 * nothing and never ask for a review. Purchases always report unavailable. The update check finds
 * no mandatory update, and an install request reports completed. setState emits changed only when
 * the new state differs from the held one.
 */
#include "core/platform/store_services.h"

namespace zorvathan {

QCoro::Task<> StoreReviewService::openStoreListing() {
  co_return;
}

QCoro::Task<bool> StoreReviewService::maybeRequestReviewAfterWin(int gamesPlayed) {
  static_cast<void>(gamesPlayed);
  co_return false;
}

void SupportPurchaseService::setState(SupportPurchaseState state) {
  if (state == _state) return;
  _state = std::move(state);
  emit changed();
}

UnavailableSupportPurchaseService::UnavailableSupportPurchaseService(QObject* parent)
    : SupportPurchaseService(parent) {
  // The state reads unavailable as soon as the object exists, before any loadProducts.
  setState(SupportPurchaseState{SupportPurchaseStatus::unavailable, {}, std::nullopt});
}

QCoro::Task<> UnavailableSupportPurchaseService::loadProducts() {
  setState(SupportPurchaseState{SupportPurchaseStatus::unavailable, {}, std::nullopt});
  co_return;
}

QCoro::Task<> UnavailableSupportPurchaseService::purchase(QString productId) {
  // The requested product stays in the state, so a listener can tell which purchase came back
  // unavailable.
  setState(SupportPurchaseState{SupportPurchaseStatus::unavailable, {}, productId});
  co_return;
}

std::unique_ptr<SupportPurchaseService> createSupportPurchaseService() {
  return std::make_unique<UnavailableSupportPurchaseService>();
}

QCoro::Task<bool> WindowsStoreUpdateService::isMandatoryUpdateAvailable() {
  co_return false;
}

QCoro::Task<WindowsStoreUpdateInstallResult>
WindowsStoreUpdateService::requestDownloadAndInstall() {
  co_return WindowsStoreUpdateInstallResult::completed;
}

}  // namespace zorvathan
