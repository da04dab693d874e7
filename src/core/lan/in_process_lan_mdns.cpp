/*
 * Simulates mDNS publishing and browsing in memory. A shared Network holds every published service
 * and every browser, each under an id taken from one counter. publish and browse register an entry
 * and schedule found and resolved events for each counterpart of the same type. Destroying the
 * returned Handle removes the entry; for a publication it also schedules lost events to browsers
 * of its type. All events go through deliver, which posts them to the event loop and holds the
 * browser only weakly, so a browser dropped before delivery gets nothing.
 */
#include "core/lan/in_process_lan_mdns.h"

#include <QTimer>
#include <map>

namespace zorvathan {

struct InProcessLanMdns::Network {
  struct Published {
    QString type;
    LanMdnsService service;
  };
  struct Browser {
    QString type;
    LanMdnsBrowseEvents events;
  };
  // Publications and browsers share this counter, so a Handle's id names an entry in only one of
  // the two maps.
  int nextId = 1;
  std::map<int, Published> published;
  std::map<int, std::shared_ptr<Browser>> browsers;

  // Events arrive from the event loop, as a daemon's would, never inside the call that caused
  // them.
  static void deliver(std::weak_ptr<Browser> browser, LanMdnsService service, bool lost) {
    QTimer::singleShot(0, [browser, service, lost] {
      // The lock keeps the browser alive through its callbacks; while it is still registered, the
      // network map holds a second reference.
      const std::shared_ptr<Browser> alive = browser.lock();
      if (!alive) return;
      if (lost) {
        if (alive->events.lost) alive->events.lost(service);
        return;
      }
      if (alive->events.found) alive->events.found(service);
      // The browser was stopped by the found callback.
      if (alive.use_count() == 1) return;
      if (alive->events.resolved) alive->events.resolved(service);
    });
  }
};

namespace {

class Handle : public LanMdnsHandle {
 public:
  Handle(std::shared_ptr<InProcessLanMdns::Network> network, int id, bool publication)
      : _network(std::move(network)), _id(id), _publication(publication) {}
  ~Handle() override {
    // A browser leaves silently; no event marks its end.
    if (!_publication) {
      _network->browsers.erase(_id);
      return;
    }
    const auto found = _network->published.find(_id);
    if (found == _network->published.end()) return;
    // This is copied before the erase because the lost events below still need the type and
    // service after the map entry is gone.
    const InProcessLanMdns::Network::Published gone = found->second;
    _network->published.erase(found);
    for (const auto& [id, browser] : _network->browsers) {
      if (browser->type == gone.type) {
        InProcessLanMdns::Network::deliver(browser, gone.service, true);
      }
    }
  }

 private:
  std::shared_ptr<InProcessLanMdns::Network> _network;
  int _id;
  bool _publication;
};

}  // namespace

InProcessLanMdns::InProcessLanMdns(std::shared_ptr<Network> network, QStringList addresses)
    : _network(std::move(network)), _addresses(std::move(addresses)) {}

std::shared_ptr<InProcessLanMdns::Network> InProcessLanMdns::newNetwork() {
  return std::make_shared<Network>();
}

int InProcessLanMdns::publishedCount() const {
  return int(_network->published.size());
}

QCoro::Task<std::unique_ptr<LanMdnsHandle>> InProcessLanMdns::publish(QString name, QString type,
                                                                      int port,
                                                                      QMap<QString, QString> txt) {
  // This is checked before an id is taken, so a failing call leaves the network unchanged;
  // _failure stays set until failWith is given no error.
  if (_failure) throw LanMdnsError(_failure->toStdString());
  const int id = _network->nextId++;
  LanMdnsService service{name, port, _addresses, txt};
  _network->published[id] = Network::Published{type, service};
  for (const auto& [browserId, browser] : _network->browsers) {
    if (browser->type == type) Network::deliver(browser, service, false);
  }
  co_return std::make_unique<Handle>(_network, id, true);
}

QCoro::Task<std::unique_ptr<LanMdnsHandle>> InProcessLanMdns::browse(QString type,
                                                                     LanMdnsBrowseEvents events) {
  if (_failure) throw LanMdnsError(_failure->toStdString());
  const int id = _network->nextId++;
  // The browser is shared so the map can own it while pending deliveries refer to it only weakly.
  auto browser = std::make_shared<Network::Browser>(Network::Browser{type, std::move(events)});
  _network->browsers[id] = browser;
  for (const auto& [publishedId, published] : _network->published) {
    if (published.type == type) Network::deliver(browser, published.service, false);
  }
  co_return std::make_unique<Handle>(_network, id, false);
}

}  // namespace zorvathan
