#pragma once

#include <QObject>
#include <memory>

#include "core/lan/lan_mdns.h"

namespace zorvathan {

// Service discovery through the system's Avahi daemon (libavahi-client over the system bus),
// driven by Qt's event loop. Without a reachable daemon every publish and browse fails at once
// with the daemon's error text.
class AvahiLanMdns : public LanMdns {
 public:
  AvahiLanMdns();
  ~AvahiLanMdns() override;

  QCoro::Task<std::unique_ptr<LanMdnsHandle>> publish(QString name, QString type, int port,
                                                      QMap<QString, QString> txt) override;
  QCoro::Task<std::unique_ptr<LanMdnsHandle>> browse(QString type,
                                                     LanMdnsBrowseEvents events) override;

  struct Client;

 private:
  // Connects to the daemon on first use; throws LanMdnsError when it cannot.
  Client& _client();

  std::shared_ptr<Client> _connection;
};

// Emits `settled` once an advertisement is established or has failed (error text, empty when
// established).
class AvahiPublication : public QObject {
  Q_OBJECT

 signals:
  void settled(QString error);
};

}  // namespace zorvathan
