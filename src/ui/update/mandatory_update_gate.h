#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "core/platform/store_services.h"

namespace zorvathan {

// Covers the whole application with a blocking screen while the store reports a mandatory
// update, with a button that installs it. Checks after the first frame and whenever the
// application returns to the foreground.
class MandatoryUpdateGate : public QWidget {
  Q_OBJECT

 public:
  // The service the gate asks; the store service of the platform unless a test gives another.
  class Service {
   public:
    virtual ~Service() = default;
    virtual QCoro::Task<bool> isMandatoryUpdateAvailable() = 0;
    virtual QCoro::Task<WindowsStoreUpdateInstallResult> requestDownloadAndInstall() = 0;
  };

  // Takes ownership of `child`.
  MandatoryUpdateGate(QWidget* child, std::unique_ptr<Service> updateService = nullptr,
                      QWidget* parent = nullptr);
  ~MandatoryUpdateGate() override;

  bool updateRequired() const { return _updateRequired; }
  bool installing() const { return _installing; }
  bool installFailed() const { return _installFailed; }
  QWidget* blocker() const { return _blocker; }

  QCoro::Task<> check();
  QCoro::Task<> install();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _rebuildBlocker();

  QWidget* _child;
  std::unique_ptr<Service> _service;
  bool _updateRequired = false;
  bool _installing = false;
  bool _installFailed = false;
  QWidget* _blocker = nullptr;
};

}  // namespace zorvathan
