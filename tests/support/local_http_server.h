#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <utility>

namespace zorvathan::testing {

// A small HTTP/1.1 server on a loopback address (127.0.0.1 unless given) that stands in for the
// game server: it answers each path with a status, headers and a JSON body set by the test and
// keeps every request it was sent.
class LocalHttpServer : public QObject {
 public:
  struct Request {
    QByteArray method;
    QByteArray path;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
  };
  struct Answer {
    int status = 200;
    QByteArray body;
    int delayMs = 0;
    // Sent besides the content headers, e.g. {"Location", ...}.
    QList<std::pair<QByteArray, QByteArray>> headers = {};
    // Kept back until release(), for a test that acts while the request is in flight.
    bool held = false;
  };

  explicit LocalHttpServer(const QHostAddress& address = QHostAddress::LocalHost);
  QString origin() const;
  // Every connection made to it, whether a request came or not.
  int connections() const { return _connections; }
  void answer(const QByteArray& path, Answer answer) { _answers[path] = std::move(answer); }
  const QList<Request>& requests() const { return _requests; }
  int requestsTo(const QByteArray& path) const;
  // Sends the answers held so far.
  void release();

 private:
  void serve(QTcpSocket* socket);
  static void send(QTcpSocket* socket, const QByteArray& reply);

  QTcpServer _server;
  QHash<QByteArray, Answer> _answers;
  QList<Request> _requests;
  int _connections = 0;
  QHash<QTcpSocket*, QByteArray> _buffers;
  QList<std::pair<QPointer<QTcpSocket>, QByteArray>> _held;
};

}  // namespace zorvathan::testing
