// How a LAN host holds up while its guest floods it: a guest on a raw socket sends pings as fast
// as loopback takes them and never reads the pongs (or, with --reads, reads them). Meanwhile the host's event loop is asked
// every 100 ms to tick, as a click would be handled; the bench prints how long a click
// could have waited, the host's memory and whether it dropped the guest. bench/lan_flood.sh
// runs it.
//   lan_flood_bench [--seconds N] [--reads]   (--reads: the guest reads the pongs)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "core/game/app_model.h"
#include "core/lan/in_process_lan_mdns.h"
#include "core/lan/lan_protocol.h"
#include "core/lan/lan_session_controller.h"
#include "core/platform/recorded_task.h"

namespace {

using namespace zorvathan;

// The largest resident set of this process so far, in MiB.
double peakResidentMiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
  }
  return -1;
}

// Sends a hello and then pings until told to stop or the host closes; reads the answers only
// when `reads`, counting their lines.
void flood(int port, bool reads, const std::atomic<bool>& stop, std::atomic<long long>& sent,
           std::atomic<long long>& answers, std::atomic<bool>& refused) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(quint16(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    refused = true;
    ::close(fd);
    return;
  }
  // Sends give up after a while, so that a host that stopped reading cannot hold the end.
  timeval limit{0, 100000};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  const QByteArray hello = LanProtocol::encode(LanProtocol::hello(QStringLiteral("Flood")));
  ::send(fd, hello.constData(), size_t(hello.size()), MSG_NOSIGNAL);
  const QByteArray ping = LanProtocol::encode(LanProtocol::ping(1));
  QByteArray block;
  const int perBlock = 4096;
  for (int i = 0; i < perBlock; ++i) block += ping;
  while (!stop) {
    qsizetype offset = 0;
    while (offset < block.size() && !stop) {
      const ssize_t written =
          ::send(fd, block.constData() + offset, size_t(block.size() - offset), MSG_NOSIGNAL);
      if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
      if (written <= 0) {
        refused = true;
        ::close(fd);
        return;
      }
      offset += written;
    }
    sent += perBlock;
    char buffer[65536];
    while (reads) {
      const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (got <= 0) break;
      answers += std::count(buffer, buffer + got, '\n');
    }
  }
  ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int seconds = 20;
  const QStringList args = app.arguments();
  for (int i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == QStringLiteral("--seconds")) seconds = args[i + 1].toInt();
  }
  const bool reads = args.contains(QStringLiteral("--reads"));

  AppModel model;
  LanSessionController host(std::make_shared<InProcessLanMdns>());
  host.bindAppModel(model);
  bool hosting = false;
  runRecorded([&]() -> QCoro::Task<> {
    QCoro::Task<> starting = host.startHosting(QStringLiteral("Flooded"));
    co_await std::move(starting);
    hosting = true;
  });
  while (!hosting) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  const int port = *host.state().localPort;

  std::atomic<bool> stop = false;
  std::atomic<bool> refused = false;
  std::atomic<long long> sent = 0;
  std::atomic<long long> answers = 0;
  std::thread flooder(flood, port, reads, std::cref(stop), std::ref(sent), std::ref(answers),
                      std::ref(refused));

  // A tick every 100 ms; the time between two ticks is how long a click would have waited at
  // most for the loop.
  std::vector<double> gaps;
  QElapsedTimer clock;
  clock.start();
  qint64 lastTick = 0;
  QTimer ticker;
  ticker.setInterval(100);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    gaps.push_back(double(now - lastTick) / 1e6);
    lastTick = now;
  });
  ticker.start();
  qint64 droppedAtMs = -1;
  bool connected = false;
  QObject::connect(&host, &LanSessionController::stateChanged, [&] {
    if (host.state().status == LanSessionStatus::connected) connected = true;
    if (connected && droppedAtMs < 0 && host.state().status == LanSessionStatus::hosting) {
      droppedAtMs = clock.elapsed();
    }
  });
  QTimer::singleShot(seconds * 1000, &app, [&] { app.quit(); });
  app.exec();
  const double elapsed = double(clock.elapsed()) / 1000;
  stop = true;
  flooder.join();

  std::vector<double> sorted = gaps;
  std::sort(sorted.begin(), sorted.end());
  const auto at = [&](double q) {
    return sorted.empty() ? -1.0 : sorted[std::min(sorted.size() - 1, std::size_t(q * double(sorted.size())))];
  };
  std::printf("FLOOD_SECONDS %.1f\n", elapsed);
  std::printf("PINGS_SENT %lld\n", sent.load());
  if (reads) std::printf("ANSWERS_READ %lld\n", answers.load());
  std::printf("TICKS %zu (%d at 10 a second)\n", gaps.size(), int(elapsed * 10));
  std::printf("TICK_GAP_MS median %.0f p95 %.0f max %.0f\n", at(0.5), at(0.95),
              sorted.empty() ? -1.0 : sorted.back());
  std::printf("PEAK_RSS_MIB %.0f\n", peakResidentMiB());
  std::printf("GUEST_DROPPED %s\n",
              droppedAtMs >= 0 ? QStringLiteral("after %1 ms").arg(droppedAtMs).toUtf8().constData()
                               : "no");
  host.dispose();
  return 0;
}
