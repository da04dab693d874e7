// The stand-in server as two game windows use it: the executable started on a given port,
// answering the game's client on 127.0.0.1, reachable through no other address of this machine,
// refusing a port it cannot have, and stopped again.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QNetworkInterface>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include "core/online/backend_api_client.h"
#include "support/test_support.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::waitUntil;

// A port nothing listens on just now.
quint16 freePort() {
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
  return probe.serverPort();
}

// The executable on `port`, with its first line of output once it printed one.
class StandInServerProcess {
 public:
  explicit StandInServerProcess(const QString& port) {
    _process.setProgram(QStringLiteral(ZORVATHAN_STAND_IN_SERVER_PATH));
    _process.setArguments({QStringLiteral("--port=") + port});
    _process.start();
  }
  ~StandInServerProcess() {
    if (_process.state() == QProcess::NotRunning) return;
    _process.terminate();
    if (!_process.waitForFinished(5000)) _process.kill();
    _process.waitForFinished(5000);
  }

  QProcess& process() { return _process; }
  // The origin it printed; empty when it ended or printed nothing in time.
  QString origin() {
    waitUntil([&] { return _process.canReadLine() || _process.state() == QProcess::NotRunning; },
              10s);
    return _process.canReadLine() ? QString::fromUtf8(_process.readLine()).trimmed() : QString();
  }
  bool ends() { return waitUntil([&] { return _process.state() == QProcess::NotRunning; }, 10s); }

 private:
  QProcess _process;
};

// An address of this machine other than loopback; none on a machine without one.
std::optional<QHostAddress> otherLocalAddress() {
  for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
    if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) {
      return address;
    }
  }
  return std::nullopt;
}

TEST(StandInServerExecutable, ListensOnLoopbackOnTheGivenPortAnswersTheGameAndStops) {
  const quint16 port = freePort();
  ASSERT_NE(port, 0);
  StandInServerProcess server(QString::number(port));
  const QString origin = server.origin();
  ASSERT_EQ(origin, QStringLiteral("http://127.0.0.1:%1").arg(port));

  // The game's own client signs in through it.
  BackendApiClient client(origin, 5s);
  const BackendUser user = awaitTask(client.ensureUser(QStringLiteral("exe-test"),
                                                       QStringLiteral("linux")));
  EXPECT_FALSE(user.id.isEmpty());
  ASSERT_TRUE(user.token.has_value());
  EXPECT_FALSE(user.token->isEmpty());

  // Another address of this machine does not reach it.
  if (const std::optional<QHostAddress> other = otherLocalAddress()) {
    QTcpSocket socket;
    socket.connectToHost(*other, port);
    EXPECT_FALSE(socket.waitForConnected(2000)) << other->toString().toStdString();
  }

  // A second server cannot have the same port: it says so and ends.
  StandInServerProcess second(QString::number(port));
  ASSERT_TRUE(second.ends());
  EXPECT_EQ(second.process().exitCode(), 1);
  EXPECT_TRUE(second.process().readAllStandardError().contains("cannot listen on 127.0.0.1"));

  // Stopped, it frees the port.
  server.process().terminate();
  ASSERT_TRUE(server.ends());
  QTcpServer again;
  EXPECT_TRUE(again.listen(QHostAddress::LocalHost, port));
}

TEST(StandInServerExecutable, RefusesAPortThatIsNotANumberUpTo65535) {
  for (const char* port : {"http", "-1", "65536"}) {
    SCOPED_TRACE(port);
    StandInServerProcess server(QString::fromLatin1(port));
    ASSERT_TRUE(server.ends());
    EXPECT_EQ(server.process().exitCode(), 2);
    EXPECT_TRUE(server.process().readAllStandardError().contains("--port takes a number"));
  }
}

}  // namespace
}  // namespace zorvathan
