#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>
#include <functional>
#include <stdexcept>

namespace zorvathan {

// A call the other side of the channel has no handler for.
class AppMenuMethodNotImplemented : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The channel "zorvathan/app_menu" between the window's menu and the application: the menu asks
// for a method by name ("openSupportDevelopment"), the application's handler answers it. One per
// process.
class AppMenuChannel : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<QCoro::Task<>(QString method)>;

  static inline const QString kName = QStringLiteral("zorvathan/app_menu");
  static inline const QString kOpenSupportDevelopment = QStringLiteral("openSupportDevelopment");

  static AppMenuChannel& instance();

  // An empty handler removes the current one.
  void setMethodCallHandler(Handler handler);
  bool hasHandler() const { return bool(_handler); }

  // Runs the handler for `method`. Without a handler, or when the handler fails, the call fails
  // with AppMenuMethodNotImplemented carrying the handler's message.
  QCoro::Task<> invokeMethod(QString method);

 private:
  Handler _handler;
};

}  // namespace zorvathan
