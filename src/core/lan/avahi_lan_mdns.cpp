/*
 * Runs the Avahi mDNS client on Qt's event loop and offers publishing and browsing of LAN services
 * on top of it. The qtPoll table maps Avahi's watches to QSocketNotifiers and its timeouts to
 * single-shot QTimers, so every Avahi callback arrives from the loop. AvahiLanMdns keeps one
 * shared Client and makes it again when it is missing or has failed. Each Publication or Browse
 * handle holds a share of that client, so the client outlives every handle made from it. publish
 * waits for the advertisement to settle; browse returns at once and reports what it finds through
 * the given event callbacks.
 */
#include "core/lan/avahi_lan_mdns.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>
#include <avahi-common/watch.h>
#include <sys/time.h>

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <map>
#include <set>
#include <tuple>

#include "core/platform/app_log.h"
#include "core/platform/signal_wait.h"

// Avahi's poll interface on Qt's event loop: a socket notifier per watched direction, a
// single-shot timer per timeout.
struct AvahiWatch {
  int fd = -1;
  AvahiWatchEvent wanted = AvahiWatchEvent(0);
  // The single event being delivered, set just before the callback so that watchGetEvents can
  // return it to Avahi.
  AvahiWatchEvent happened = AvahiWatchEvent(0);
  AvahiWatchCallback callback = nullptr;
  void* userdata = nullptr;
  std::unique_ptr<QSocketNotifier> read;
  std::unique_ptr<QSocketNotifier> write;
};

struct AvahiTimeout {
  std::unique_ptr<QTimer> timer;
  AvahiTimeoutCallback callback = nullptr;
  void* userdata = nullptr;
};

namespace zorvathan {

namespace {

// Each notifier is bound to one direction, so readable and writable readiness reach Avahi as
// separate calls.
void notify(AvahiWatch* watch, AvahiWatchEvent event) {
  watch->happened = event;
  watch->callback(watch, watch->fd, event, watch->userdata);
}

// Notifiers are created lazily with no Qt parent and are owned by the watch. After that they are
// only enabled or disabled, so turning a direction off and on again keeps the same connection.
void applyWatchEvents(AvahiWatch* watch, AvahiWatchEvent events) {
  watch->wanted = events;
  const auto enable = [&](std::unique_ptr<QSocketNotifier>& notifier, QSocketNotifier::Type type,
                          AvahiWatchEvent event) {
    if (!(events & event)) {
      if (notifier) notifier->setEnabled(false);
      return;
    }
    if (!notifier) {
      notifier = std::make_unique<QSocketNotifier>(watch->fd, type);
      QObject::connect(notifier.get(), &QSocketNotifier::activated, [watch, event] {
        notify(watch, event);
      });
    }
    notifier->setEnabled(true);
  };
  enable(watch->read, QSocketNotifier::Read, AVAHI_WATCH_IN);
  enable(watch->write, QSocketNotifier::Write, AVAHI_WATCH_OUT);
}

// The AvahiPoll argument goes unused, since qtPoll carries no state of its own.
AvahiWatch* watchNew(const AvahiPoll*, int fd, AvahiWatchEvent event, AvahiWatchCallback callback,
                     void* userdata) {
  auto* watch = new AvahiWatch;
  watch->fd = fd;
  watch->callback = callback;
  watch->userdata = userdata;
  applyWatchEvents(watch, event);
  return watch;
}

void watchUpdate(AvahiWatch* watch, AvahiWatchEvent event) {
  applyWatchEvents(watch, event);
}

AvahiWatchEvent watchGetEvents(AvahiWatch* watch) {
  return watch->happened;
}

void watchFree(AvahiWatch* watch) {
  // May run inside the notifier's own signal: the notifiers go once the loop is back, and
  // nothing they still report reaches the freed watch.
  for (std::unique_ptr<QSocketNotifier>* notifier : {&watch->read, &watch->write}) {
    if (!*notifier) continue;
    (*notifier)->setEnabled(false);
    (*notifier)->disconnect();
    notifier->release()->deleteLater();
  }
  delete watch;
}

void startTimeout(AvahiTimeout* timeout, const struct timeval* when) {
  // A null time stops the timer, which is how Avahi disables a timeout.
  if (!when) {
    timeout->timer->stop();
    return;
  }
  struct timeval now {};
  gettimeofday(&now, nullptr);
  // Avahi gives an absolute wall-clock time, which becomes a delay from now. A time 1.5 s ahead
  // gives 1500 ms, and a time already past is clamped to 0 so that the timer fires on the next
  // loop pass.
  const qint64 ms = (qint64(when->tv_sec) - now.tv_sec) * 1000 + (qint64(when->tv_usec) - now.tv_usec) / 1000;
  timeout->timer->start(int(std::max<qint64>(0, ms)));
}

AvahiTimeout* timeoutNew(const AvahiPoll*, const struct timeval* when, AvahiTimeoutCallback callback,
                         void* userdata) {
  auto* timeout = new AvahiTimeout;
  timeout->timer = std::make_unique<QTimer>();
  timeout->timer->setSingleShot(true);
  timeout->callback = callback;
  timeout->userdata = userdata;
  QObject::connect(timeout->timer.get(), &QTimer::timeout,
                   [timeout] { timeout->callback(timeout, timeout->userdata); });
  startTimeout(timeout, when);
  return timeout;
}

void timeoutUpdate(AvahiTimeout* timeout, const struct timeval* when) {
  startTimeout(timeout, when);
}

// As in watchFree, the timer is disconnected at once but deleted only once the loop regains
// control, so freeing a timeout from inside its own timeout signal leaves the running timer
// intact.
void timeoutFree(AvahiTimeout* timeout) {
  timeout->timer->stop();
  timeout->timer->disconnect();
  timeout->timer.release()->deleteLater();
  delete timeout;
}

// The field order follows AvahiPoll: a null userdata, then the four watch functions and the three
// timeout functions.
const AvahiPoll qtPoll = {nullptr,       watchNew,   watchUpdate, watchGetEvents, watchFree,
                          timeoutNew,    timeoutUpdate, timeoutFree};

QString avahiError(int code) {
  return QString::fromUtf8(avahi_strerror(code));
}

}  // namespace

// Frees the AvahiClient when the last AvahiLanMdns or handle sharing it lets go.
struct AvahiLanMdns::Client {
  AvahiClient* client = nullptr;
  ~Client() {
    if (client) avahi_client_free(client);
  }
};

namespace {

// Failures are only logged; the next publish or browse sees the failed state in _client and
// connects anew.
void clientStateChanged(AvahiClient* client, AvahiClientState state, void*) {
  if (state == AVAHI_CLIENT_FAILURE) {
    AppLog::record(AppErrorCode::lanDiscoveryStart,
                   QStringLiteral("Avahi client failed: %1").arg(avahiError(avahi_client_errno(client))));
  }
}

// One advertisement; renamed on a name collision the way mDNS expects.
class Publication : public LanMdnsHandle {
 public:
  Publication(std::shared_ptr<AvahiLanMdns::Client> client, QString name, QString type, int port,
              QMap<QString, QString> txt)
      : _client(std::move(client)), _name(std::move(name)), _type(std::move(type)), _port(port),
        _txt(std::move(txt)) {}
  ~Publication() override {
    if (_group) avahi_entry_group_free(_group);
  }

  // The object publish waits on: settled carries an empty text once the service is established and
  // an error text when it cannot be.
  AvahiPublication signals_;

  // Adds the service and commits it; an error text when that fails at once.
  QString start() {
    // The group is kept across attempts, so a collision retry adds the service again to the same,
    // reset group.
    if (!_group) _group = avahi_entry_group_new(_client->client, &Publication::groupChanged, this);
    if (!_group) return avahiError(avahi_client_errno(_client->client));
    // The TXT list is rebuilt from the stored pairs on each attempt and freed once the service has
    // been added.
    AvahiStringList* txt = nullptr;
    for (auto entry = _txt.cbegin(); entry != _txt.cend(); ++entry) {
      txt = avahi_string_list_add_pair(txt, entry.key().toUtf8().constData(),
                                       entry.value().toUtf8().constData());
    }
    const QByteArray name = _name.toUtf8();
    const QByteArray type = _type.toUtf8();
    int result = avahi_entry_group_add_service_strlst(_group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                      AvahiPublishFlags(0), name.constData(),
                                                      type.constData(), nullptr, nullptr,
                                                      uint16_t(_port), txt);
    avahi_string_list_free(txt);
    // Errors from adding or committing come back as text rather than through settled, so publish
    // sees them at once.
    if (result < 0) return avahiError(result);
    result = avahi_entry_group_commit(_group);
    if (result < 0) return avahiError(result);
    return {};
  }

 private:
  static void groupChanged(AvahiEntryGroup* group, AvahiEntryGroupState state, void* userdata) {
    auto* self = static_cast<Publication*>(userdata);
    // Stores the group when a state change reaches this callback before start has stored it, so
    // the switch below still acts on it.
    if (!self->_group) self->_group = group;
    switch (state) {
      case AVAHI_ENTRY_GROUP_ESTABLISHED:
        emit self->signals_.settled(QString());
        break;
      case AVAHI_ENTRY_GROUP_COLLISION: {
        // On a collision the name becomes Avahi's alternative, the group is reset and the service
        // is added again. Success arrives later through ESTABLISHED; settled fires here only when
        // adding again fails outright.
        char* next = avahi_alternative_service_name(self->_name.toUtf8().constData());
        self->_name = QString::fromUtf8(next);
        avahi_free(next);
        avahi_entry_group_reset(group);
        if (const QString error = self->start(); !error.isEmpty()) {
          emit self->signals_.settled(error);
        }
        break;
      }
      case AVAHI_ENTRY_GROUP_FAILURE:
        emit self->signals_.settled(avahiError(avahi_client_errno(self->_client->client)));
        break;
      default:
        break;
    }
  }

  std::shared_ptr<AvahiLanMdns::Client> _client;
  QString _name;
  QString _type;
  int _port;
  QMap<QString, QString> _txt;
  AvahiEntryGroup* _group = nullptr;
};

// One browser: each found service is resolved on every interface and protocol it shows up
// on; the addresses of all of them make the service's address list.
class Browse : public LanMdnsHandle {
 public:
  Browse(std::shared_ptr<AvahiLanMdns::Client> client, LanMdnsBrowseEvents events)
      : _client(std::move(client)), _events(std::move(events)) {}
  ~Browse() override {
    for (auto& [key, sighting] : _sightings) {
      if (sighting.resolver) avahi_service_resolver_free(sighting.resolver);
    }
    if (_browser) avahi_service_browser_free(_browser);
  }

  QString start(const QString& type) {
    const QByteArray typeText = type.toUtf8();
    _browser = avahi_service_browser_new(_client->client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                         typeText.constData(), nullptr, AvahiLookupFlags(0),
                                         &Browse::browsed, this);
    if (!_browser) return avahiError(avahi_client_errno(_client->client));
    return {};
  }

 private:
  using Key = std::tuple<AvahiIfIndex, AvahiProtocol, QString>;
  // One instance of a service on one interface and protocol. Its address stays empty until its
  // resolver succeeds.
  struct Sighting {
    AvahiServiceResolver* resolver = nullptr;
    QString address;
    int port = 0;
    QMap<QString, QString> txt;
  };

  // Merges every resolved sighting of the name into one service. Addresses are gathered without
  // repeats, while port and TXT come from the last resolved sighting in key order. Unresolved
  // sightings are skipped, so the result can have no addresses.
  LanMdnsService serviceNamed(const QString& name) const {
    LanMdnsService service;
    service.name = name;
    for (const auto& [key, sighting] : _sightings) {
      if (std::get<2>(key) != name || sighting.address.isEmpty()) continue;
      if (!service.addresses.contains(sighting.address)) service.addresses.push_back(sighting.address);
      service.port = sighting.port;
      service.txt = sighting.txt;
    }
    return service;
  }

  static void browsed(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
                      AvahiBrowserEvent event, const char* name, const char* type,
                      const char* domain, AvahiLookupResultFlags, void* userdata) {
    auto* self = static_cast<Browse*>(userdata);
    switch (event) {
      case AVAHI_BROWSER_NEW: {
        const QString serviceName = QString::fromUtf8(name);
        const Key key{interface, protocol, serviceName};
        // A sighting already known under the same interface, protocol and name is ignored, so each
        // key has one resolver.
        if (self->_sightings.count(key)) return;
        Sighting& sighting = self->_sightings[key];
        // found is reported before resolution, with only the name, port 0 and no addresses or TXT.
        if (self->_events.found) self->_events.found(LanMdnsService{serviceName, 0, {}, {}});
        sighting.resolver = avahi_service_resolver_new(
            self->_client->client, interface, protocol, name, type, domain, AVAHI_PROTO_UNSPEC,
            AvahiLookupFlags(0), &Browse::resolvedCallback, self);
        break;
      }
      case AVAHI_BROWSER_REMOVE: {
        const QString serviceName = QString::fromUtf8(name);
        const auto found = self->_sightings.find(Key{interface, protocol, serviceName});
        if (found == self->_sightings.end()) return;
        // Taken before the erase so that lost can report the addresses the service last had.
        const LanMdnsService before = self->serviceNamed(serviceName);
        if (found->second.resolver) avahi_service_resolver_free(found->second.resolver);
        self->_sightings.erase(found);
        // Dropping the name from _reported makes its next resolution count as new, unless the
        // update below puts it back.
        self->_reported.erase(serviceName);
        const LanMdnsService after = self->serviceNamed(serviceName);
        // lost is reported when no remaining sighting of the name has an address; otherwise the
        // rest carry on as an update.
        if (after.addresses.isEmpty()) {
          if (self->_events.lost) self->_events.lost(before);
        } else if (self->_events.updated) {
          self->_events.updated(after);
          self->_reported.insert(serviceName);
        }
        break;
      }
      case AVAHI_BROWSER_ALL_FOR_NOW:
        if (self->_events.other) self->_events.other(QStringLiteral("all for now"));
        break;
      case AVAHI_BROWSER_CACHE_EXHAUSTED:
        if (self->_events.other) self->_events.other(QStringLiteral("cache exhausted"));
        break;
      case AVAHI_BROWSER_FAILURE:
        if (self->_events.other) {
          self->_events.other(QStringLiteral("failure: %1").arg(
              avahiError(avahi_client_errno(self->_client->client))));
        }
        break;
    }
  }

  static void resolvedCallback(AvahiServiceResolver* resolver, AvahiIfIndex interface,
                               AvahiProtocol protocol, AvahiResolverEvent event, const char* name,
                               const char*, const char*, const char*, const AvahiAddress* address,
                               uint16_t port, AvahiStringList* txt, AvahiLookupResultFlags,
                               void* userdata) {
    auto* self = static_cast<Browse*>(userdata);
    const QString serviceName = QString::fromUtf8(name);
    const auto found = self->_sightings.find(Key{interface, protocol, serviceName});
    // Results for a sighting that has since been removed, or given a different resolver, are
    // dropped.
    if (found == self->_sightings.end() || found->second.resolver != resolver) return;
    // A failed resolution is only reported through other; the sighting keeps its previous address,
    // which is empty if it never resolved.
    if (event != AVAHI_RESOLVER_FOUND || !address) {
      if (self->_events.other) {
        self->_events.other(QStringLiteral("could not resolve %1: %2")
                                .arg(serviceName,
                                     avahiError(avahi_client_errno(self->_client->client))));
      }
      return;
    }
    char text[AVAHI_ADDRESS_STR_MAX] = {};
    avahi_address_snprint(text, sizeof text, address);
    Sighting& sighting = found->second;
    sighting.address = QString::fromUtf8(text);
    sighting.port = port;
    // TXT entries are replaced rather than merged; a key without a value is stored as a null
    // QString.
    sighting.txt.clear();
    for (AvahiStringList* entry = txt; entry; entry = avahi_string_list_get_next(entry)) {
      char* key = nullptr;
      char* value = nullptr;
      if (avahi_string_list_get_pair(entry, &key, &value, nullptr) == 0) {
        sighting.txt.insert(QString::fromUtf8(key), value ? QString::fromUtf8(value) : QString());
        avahi_free(key);
        avahi_free(value);
      }
    }
    const LanMdnsService service = self->serviceNamed(serviceName);
    // The first resolution of a name goes to resolved; every later one, from another interface or
    // protocol or from a change, goes to updated.
    const bool first = self->_reported.insert(serviceName).second;
    const auto& report = first ? self->_events.resolved : self->_events.updated;
    if (report) report(service);
  }

  std::shared_ptr<AvahiLanMdns::Client> _client;
  LanMdnsBrowseEvents _events;
  AvahiServiceBrowser* _browser = nullptr;
  std::map<Key, Sighting> _sightings;
  std::set<QString> _reported;
};

}  // namespace

AvahiLanMdns::AvahiLanMdns() = default;
AvahiLanMdns::~AvahiLanMdns() = default;

// Reuses the connection unless it is missing or has failed. A new client replaces _connection
// while handles made earlier keep the old one alive, and a failed creation throws LanMdnsError
// with Avahi's error text.
AvahiLanMdns::Client& AvahiLanMdns::_client() {
  if (_connection && _connection->client &&
      avahi_client_get_state(_connection->client) != AVAHI_CLIENT_FAILURE) {
    return *_connection;
  }
  int error = 0;
  AvahiClient* client = avahi_client_new(&qtPoll, AvahiClientFlags(0), &clientStateChanged,
                                         nullptr, &error);
  if (!client) throw LanMdnsError(avahiError(error).toStdString());
  _connection = std::make_shared<Client>();
  _connection->client = client;
  return *_connection;
}

QCoro::Task<std::unique_ptr<LanMdnsHandle>> AvahiLanMdns::publish(QString name, QString type,
                                                                  int port,
                                                                  QMap<QString, QString> txt) {
  // Called only so that _connection is live before the publication takes its share.
  _client();
  auto publication = std::make_unique<Publication>(_connection, name, type, port, txt);
  if (const QString error = publication->start(); !error.isEmpty()) {
    throw LanMdnsError(error.toStdString());
  }
  // The daemon probes the name first; a second or so on a quiet network.
  SignalWait settling(&publication->signals_, &AvahiPublication::settled, std::chrono::seconds(10));
  // No value means ten seconds passed with no outcome, and an empty text means established. On any
  // throw the publication is destroyed and frees its group.
  const std::optional<QString> settled = co_await settling;
  if (!settled) throw LanMdnsError("The mDNS advertisement was not established in time.");
  if (!settled->isEmpty()) throw LanMdnsError(settled->toStdString());
  co_return publication;
}

QCoro::Task<std::unique_ptr<LanMdnsHandle>> AvahiLanMdns::browse(QString type,
                                                                 LanMdnsBrowseEvents events) {
  // Called only so that _connection is live before the browser takes its share.
  _client();
  auto browse = std::make_unique<Browse>(_connection, std::move(events));
  if (const QString error = browse->start(type); !error.isEmpty()) {
    throw LanMdnsError(error.toStdString());
  }
  // Returns as soon as the browser exists; what it finds arrives later through the event
  // callbacks, from the event loop.
  co_return browse;
}

}  // namespace zorvathan
