/*
 * Keeps one app menu handler per process and runs it for named methods. Every failure comes back
 * to the caller as AppMenuMethodNotImplemented.
 */
#include "ui/root/app_menu_channel.h"

namespace zorvathan {

AppMenuChannel& AppMenuChannel::instance() {
  static AppMenuChannel channel;
  return channel;
}

void AppMenuChannel::setMethodCallHandler(Handler handler) {
  _handler = std::move(handler);
}

QCoro::Task<> AppMenuChannel::invokeMethod(QString method) {
  if (!_handler) {
    throw AppMenuMethodNotImplemented("No handler for app menu method: " + method.toStdString());
  }
  // The running call uses a copy, so replacing or clearing the handler while it is awaited does
  // not destroy it.
  Handler handler = _handler;
  QCoro::Task<> call = handler(method);
  try {
    co_await std::move(call);
  } catch (const AppMenuMethodNotImplemented&) {
    throw;
  } catch (const std::exception& error) {
    // Any other standard exception is rethrown as AppMenuMethodNotImplemented and keeps its
    // message.
    throw AppMenuMethodNotImplemented(error.what());
  }
}

}  // namespace zorvathan
