#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace zorvathan {

// Linux has no app store: there is no listing to rate, nothing to buy and no store update.

// Whether a store listing link exists on this platform.
inline bool supportsStoreListing() {
  return false;
}

class StoreReviewService {
 public:
  // Opens the store listing when one exists; there is none here.
  static QCoro::Task<> openStoreListing();
  // Asked after a recorded win with the games-played count; never asks for a review here.
  static QCoro::Task<bool> maybeRequestReviewAfterWin(int gamesPlayed);
};

enum class SupportPurchaseStatus { idle, unavailable, purchasing, success, failed, canceled };

struct SupportPurchaseProduct {
  QString id;
  QString title;
  QString price;

  friend bool operator==(const SupportPurchaseProduct&, const SupportPurchaseProduct&) = default;
};

struct SupportPurchaseState {
  SupportPurchaseStatus status = SupportPurchaseStatus::idle;
  QList<SupportPurchaseProduct> products;
  std::optional<QString> message;

  friend bool operator==(const SupportPurchaseState&, const SupportPurchaseState&) = default;
};

class SupportPurchaseService : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  const SupportPurchaseState& state() const { return _state; }
  virtual QCoro::Task<> loadProducts() = 0;
  virtual QCoro::Task<> purchase(QString productId) = 0;

 signals:
  void changed();

 protected:
  void setState(SupportPurchaseState state);

 private:
  SupportPurchaseState _state;
};

class UnavailableSupportPurchaseService : public SupportPurchaseService {
  Q_OBJECT
 public:
  explicit UnavailableSupportPurchaseService(QObject* parent = nullptr);
  QCoro::Task<> loadProducts() override;
  QCoro::Task<> purchase(QString productId) override;
};

std::unique_ptr<SupportPurchaseService> createSupportPurchaseService();

enum class WindowsStoreUpdateInstallResult { completed };

// The mandatory-update gate's service; no store ever demands an update here.
class WindowsStoreUpdateService {
 public:
  QCoro::Task<bool> isMandatoryUpdateAvailable();
  QCoro::Task<WindowsStoreUpdateInstallResult> requestDownloadAndInstall();
};

}  // namespace zorvathan
