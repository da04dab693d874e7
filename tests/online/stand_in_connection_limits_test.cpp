// What one HTTP connection may take from the stand-in server: a body past the cap loses its
// connection, and half-sent or idle connections are closed, while other callers are served.
#include <gtest/gtest.h>

#include <QTcpSocket>

#include "stand_in_server_support.h"
#include "support/test_support.h"

namespace zorvathan::testing {
namespace {

using namespace std::chrono_literals;

// A connection spoken to byte by byte; it keeps what the server answered and whether it closed.
class RawConnection {
 public:
  explicit RawConnection(quint16 port) {
    QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, [this] { closed = true; });
    socket.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
  }

  // Writes in pieces and lets the server read in between, as a slow client would; stops when
  // the server closes.
  void send(const QByteArray& bytes) {
    constexpr qsizetype piece = 64 * 1024;
    for (qsizetype at = 0; at < bytes.size() && !closed; at += piece) {
      socket.write(bytes.mid(at, piece));
      waitUntil([&] { return socket.bytesToWrite() == 0 || closed; });
    }
  }

  QTcpSocket socket;
  QByteArray received;
  bool closed = false;
};

QByteArray reportRequest(qint64 journalBytes) {
  const QByteArray body = R"({"appVersion":"1","engineVersion":"1","platform":"linux",)"
                          R"("locale":"en","journal":")" +
                          QByteArray(journalBytes, 'j') + R"("})";
  return "POST /api/app-reports HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
         "Content-Length: " +
         QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

class StandInConnectionLimitsTest : public ::testing::Test, public StandInServerFixture {
 protected:
  static standin::StandInServerOptions withShortLimits() {
    standin::StandInServerOptions options;
    options.connectionLimits.requestDeadline = 300ms;
    options.connectionLimits.idleTimeout = 300ms;
    return options;
  }
  StandInConnectionLimitsTest() : StandInServerFixture(withShortLimits()) {}

  // /health through the game's own client: the server goes on serving.
  bool serves() {
    BackendApiClient client(server().origin(), 3s);
    return awaitTask(client.fetchServerVersion()).has_value();
  }
};

TEST_F(StandInConnectionLimitsTest, ABodyPastTheCapLosesItsConnection) {
  const qint64 cap = standin::ConnectionLimits().maxRequestBytes;
  struct Case {
    const char* name;
    qint64 journalBytes;
    bool answered;
  };
  const std::vector<Case> cases{
      {"a report of 900 kB", 900 * 1024, true},
      {"a body past the cap", cap + 1, false},
      {"a body of 16 MB", 16 * 1024 * 1024, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawConnection connection(server().port());
    connection.send(reportRequest(c.journalBytes));
    if (c.answered) {
      EXPECT_TRUE(waitUntil([&] { return connection.received.startsWith("HTTP/1.1 200"); }));
    } else {
      EXPECT_TRUE(waitUntil([&] { return connection.closed; }));
      EXPECT_TRUE(connection.received.isEmpty());
    }
    EXPECT_TRUE(serves());
  }
  EXPECT_EQ(server().state().appReportCount(), 1u);
}

TEST_F(StandInConnectionLimitsTest, HalfSentAndIdleConnectionsAreClosed) {
  struct Case {
    const char* name;
    QByteArray sent;
    bool answered;
  };
  const std::vector<Case> cases{
      {"nothing sent", {}, false},
      {"a head without its end", "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n", false},
      {"a body cut short", reportRequest(100).chopped(10), false},
      {"kept alive after an answer", "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawConnection connection(server().port());
    connection.send(c.sent);
    EXPECT_TRUE(waitUntil([&] { return connection.closed; }));
    EXPECT_EQ(connection.received.startsWith("HTTP/1.1 200"), c.answered);
  }
  EXPECT_TRUE(serves());
}

}  // namespace
}  // namespace zorvathan::testing
