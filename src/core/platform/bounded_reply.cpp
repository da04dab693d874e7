/*
 * Reads one network reply under a size cap and a deadline. Each readyRead appends the new data to
 * a shared Reading, which the deadline timer and the coroutine also see. Either limit sets a flag
 * and aborts the reply, and the abort finishes the reply so the wait resumes. The guard aborts the
 * reply and schedules its deletion on every exit, including throws.
 */
#include "core/platform/bounded_reply.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace zorvathan {

QCoro::Task<BoundedAnswer> readBoundedReply(QNetworkReply* replyPointer, ReplyLimits limits) {
  // Becomes null if the reply is deleted while waiting, which the checks before and after the wait
  // test.
  QPointer<QNetworkReply> reply = replyPointer;
  // A reply that outlives the wait (limits, a closed client) is dropped, whatever it brings.
  struct ReplyGuard {
    QPointer<QNetworkReply>& reply;
    ~ReplyGuard() {
      if (reply) {
        reply->disconnect();
        reply->abort();
        reply->deleteLater();
      }
    }
  } guard{reply};
  if (!reply) throw BoundedReplyError("the request was abandoned");

  struct Reading {
    QByteArray body;
    bool tooLarge = false;
    bool timedOut = false;
  };
  // Both handlers capture this pointer by value, so each holds its own reference to the body and
  // the flags.
  auto reading = std::make_shared<Reading>();
  const auto take = [reply = reply.data(), reading, limits] {
    if (reading->tooLarge || reading->timedOut) return;
    reading->body += reply->readAll();
    if (reading->body.size() > limits.maxBodyBytes) {
      reading->tooLarge = true;
      reading->body.clear();
      reply->abort();
    }
  };
  QObject::connect(reply, &QIODevice::readyRead, reply, take);
  QTimer::singleShot(limits.deadline, reply, [reply = reply.data(), reading] {
    if (reply->isFinished()) return;
    reading->timedOut = true;
    reply->abort();
  });

  if (!reply->isFinished()) {
    // Without a time-out of its own: the timer above aborts the reply, which finishes it.
    QCoro::Task<bool> finishing = qCoro(reply.data()).waitForFinished();
    co_await std::move(finishing);
  }
  if (!reply) throw BoundedReplyError("the request was abandoned");
  if (reading->timedOut) {
    // "timed out" lets the online screens tell it as a time-out.
    throw BoundedReplyError(
        QStringLiteral("the request timed out: no complete answer within %1 ms")
            .arg(limits.deadline.count())
            .toStdString());
  }
  // A final read picks up bytes that arrived without a readyRead before the reply finished; that
  // read can itself set tooLarge.
  if (!reading->tooLarge) take();
  if (reading->tooLarge) {
    throw BoundedReplyError(QStringLiteral("the answer is larger than %1 bytes")
                                .arg(limits.maxBodyBytes)
                                .toStdString());
  }
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // No HTTP status means no response arrived at all, so the transport's error throws instead of
  // returning an answer.
  if (!status.isValid()) throw BoundedReplyError(reply->errorString().toStdString());
  const QString error =
      reply->error() == QNetworkReply::NoError ? QString() : reply->errorString();
  co_return BoundedAnswer{status.toInt(), std::move(reading->body), error};
}

}  // namespace zorvathan
