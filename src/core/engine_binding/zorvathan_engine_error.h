#pragma once

#include <QException>
#include <QString>

namespace zorvathan {

// A failure while the helper thread served a request, or an answer of the wrong kind.
class ZorvathanEngineError : public QException {
 public:
  explicit ZorvathanEngineError(QString message, QString stackTrace = {})
      : _message(std::move(message)),
        _stackTrace(std::move(stackTrace)),
        _utf8(_message.toUtf8()) {}
  const QString& message() const { return _message; }
  const QString& stackTrace() const { return _stackTrace; }
  const char* what() const noexcept override { return _utf8.constData(); }
  void raise() const override { throw *this; }
  ZorvathanEngineError* clone() const override { return new ZorvathanEngineError(*this); }

 private:
  QString _message;
  QString _stackTrace;
  QByteArray _utf8;
};

}  // namespace zorvathan
