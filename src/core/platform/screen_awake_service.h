#pragma once

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QObject>
#include <memory>
#include <optional>
#include <stdexcept>

namespace zorvathan {

// The platform has no screen wake lock, or reported an error for it.
class ScreenAwakeUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The platform's wake-lock adapter.
class ScreenAwakeController {
 public:
  virtual ~ScreenAwakeController() = default;
  virtual QCoro::Task<> enable() = 0;
  virtual QCoro::Task<> disable() = 0;
};

// Keeps the screen on through org.freedesktop.ScreenSaver Inhibit / UnInhibit on the session
// bus. Without a session bus there is nothing to keep awake and both calls do nothing.
class FreedesktopScreenSaverController : public QObject, public ScreenAwakeController {
  Q_OBJECT
 public:
  explicit FreedesktopScreenSaverController(QDBusConnection bus = QDBusConnection::sessionBus(),
                                            QObject* parent = nullptr);

  QCoro::Task<> enable() override;
  QCoro::Task<> disable() override;

 private:
  QDBusConnection _bus;
  std::optional<uint> _cookie;
};

// Keeps the screen from dimming while a game is on screen. A platform without a wake lock is
// logged once per change of request and otherwise ignored.
class ScreenAwakeService {
 public:
  explicit ScreenAwakeService(std::unique_ptr<ScreenAwakeController> controller =
                                  std::make_unique<FreedesktopScreenSaverController>());

  QCoro::Task<> setEnabled(bool enabled);
  QCoro::Task<> dispose();
  bool enabled() const { return _enabled; }

 private:
  std::unique_ptr<ScreenAwakeController> _controller;
  bool _enabled = false;
};

}  // namespace zorvathan
