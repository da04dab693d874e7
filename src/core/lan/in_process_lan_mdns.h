#pragma once

#include <QStringList>
#include <memory>

#include "core/lan/lan_mdns.h"

namespace zorvathan {

// Service discovery inside one process: every InProcessLanMdns made from the same network sees
// what the others publish. Published services resolve to `addresses` (loopback by default), so
// tests and local tools send nothing onto the real network.
class InProcessLanMdns : public LanMdns {
 public:
  struct Network;

  explicit InProcessLanMdns(std::shared_ptr<Network> network = newNetwork(),
                            QStringList addresses = {QStringLiteral("127.0.0.1")});

  static std::shared_ptr<Network> newNetwork();
  // Makes the next publish or browse fail with this text (none: work again).
  void failWith(std::optional<QString> error) { _failure = std::move(error); }
  // The services now published on the network.
  int publishedCount() const;

  QCoro::Task<std::unique_ptr<LanMdnsHandle>> publish(QString name, QString type, int port,
                                                      QMap<QString, QString> txt) override;
  QCoro::Task<std::unique_ptr<LanMdnsHandle>> browse(QString type,
                                                     LanMdnsBrowseEvents events) override;

 private:
  std::shared_ptr<Network> _network;
  QStringList _addresses;
  std::optional<QString> _failure;
};

}  // namespace zorvathan
