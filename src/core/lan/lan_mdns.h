#pragma once

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>

namespace zorvathan {

// An mDNS/DNS-SD service as a browser sees it.
struct LanMdnsService {
  QString name;
  int port = 0;
  QStringList addresses;
  QMap<QString, QString> txt;
};

// What a browser reports. Only services of the browsed type arrive here.
struct LanMdnsBrowseEvents {
  std::function<void(const LanMdnsService&)> found;
  std::function<void(const LanMdnsService&)> resolved;
  std::function<void(const LanMdnsService&)> updated;
  std::function<void(const LanMdnsService&)> lost;
  // Any other event of the browser, as text.
  std::function<void(const QString&)> other;
};

// A running advertisement or browser; destroying it stops it.
class LanMdnsHandle {
 public:
  virtual ~LanMdnsHandle() = default;
};

struct LanMdnsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Service discovery on the local network: the system's Avahi daemon in the game, an
// in-process stand-in in tests.
class LanMdns {
 public:
  virtual ~LanMdns() = default;

  // Advertises one service of `type` until the handle goes. Throws LanMdnsError.
  virtual QCoro::Task<std::unique_ptr<LanMdnsHandle>> publish(QString name, QString type, int port,
                                                              QMap<QString, QString> txt) = 0;
  // Browses for services of `type` until the handle goes; found services are resolved and
  // reported through `events`. Throws LanMdnsError.
  virtual QCoro::Task<std::unique_ptr<LanMdnsHandle>> browse(QString type,
                                                             LanMdnsBrowseEvents events) = 0;
};

}  // namespace zorvathan
