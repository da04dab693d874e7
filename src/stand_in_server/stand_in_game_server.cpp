/*
 * Serves the game's HTTP API and its WebSocket hub through QHttpServer, turning each route into a
 * call on GameServerState. Every route passes through _serve, which counts the call by name and
 * applies any injected fault: drop, fixed status, lost connection or delay. It also parses a JSON
 * object body, runs the route's work and turns ServerRefusal or other exceptions into JSON error
 * bodies. _caller ties a request to the user of its bearer token, and routes compare that user
 * with the ids they name. The state is built before the hub that reads it, and teardown removes
 * the HTTP server and hub first.
 */
#include "stand_in_server/stand_in_game_server.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

#include "core/platform/bounded_json.h"

namespace zorvathan::standin {

namespace {

using Json = nlohmann::ordered_json;
using Method = QHttpServerRequest::Method;

// Never returns, so callers use it as a guard before reading a value; it always answers 400 with
// validationFailed.
[[noreturn]] void invalid(const std::string& message) {
  refuse(400, ApiErrorCode::validationFailed, message);
}

// An absent key answers the static null value, so absent and explicit null look the same to the
// readers below; the static outlives every call, so the returned reference stays valid.
const Json& field(const Json& body, const char* key) {
  static const Json absent;
  const auto found = body.find(key);
  return found == body.end() ? absent : *found;
}

// Absent, null, numbers and objects are all refused; only a JSON string passes.
QString requiredText(const Json& body, const char* key) {
  const Json& value = field(body, key);
  if (!value.is_string()) invalid(std::string("\"") + key + "\" must be text.");
  return QString::fromStdString(value.get<std::string>());
}

// Both an absent key and an explicit null give nullopt; any other non-string is refused.
std::optional<QString> optionalText(const Json& body, const char* key) {
  const Json& value = field(body, key);
  if (value.is_null()) return std::nullopt;
  if (!value.is_string()) invalid(std::string("\"") + key + "\" must be text or null.");
  return QString::fromStdString(value.get<std::string>());
}

bool requiredBool(const Json& body, const char* key) {
  const Json& value = field(body, key);
  if (!value.is_boolean()) invalid(std::string("\"") + key + "\" must be true or false.");
  return value.get<bool>();
}

// Only JSON integers pass: 3 is taken, but 3.0 parses as a float and is refused.
std::optional<std::int64_t> optionalInteger(const Json& body, const char* key) {
  const Json& value = field(body, key);
  if (value.is_null()) return std::nullopt;
  if (!value.is_number_integer()) invalid(std::string("\"") + key + "\" must be a whole number.");
  return value.get<std::int64_t>();
}

// Whether the key is present decides the result, so "?viewerUserId=" gives an empty string, not
// nullopt.
std::optional<QString> queryText(const QHttpServerRequest& request, const QString& key) {
  const QUrlQuery query = request.query();
  if (!query.hasQueryItem(key)) return std::nullopt;
  return query.queryItemValue(key, QUrl::FullyDecoded);
}

// A present value that toLongLong cannot read, such as "abc" or an empty value, is refused with
// 400; an absent key gives nullopt.
std::optional<std::int64_t> queryInteger(const QHttpServerRequest& request, const QString& key) {
  const std::optional<QString> text = queryText(request, key);
  if (!text) return std::nullopt;
  bool ok = false;
  const std::int64_t value = text->toLongLong(&ok);
  if (!ok) invalid("\"" + key.toStdString() + "\" must be a whole number.");
  return value;
}

// Every error body carries message, code and traceId; the unknown code goes out as JSON null. The
// traceId is a fresh random 64-bit number in hex and is kept nowhere here.
QByteArray errorBody(ApiErrorCode code, const QString& message) {
  Json body;
  body["message"] = message.toStdString();
  body["code"] = code == ApiErrorCode::unknown ? Json(nullptr)
                                               : Json(apiErrorWireCode(code).toStdString());
  body["traceId"] = QString::number(QRandomGenerator::global()->generate64(), 16).toStdString();
  return QByteArray::fromStdString(body.dump());
}

QByteArray jsonBody(const Json& json) {
  return QByteArray::fromStdString(json.dump());
}

}  // namespace

// _state must be built before _hub, which takes a reference to it. All routes are registered
// before any listen.
StandInGameServer::StandInGameServer(StandInServerOptions options, QObject* parent)
    : QObject(parent),
      _state(std::make_unique<GameServerState>(options.timings, std::move(options.clock))),
      _hub(std::make_unique<GameHub>(*_state, options.hubPingInterval, options.hubLimits)),
      _connectionLimits(options.connectionLimits),
      _http(new QHttpServer(this)) {
  _routes();
  connect(_http, &QAbstractHttpServer::newWebSocketConnection, this, [this] {
    // One signal may stand for several pending sockets, so the loop drains them all into the hub.
    while (_http->hasPendingWebSocketConnections()) {
      _hub->accept(_http->nextPendingWebSocketConnection());
    }
  });
}

// QObject children are deleted only in ~QObject, after the unique_ptr members are gone; deleting
// _http here takes it, and the LimitedTcpServer it parents, down first.
StandInGameServer::~StandInGameServer() {
  // The hub's sockets go before the state they read.
  delete _http;
  _hub.reset();
}

// The TCP server is parented to _http so that it goes with it; on a failed listen it is deleted
// and nothing is bound. With port 0, serverPort() reports the port the system chose, which
// origin() then prints.
bool StandInGameServer::listen(const QHostAddress& address, quint16 port) {
  auto* tcp = new LimitedTcpServer(_connectionLimits, _http);
  if (!tcp->listen(address, port)) {
    delete tcp;
    return false;
  }
  _http->bind(tcp);
  _port = tcp->serverPort();
  _address = address;
  return true;
}

QString StandInGameServer::origin() const {
  const QString host = _address.protocol() == QAbstractSocket::IPv6Protocol
                           ? QStringLiteral("[%1]").arg(_address.toString())
                           : _address.toString();
  return QStringLiteral("http://%1:%2").arg(host).arg(_port);
}

// Faults are keyed by the call names that _routes passes to _serve, such as "submitMove".
void StandInGameServer::injectFault(const QString& call, StandInFault fault) {
  _faults.insert(call, std::move(fault));
}

void StandInGameServer::clearFaults() {
  _faults.clear();
}

// Without a known bearer token the answer is 401. With userId given, the token must belong to that
// user or the answer is 403. With nullopt, any user holding a token passes, and the token's user
// is returned for participant checks.
QString StandInGameServer::_caller(const QHttpServerRequest& request,
                                   const std::optional<QString>& userId) const {
  const std::optional<QString> user = _state->userOfAuthorization(request.value("authorization"));
  if (!user) refuse(401, ApiErrorCode::forbidden, "This call needs the bearer token of a user.");
  if (userId && *userId != *user) {
    refuse(403, ApiErrorCode::forbidden, "The bearer token belongs to another user.");
  }
  return *user;
}

void StandInGameServer::_serve(const QString& name, const QHttpServerRequest& request,
                               QHttpServerResponder&& responder, bool readsBody,
                               const Work& work) {
  // The connection limiter hears of every request before a fault can drop it.
  LimitedTcpServer::requestReceived(responder.socket());
  // Every call is counted, including calls that a fault drops or fails.
  _calls[name] += 1;
  std::optional<StandInFault> fault;
  if (const auto found = _faults.find(name); found != _faults.end()) {
    // The fault is copied before any erase, so this call still uses it. With times 2, the first
    // call leaves 1, the second reaches 0 and erases it, and the third runs normally; times of 0
    // or less keep the fault.
    fault = *found;
    if (found->times > 0 && --found->times == 0) _faults.erase(found);
  }
  // A dropped call's responder goes without a word: the connection stays open, unanswered.
  if (fault && fault->drop) return;

  Reply reply;
  // A fault with a status skips both the body parse and the work, so the state does not change.
  // The reply body is either the fault's raw bytes or an error body built from its code name and
  // message.
  if (fault && fault->status) {
    reply.status = *fault->status;
    reply.body = fault->body ? *fault->body
                             : errorBody(parseApiErrorCode(fault->code), fault->message);
  } else {
    try {
      Json body = Json::object();
      // Only routes that read a body parse one; GET routes and negotiate see an empty object.
      // Arrays, strings and numbers as bodies are refused with 400.
      if (readsBody) {
        const QByteArray text = request.body();
        body = parseBoundedJson(std::string_view(text.constData(), std::size_t(text.size())));
        if (!body.is_object()) invalid("The body must be a JSON object.");
      }
      reply = work(Call{request, std::move(body)});
    } catch (const ServerRefusal& refusal) {
      reply = {refusal.status, errorBody(refusal.code, QString::fromStdString(refusal.what()))};
    } catch (const std::exception& error) {
      reply = {500, errorBody(ApiErrorCode::internalError, QString::fromStdString(error.what()))};
    }
  }

  // The work has already run, so its change takes effect, but the client sees a broken connection
  // instead of the answer.
  if (fault && fault->lost) {
    if (QTcpSocket* socket = responder.socket()) socket->abort();
    return;
  }
  const auto write = [](QHttpServerResponder& to, const Reply& answer) {
    const auto status = static_cast<QHttpServerResponder::StatusCode>(answer.status);
    // An empty body writes the status alone, as for the 204 from the active-session route.
    if (answer.body.isEmpty()) {
      to.write(status);
    } else {
      to.write(answer.body, "application/json", status);
    }
  };
  if (fault && fault->delay.count() > 0) {
    // The responder is moved into a shared_ptr because the timer needs a copyable callable. Since
    // the work ran before the wait, other calls already see its change during the delay.
    auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
    // Tied to the socket: a client that went away meanwhile gets nothing.
    QTimer::singleShot(fault->delay, held->socket(), [held, reply, write] { write(*held, reply); });
    return;
  }
  write(responder, reply);
}

void StandInGameServer::_routes() {
  // Each route names its call and says what it does once the body is read.
  const auto post = [this](const char* path, const char* name, auto work) {
    _http->route(QString::fromLatin1(path), Method::Post,
                 [this, name, work](const QHttpServerRequest& request,
                                    QHttpServerResponder&& responder) {
                   _serve(QString::fromLatin1(name), request, std::move(responder), true,
                          [&](const Call& call) { return work(call); });
                 });
  };
  const auto postOn = [this](const char* path, const char* name, auto work) {
    _http->route(QString::fromLatin1(path), Method::Post,
                 [this, name, work](const QString& id, const QHttpServerRequest& request,
                                    QHttpServerResponder&& responder) {
                   _serve(QString::fromLatin1(name), request, std::move(responder), true,
                          [&](const Call& call) { return work(id, call); });
                 });
  };
  const auto getOn = [this](const char* path, const char* name, auto work) {
    _http->route(QString::fromLatin1(path), Method::Get,
                 [this, name, work](const QString& id, const QHttpServerRequest& request,
                                    QHttpServerResponder&& responder) {
                   _serve(QString::fromLatin1(name), request, std::move(responder), false,
                          [&](const Call& call) { return work(id, call); });
                 });
  };
  const auto ok = [](const Json& json) { return Reply{200, jsonBody(json)}; };
  // A call made for the body's userId, who must own the bearer token.
  const auto postAsUser = [this, postOn, ok](const char* path, const char* name, auto work) {
    postOn(path, name, [this, ok, work](const QString& id, const Call& call) {
      const QString user = requiredText(call.body, "userId");
      _caller(call.request, user);
      return ok(work(id, user, call));
    });
  };

  // Needs no token; the version text is joined with ZORVATHAN_VERSION when compiling.
  _http->route(QStringLiteral("/health"), Method::Get,
               [this, ok](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                 _serve(QStringLiteral("fetchServerVersion"), request, std::move(responder), false,
                        [&](const Call&) {
                          return ok(Json{{"status", "Healthy"},
                                         {"version", "stand-in " ZORVATHAN_VERSION}});
                        });
               });
  post("/api/app-reports", "sendAppReport", [this, ok](const Call& call) {
    // These fields are only checked to be text; the whole body is stored as sent, extra keys
    // included.
    for (const char* key : {"appVersion", "engineVersion", "platform", "locale", "journal"}) {
      requiredText(call.body, key);
    }
    return ok(Json{{"number", _state->addAppReport(call.body).toStdString()}});
  });
  post("/api/users/ensure", "ensureUser", [this, ok](const Call& call) {
    // displayName and platform are validated but not passed on. The token here is optional:
    // without one, ensureUser gets nullopt and decides.
    optionalText(call.body, "displayName");
    requiredText(call.body, "platform");
    return ok(_state->ensureUser(requiredText(call.body, "publicId"),
                                 _state->userOfAuthorization(call.request.value("authorization"))));
  });

  post("/api/lobbies", "createLobby", [this, ok](const Call& call) {
    const QString host = requiredText(call.body, "hostUserId");
    _caller(call.request, host);
    // The flag must be present and true; false is refused.
    if (!requiredBool(call.body, "isHiddenSetupEnabled")) {
      invalid("Rooms here always play hidden armies.");
    }
    // An absent or empty Idempotency-Key header means no key.
    const QByteArray key = call.request.value("idempotency-key");
    return ok(_state->createLobby(host, optionalText(call.body, "timeControl"),
                                  key.isEmpty() ? std::nullopt
                                                : std::optional<QString>(QString::fromUtf8(key))));
  });
  postAsUser("/api/lobbies/join/<arg>", "joinLobby",
             [this](const QString& code, const QString& user, const Call& call) {
               // The remote address is passed so that wrong codes count against it as well as
               // against the user.
               return _state->joinLobby(code, user, call.request.remoteAddress().toString());
             });
  getOn("/api/lobbies/<arg>", "getLobby", [this, ok](const QString& id, const Call& call) {
    const std::optional<QString> viewer = queryText(call.request, QStringLiteral("viewerUserId"));
    // viewerUserId is optional, but when given it must match the token's user; the participant
    // check uses the token's user.
    const QString caller = _caller(call.request, viewer);
    if (!_state->isLobbyParticipant(id, caller)) {
      // An unknown room reads as unknown; a known one is for its players only.
      _state->lobby(id, std::nullopt);
      refuse(403, ApiErrorCode::notAParticipant, "You are not in this room.");
    }
    // Without viewerUserId, even a participant gets the answer for no viewer.
    return ok(_state->lobby(id, viewer));
  });
  postAsUser("/api/lobbies/<arg>/setup", "submitSetup",
             [this](const QString& id, const QString& user, const Call& call) {
               return _state->submitSetup(id, user,
                                          requiredText(call.body, "setupJson").toStdString());
             });
  postAsUser("/api/lobbies/<arg>/ready", "markReady",
             [this](const QString& id, const QString& user, const Call&) {
               return _state->markReady(id, user);
             });

  // Before the session route, which would take "active" for an id.
  _http->route(QStringLiteral("/api/game-sessions/active"), Method::Get,
               [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                 _serve(QStringLiteral("getActiveGameSession"), request, std::move(responder),
                        false, [&](const Call& call) {
                          const std::optional<QString> user =
                              queryText(call.request, QStringLiteral("userId"));
                          // A missing userId is a 400; a user with no running game gets 204 and an
                          // empty body.
                          if (!user) invalid("\"userId\" is needed.");
                          _caller(call.request, user);
                          const std::optional<Json> session = _state->activeSession(*user);
                          return session ? Reply{200, jsonBody(*session)} : Reply{204, {}};
                        });
               });
  getOn("/api/game-sessions/<arg>", "getGameSession", [this, ok](const QString& id,
                                                               const Call& call) {
    const std::optional<QString> viewer = queryText(call.request, QStringLiteral("viewerUserId"));
    // This follows the lobby route: an unknown id gets session's own refusal, and a known one gets
    // 403 for non-players.
    const QString caller = _caller(call.request, viewer);
    if (!_state->isSessionParticipant(id, caller)) {
      _state->session(id, std::nullopt);
      refuse(403, ApiErrorCode::notAParticipant, "You do not play in this game.");
    }
    return ok(_state->session(id, viewer));
  });
  getOn("/api/game-sessions/<arg>/events", "getGameSessionEvents",
        [this, ok](const QString& id, const Call& call) {
          // No viewer is named, so any participant holding a token may read the events.
          // afterSequenceNo is parsed first, so a malformed value is a 400 even for a non-player.
          const QString caller = _caller(call.request, std::nullopt);
          const std::optional<std::int64_t> after =
              queryInteger(call.request, QStringLiteral("afterSequenceNo"));
          if (!_state->isSessionParticipant(id, caller)) {
            _state->events(id, after);
            refuse(403, ApiErrorCode::notAParticipant, "You do not play in this game.");
          }
          return ok(_state->events(id, after));
        });
  postAsUser("/api/game-sessions/<arg>/moves", "submitMove",
             [this](const QString& id, const QString& user, const Call& call) {
               // Both the move and the resulting FEN must be text.
               return _state->submitMove(id, user, requiredText(call.body, "move").toStdString(),
                                         requiredText(call.body, "resultingFen").toStdString());
             });
  postAsUser("/api/game-sessions/<arg>/heartbeat", "heartbeatSession",
             [this](const QString& id, const QString& user, const Call& call) {
               // lastAckEventNo may be absent or null.
               return _state->heartbeat(id, user, optionalInteger(call.body, "lastAckEventNo"));
             });
  postAsUser("/api/game-sessions/<arg>/presence", "updatePlayerPresence",
             [this](const QString& id, const QString& user, const Call& call) {
               // connected must be a boolean; lastAckEventNo is optional.
               return _state->presence(id, user, requiredBool(call.body, "connected"),
                                       optionalInteger(call.body, "lastAckEventNo"));
             });
  postAsUser("/api/game-sessions/<arg>/pause", "pauseSession",
             [this](const QString& id, const QString& user, const Call& call) {
               // paused true asks for a pause and false for its end.
               return _state->pause(id, user, requiredBool(call.body, "paused"));
             });
  postAsUser("/api/game-sessions/<arg>/resign", "resignSession",
             [this](const QString& id, const QString& user, const Call&) {
               return _state->resign(id, user);
             });
  postAsUser("/api/game-sessions/<arg>/draw-offers", "offerDraw",
             [this](const QString& id, const QString& user, const Call&) {
               return _state->offerDraw(id, user);
             });
  postAsUser("/api/game-sessions/<arg>/draw-responses", "respondToDrawOffer",
             [this](const QString& id, const QString& user, const Call& call) {
               // accepted must be a boolean.
               return _state->respondToDrawOffer(id, user, requiredBool(call.body, "accepted"));
             });

  // The hub: negotiate over HTTP, then the WebSocket upgrade on the same path's root.
  _http->route(QStringLiteral("/hubs/game/negotiate"), Method::Post,
               [this, ok](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                 _serve(QStringLiteral("negotiate"), request, std::move(responder), false,
                        [&](const Call& call) {
                          // Reads no body; the hub gets the token's user.
                          return ok(_hub->negotiate(_caller(call.request, std::nullopt)));
                        });
               });
  // No method is given, so every method reaches this handler. The Upgrade header is compared
  // without regard to case, so "WebSocket" passes, and any request that does not ask for the
  // upgrade gets 400.
  _http->route(QStringLiteral("/hubs/game"),
               [](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                 // An upgrade is left unanswered here: the server hands its socket to the hub.
                 if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) != 0) {
                   responder.write(errorBody(ApiErrorCode::validationFailed,
                                             QStringLiteral("The hub speaks WebSocket only.")),
                                   "application/json",
                                   QHttpServerResponder::StatusCode::BadRequest);
                 }
               });
}

}  // namespace zorvathan::standin
