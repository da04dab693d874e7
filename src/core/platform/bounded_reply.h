#pragma once

#include <QByteArray>
#include <QString>
#include <QCoro/QCoroTask>
#include <chrono>
#include <stdexcept>

class QNetworkReply;

namespace zorvathan {

// Why a server answer was not read to its end.
class BoundedReplyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The limits every call to a server runs under. A server, or whatever answers in its place, can
// send an endless or enormous body, or trickle it byte by byte: the body is read as it arrives
// and the reply is aborted once it holds more than `maxBodyBytes`, and `deadline` counts from the
// start to the last byte, not from the last byte received.
struct ReplyLimits {
  qint64 maxBodyBytes = 64 * 1024;
  std::chrono::milliseconds deadline{6000};
};

// What came back: the HTTP status, the whole body, and the reply's error text when it reported
// one besides the status (an answer cut short, or the text for an error status).
struct BoundedAnswer {
  int status = 0;
  QByteArray body;
  QString error;
};

// Waits for `reply` within the limits and gives its status and body. Throws BoundedReplyError
// when the body is too large or the deadline passes, and when the reply is deleted meanwhile;
// a transport error without an HTTP status throws with the reply's error text. The reply is
// aborted and deleted later in every case. The caller checks its own owner after the await.
QCoro::Task<BoundedAnswer> readBoundedReply(QNetworkReply* reply, ReplyLimits limits);

}  // namespace zorvathan
