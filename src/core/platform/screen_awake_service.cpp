/*
 * Drives the screen wake lock through the session screen saver on D-Bus. The controller keeps the
 * cookie returned by Inhibit and hands it back with UnInhibit, so the cookie alone shows whether
 * the lock is held. The service stores the wanted state before it awaits the controller and skips
 * any request for the state it already has. It logs a ScreenAwakeUnavailable instead of passing it
 * on.
 */
#include "core/platform/screen_awake_service.h"

#include <QCoreApplication>
#include <QCoro/QCoroDBus>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QPointer>

#include "core/platform/app_log.h"

namespace zorvathan {

namespace {

const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString screenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");

}  // namespace

FreedesktopScreenSaverController::FreedesktopScreenSaverController(QDBusConnection bus,
                                                                   QObject* parent)
    : QObject(parent), _bus(std::move(bus)) {}

QCoro::Task<> FreedesktopScreenSaverController::enable() {
  // A held cookie means the lock is already on, so a second Inhibit is not sent.
  if (!_bus.isConnected() || _cookie) co_return;
  QDBusMessage call = QDBusMessage::createMethodCall(
      screenSaverService, screenSaverPath, screenSaverInterface, QStringLiteral("Inhibit"));
  const QString application = QCoreApplication::applicationName().isEmpty()
                                  ? QStringLiteral("Zorvathan")
                                  : QCoreApplication::applicationName();
  call << application << QStringLiteral("A game is in progress");
  // The controller may be deleted while the reply is pending; the guard keeps the code after the
  // await from touching it.
  QPointer<FreedesktopScreenSaverController> self(this);
  QDBusPendingReply<uint> reply = co_await _bus.asyncCall(call);
  if (!self) co_return;
  if (reply.isError()) throw ScreenAwakeUnavailable(reply.error().message().toStdString());
  _cookie = reply.value();
}

QCoro::Task<> FreedesktopScreenSaverController::disable() {
  if (!_bus.isConnected() || !_cookie) co_return;
  // The cookie is dropped before the call, so a failed UnInhibit still counts as released, and a
  // later enable asks for a new one.
  const uint cookie = *std::exchange(_cookie, std::nullopt);
  QDBusMessage call = QDBusMessage::createMethodCall(
      screenSaverService, screenSaverPath, screenSaverInterface, QStringLiteral("UnInhibit"));
  call << cookie;
  QPointer<FreedesktopScreenSaverController> self(this);
  QDBusPendingReply<> reply = co_await _bus.asyncCall(call);
  if (!self) co_return;
  if (reply.isError()) throw ScreenAwakeUnavailable(reply.error().message().toStdString());
}

ScreenAwakeService::ScreenAwakeService(std::unique_ptr<ScreenAwakeController> controller)
    : _controller(std::move(controller)) {}

QCoro::Task<> ScreenAwakeService::setEnabled(bool enabled) {
  if (enabled == _enabled) co_return;
  // Set before the await, so after a failure the same request is not retried until the opposite
  // one has come first.
  _enabled = enabled;
  try {
    // Two plain statements: GCC 12 mishandles a task temporary inside a conditional co_await.
    if (enabled) {
      co_await _controller->enable();
    } else {
      co_await _controller->disable();
    }
  } catch (const ScreenAwakeUnavailable& e) {
    AppLog::record(AppErrorCode::wakelock, e);
  }
}

QCoro::Task<> ScreenAwakeService::dispose() {
  co_await setEnabled(false);
}

}  // namespace zorvathan
