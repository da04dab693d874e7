/*
 * Sends the game's HTTP calls to the server and turns the answers into records or errors.
 * BackendApiConfig supplies the origin (an override, an environment value or the product site) and
 * builds each resource path with its ids percent-encoded. A BackendApiClient call builds a JSON
 * body and hands it to _send, which adds headers, the bearer token where mayCarryToken allows it
 * and an optional request key, then awaits finish, which caps body size and time. _decodeObject or
 * the call itself then turns a status outside 200–299 into a BackendApiException read from the
 * error body, and a JSON object into a record.
 */
#include "core/online/backend_api_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QHostAddress>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <nlohmann/json.hpp>

#include "core/platform/app_log.h"
#include "core/platform/bounded_json.h"
#include "core/platform/bounded_reply.h"
#include "core/platform/site_links.h"

namespace zorvathan {

namespace {

// A function-local static shared by the whole process; empty means apiOrigin falls back to the
// product site origin.
QString& originOverride() {
  static QString origin;
  return origin;
}

// A server body, read with the depth limit; text that is not JSON throws as the parser did.
nlohmann::ordered_json parseBody(const QByteArray& body) {
  // A discarded value is how the bounded parser reports text that failed to parse or nested too
  // deep; callers get an exception instead.
  auto json = parseBoundedJson(std::string_view(body.constData(), std::size_t(body.size())));
  if (json.is_discarded()) throw std::runtime_error("the answer is not JSON or nests too deep");
  return json;
}

// Absent and non-text values both give none; unlike readText in backendApiExceptionFor, a number
// here never throws.
std::optional<QString> textField(const nlohmann::ordered_json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return QString::fromStdString(found->get<std::string>());
}

// Statuses 404, 500, 502 and 503 get a fixed text whatever the server wrote; 409 and every other
// status prefer the server's message. So 409 with the message "Lobby full" shows that message, 503
// with the same message shows the unavailable text, and 504 takes the default branch.
QString friendlyHttpError(int status, const std::optional<QString>& message) {
  switch (status) {
    case 404: return QStringLiteral("Room not found. Check the code and try again.");
    case 409:
      return message.value_or(QStringLiteral("The room is already full or the game has started."));
    case 500:
    case 502:
    case 503:
      return QStringLiteral("The server is temporarily unavailable. Try again in a moment.");
    default: return message.value_or(QStringLiteral("Something went wrong. Please try again."));
  }
}

// One percent-encoded path segment; "." is encoded too, so no id becomes a dot-segment.
QString segment(const QString& id) {
  // With nothing excluded and "." added to the characters to encode, "a/b" becomes "a%2Fb" and
  // ".." becomes "%2E%2E", so an id can neither add a path level nor climb one.
  return QString::fromLatin1(QUrl::toPercentEncoding(id, QByteArray(), "."));
}

// An empty tail yields the resource itself: "/api/game-sessions/" followed by the encoded id.
QString sessionPath(const QString& sessionId, const char* tail) {
  return QStringLiteral("/api/game-sessions/") + segment(sessionId) + QLatin1String(tail);
}

QString lobbyPath(const QString& lobbyId, const char* tail) {
  return QStringLiteral("/api/lobbies/") + segment(lobbyId) + QLatin1String(tail);
}

std::string toStd(const QString& text) {
  return text.toStdString();
}

}  // namespace

// Never throws: an empty, non-JSON or non-object body leaves message, code and trace id absent,
// and the text then comes from the status alone. Parse and type failures are logged, not raised.
BackendApiException backendApiExceptionFor(int status, const QByteArray& body) {
  std::optional<QString> message;
  std::optional<QString> code;
  std::optional<std::string> traceId;
  // Each value must be text or absent; reading stops at the first that is not, keeping those
  // read before it.
  const auto readText = [](const nlohmann::ordered_json& object,
                           const char* key) -> std::optional<QString> {
    const auto found = object.find(key);
    // A JSON null counts as absent, so {"message":null} falls through to "title".
    if (found == object.end() || found->is_null()) return std::nullopt;
    if (!found->is_string()) {
      throw std::runtime_error(std::string("the error body's \"") + key + "\" is not text");
    }
    return QString::fromStdString(found->get<std::string>());
  };
  if (!body.isEmpty()) {
    try {
      const auto json = parseBody(body);
      if (json.is_object()) {
        message = readText(json, "message");
        if (!message) message = readText(json, "title");
        code = readText(json, "code");
        // For {"code":"LOBBY_FULL","traceId":7}, message and title are absent and the code is
        // kept, then traceId throws; the catch logs it and the exception still carries lobbyFull.
        if (const std::optional<QString> trace = readText(json, "traceId")) {
          traceId = trace->toStdString();
        }
      }
    } catch (const std::exception& error) {
      AppLog::record(AppErrorCode::serverErrorBody, error);
    }
  }
  // The server's message reaches the user only through friendlyHttpError, and an absent code maps
  // to ApiErrorCode::unknown.
  return BackendApiException(friendlyHttpError(status, message).toStdString(), status,
                             parseApiErrorCode(code), std::move(traceId));
}

QString BackendApiConfig::apiOrigin() {
  return originOverride().isEmpty() ? productSiteOrigin() : originOverride();
}

void BackendApiConfig::setApiOrigin(const QString& origin) {
  originOverride() = origin;
}

void BackendApiConfig::applyEnvironmentOrigin() {
  // Only a non-blank value overrides; a client built before this call keeps the origin it resolved
  // in its constructor.
  const QString origin = qEnvironmentVariable("ZORVATHAN_API_ORIGIN").trimmed();
  if (!origin.isEmpty()) setApiOrigin(origin);
}

// These builders only join fixed path parts with an encoded id; none of them checks that the id is
// non-empty.
QString BackendApiConfig::lobbyById(const QString& id) { return lobbyPath(id, ""); }
QString BackendApiConfig::lobbySetup(const QString& id) { return lobbyPath(id, "/setup"); }
QString BackendApiConfig::lobbyReady(const QString& id) { return lobbyPath(id, "/ready"); }
QString BackendApiConfig::joinLobbyByCode(const QString& code) {
  // The code is encoded like an id, so a code holding "/" stays one segment.
  return QStringLiteral("/api/lobbies/join/") + segment(code);
}
QString BackendApiConfig::gameSessionById(const QString& id) { return sessionPath(id, ""); }
QString BackendApiConfig::gameSessionEvents(const QString& id) {
  return sessionPath(id, "/events");
}
QString BackendApiConfig::gameSessionMoves(const QString& id) { return sessionPath(id, "/moves"); }
QString BackendApiConfig::gameSessionHeartbeat(const QString& id) {
  return sessionPath(id, "/heartbeat");
}
QString BackendApiConfig::gameSessionPresence(const QString& id) {
  return sessionPath(id, "/presence");
}
QString BackendApiConfig::gameSessionPause(const QString& id) { return sessionPath(id, "/pause"); }
QString BackendApiConfig::gameSessionResign(const QString& id) {
  return sessionPath(id, "/resign");
}
QString BackendApiConfig::gameSessionDrawOffer(const QString& id) {
  return sessionPath(id, "/draw-offers");
}
QString BackendApiConfig::gameSessionDrawResponse(const QString& id) {
  return sessionPath(id, "/draw-responses");
}

bool BackendApiConfig::mayCarryToken(const QString& origin) {
  const QUrl url(origin);
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("https") || scheme == QLatin1String("wss")) return true;
  const QString host = url.host().toLower();
  if (host == QLatin1String("localhost")) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

// An empty origin is resolved once here, so a later setApiOrigin does not move an existing client.
BackendApiClient::BackendApiClient(QString origin, std::chrono::milliseconds requestTimeout,
                                   QObject* parent)
    : QObject(parent),
      _origin(origin.isEmpty() ? BackendApiConfig::apiOrigin() : std::move(origin)),
      _timeout(requestTimeout),
      _client(new QNetworkAccessManager(this)) {
  // A redirect elsewhere would take the token along, and mayCarryToken judged the origin only.
  _client->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

BackendApiClient::~BackendApiClient() = default;

// The manager is deleted on a later event-loop pass, but the pointer is cleared now so every later
// call sees it gone: _send and sendAppReport throw, fetchServerVersion returns none.
void BackendApiClient::dispose() {
  if (_client) _client->deleteLater();
  _client.clear();
}

QCoro::Task<BackendApiClient::Answer> BackendApiClient::finish(QNetworkReply* reply) {
  // Every server call goes through here: the body cap and the deadline for the whole answer.
  QCoro::Task<BoundedAnswer> reading = readBoundedReply(reply, ReplyLimits{maxBodyBytes, _timeout});
  BoundedAnswer answer = co_await std::move(reading);
  // Only the status and the body are kept from the bounded answer.
  co_return Answer{answer.status, std::move(answer.body)};
}

// Answers none for every failure rather than throwing: a closed client, a client destroyed during
// the wait, a status outside 200–299, a body that is not an object, or a version that is missing,
// not text or blank. Exceptions are logged. The request is built directly, so it carries no token
// and no JSON headers.
QCoro::Task<std::optional<QString>> BackendApiClient::fetchServerVersion() {
  if (!_client) co_return std::nullopt;
  QUrl url(_origin);
  url.setPath(QStringLiteral("/health"));
  QNetworkRequest request(url);
  QPointer<BackendApiClient> self(this);
  try {
    QNetworkReply* reply = _client->get(request);
    const Answer answer = co_await finish(reply);
    if (!self) co_return std::nullopt;
    if (answer.status < 200 || answer.status > 299) co_return std::nullopt;
    const auto json = parseBody(answer.body);
    if (!json.is_object()) co_return std::nullopt;
    const std::optional<QString> version = textField(json, "version");
    if (!version || version->trimmed().isEmpty()) co_return std::nullopt;
    // Surrounding spaces are dropped, so "  x " gives "x".
    co_return version->trimmed();
  } catch (const std::exception& error) {
    AppLog::record(AppErrorCode::serverVersion, error);
    co_return std::nullopt;
  }
}

// Throws on a closed client, on a status outside 200–299 (as BackendApiException) and on an answer
// without a text "number", which is what it returns. The request skips _request, so no bearer
// token is attached.
QCoro::Task<QString> BackendApiClient::sendAppReport(QString appVersion, QString journal,
                                                     QString locale, QString platform) {
  if (!_client) throw std::runtime_error("the client is closed");
  QUrl url(_origin);
  url.setPath(QStringLiteral("/api/app-reports"));
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  request.setRawHeader("Accept", "application/json");
  nlohmann::ordered_json body;
  body["appVersion"] = appVersion.toStdString();
  body["engineVersion"] = reportEngineVersion.toStdString();
  body["platform"] = platform.toStdString();
  body["locale"] = locale.toStdString();
  body["journal"] = journal.toStdString();
  QNetworkReply* reply = _client->post(request, QByteArray::fromStdString(body.dump()));
  const Answer answer = co_await finish(reply);
  if (answer.status < 200 || answer.status > 299) {
    throw backendApiExceptionFor(answer.status, answer.body);
  }
  const auto json = parseBody(answer.body);
  if (!json.is_object()) throw std::runtime_error("the report answer is not a JSON object");
  const std::optional<QString> number = textField(json, "number");
  if (!number) throw std::runtime_error("the report answer has no text \"number\"");
  co_return *number;
}

QNetworkRequest BackendApiClient::_request(const QString& path, const QUrlQuery& query,
                                           bool withToken) const {
  QUrl url(_origin);
  url.setPath(path, QUrl::TolerantMode);
  if (!query.isEmpty()) url.setQuery(query);
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  request.setRawHeader("Accept", "application/json");
  // The token never travels in clear text to a server that is not this machine.
  if (withToken && _bearerToken && BackendApiConfig::mayCarryToken(_origin)) {
    // A missing token or a refused origin sends the request without Authorization rather than
    // failing.
    request.setRawHeader("Authorization", "Bearer " + _bearerToken->toUtf8());
  }
  return request;
}

QCoro::Task<BackendApiClient::Answer> BackendApiClient::_send(
    QString path, QUrlQuery query, std::optional<nlohmann::ordered_json> body,
    std::optional<QByteArray> requestKey) {
  if (!_client) throw std::runtime_error("the client is closed");
  QNetworkRequest request = _request(path, query, true);
  // Among the calls here, only createLobby passes a key.
  if (requestKey) request.setRawHeader(requestKeyHeader, *requestKey);
  // Any body, even an empty object, makes this a POST; none makes it a GET.
  QNetworkReply* reply = body ? _client->post(request, QByteArray::fromStdString(body->dump()))
                              : _client->get(request);
  QCoro::Task<Answer> finishing = finish(reply);
  co_return co_await std::move(finishing);
}

// Three ways to fail: a status outside 200–299 throws BackendApiException from the error body,
// text that is not JSON throws from parseBody, and JSON that is not an object throws
// BackendRecordError.
nlohmann::ordered_json BackendApiClient::_decodeObject(const Answer& answer) {
  if (answer.status < 200 || answer.status > 299) {
    throw backendApiExceptionFor(answer.status, answer.body);
  }
  auto json = parseBody(answer.body);
  if (!json.is_object()) throw BackendRecordError("the answer is not a JSON object");
  return json;
}

QCoro::Task<BackendGameSession> BackendApiClient::_postSession(QString path,
                                                               nlohmann::ordered_json body) {
  // Shared by the session calls: a POST, then the answer as a session record or an error from
  // _decodeObject.
  QCoro::Task<Answer> sending = _send(std::move(path), {}, std::move(body));
  const Answer answer = co_await std::move(sending);
  co_return BackendGameSession::fromJson(_decodeObject(answer));
}

QCoro::Task<BackendLobby> BackendApiClient::_postLobby(QString path, nlohmann::ordered_json body,
                                                      std::optional<QByteArray> requestKey) {
  QCoro::Task<Answer> sending =
      _send(std::move(path), {}, std::move(body), std::move(requestKey));
  const Answer answer = co_await std::move(sending);
  co_return BackendLobby::fromJson(_decodeObject(answer));
}

QCoro::Task<BackendUser> BackendApiClient::ensureUser(QString publicId, QString platform) {
  nlohmann::ordered_json body;
  body["publicId"] = toStd(publicId);
  // displayName goes out as an explicit null rather than being left out.
  body["displayName"] = nullptr;
  body["platform"] = toStd(platform);
  QCoro::Task<Answer> sending =
      _send(QStringLiteral("/api/users/ensure"), {}, std::move(body));
  const Answer answer = co_await std::move(sending);
  co_return BackendUser::fromJson(_decodeObject(answer));
}

QCoro::Task<BackendLobby> BackendApiClient::createLobby(QString hostUserId,
                                                        std::optional<QString> timeControl) {
  nlohmann::ordered_json body;
  body["hostUserId"] = toStd(hostUserId);
  // No time control is sent as null, not omitted.
  body["timeControl"] = timeControl ? nlohmann::ordered_json(toStd(*timeControl))
                                    : nlohmann::ordered_json(nullptr);
  body["isHiddenSetupEnabled"] = true;
  // One click, one room, however often the transport sends it.
  QCoro::Task<BackendLobby> posting =
      _postLobby(QStringLiteral("/api/lobbies"), std::move(body),
                 QUuid::createUuid().toByteArray(QUuid::WithoutBraces));
  co_return co_await std::move(posting);
}

QCoro::Task<BackendLobby> BackendApiClient::joinLobby(QString code, QString userId) {
  nlohmann::ordered_json body;
  body["userId"] = toStd(userId);
  QCoro::Task<BackendLobby> posting =
      _postLobby(BackendApiConfig::joinLobbyByCode(code), std::move(body));
  co_return co_await std::move(posting);
}

QCoro::Task<BackendLobby> BackendApiClient::getLobby(QString lobbyId,
                                                     std::optional<QString> viewerUserId) {
  QUrlQuery query;
  // Without a viewer, the query stays empty and no viewerUserId is sent.
  if (viewerUserId) query.addQueryItem(QStringLiteral("viewerUserId"), *viewerUserId);
  QCoro::Task<Answer> sending = _send(BackendApiConfig::lobbyById(lobbyId), query, std::nullopt);
  const Answer answer = co_await std::move(sending);
  co_return BackendLobby::fromJson(_decodeObject(answer));
}

QCoro::Task<BackendLobby> BackendApiClient::submitSetup(QString lobbyId, QString setupJson,
                                                        QString userId) {
  nlohmann::ordered_json body;
  body["userId"] = toStd(userId);
  body["setupJson"] = toStd(setupJson);
  QCoro::Task<BackendLobby> posting =
      _postLobby(BackendApiConfig::lobbySetup(lobbyId), std::move(body));
  co_return co_await std::move(posting);
}

QCoro::Task<BackendLobby> BackendApiClient::markReady(QString lobbyId, QString userId) {
  nlohmann::ordered_json body;
  body["userId"] = toStd(userId);
  QCoro::Task<BackendLobby> posting =
      _postLobby(BackendApiConfig::lobbyReady(lobbyId), std::move(body));
  co_return co_await std::move(posting);
}

QCoro::Task<BackendGameSession> BackendApiClient::getGameSession(
    QString sessionId, std::optional<QString> viewerUserId) {
  QUrlQuery query;
  if (viewerUserId) query.addQueryItem(QStringLiteral("viewerUserId"), *viewerUserId);
  QCoro::Task<Answer> sending =
      _send(BackendApiConfig::gameSessionById(sessionId), query, std::nullopt);
  const Answer answer = co_await std::move(sending);
  co_return BackendGameSession::fromJson(_decodeObject(answer));
}

QCoro::Task<std::vector<BackendGameSessionEvent>> BackendApiClient::getGameSessionEvents(
    QString sessionId, std::optional<std::int64_t> afterSequenceNo) {
  QUrlQuery query;
  if (afterSequenceNo) {
    // The parameter is sent only when a number is given; 0 is sent as "0".
    query.addQueryItem(QStringLiteral("afterSequenceNo"), QString::number(*afterSequenceNo));
  }
  QCoro::Task<Answer> sending =
      _send(BackendApiConfig::gameSessionEvents(sessionId), query, std::nullopt);
  const Answer answer = co_await std::move(sending);
  if (answer.status < 200 || answer.status > 299) {
    throw backendApiExceptionFor(answer.status, answer.body);
  }
  const auto json = parseBody(answer.body);
  // The elements are parsed in order; one that fails throws, and no events are returned.
  if (!json.is_array()) throw BackendRecordError("the events answer is not a JSON array");
  std::vector<BackendGameSessionEvent> events;
  for (const auto& element : json) events.push_back(BackendGameSessionEvent::fromJson(element));
  co_return events;
}

QCoro::Task<std::optional<BackendGameSession>> BackendApiClient::getActiveGameSession(
    QString userId) {
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("userId"), userId);
  QCoro::Task<Answer> sending =
      _send(QStringLiteral("/api/game-sessions/active"), query, std::nullopt);
  const Answer answer = co_await std::move(sending);
  // A 204 answer means no session and is handled before _decodeObject, which expects a JSON
  // object.
  if (answer.status == 204) co_return std::nullopt;
  co_return BackendGameSession::fromJson(_decodeObject(answer));
}

QCoro::Task<BackendGameSession> BackendApiClient::submitMove(QString sessionId, QString userId,
                                                             QString move, QString resultingFen) {
  nlohmann::ordered_json body;
  body["userId"] = toStd(userId);
  body["move"] = toStd(move);
  body["resultingFen"] = toStd(resultingFen);
  QCoro::Task<BackendGameSession> posting =
      _postSession(BackendApiConfig::gameSessionMoves(sessionId), std::move(body));
  co_return co_await std::move(posting);
}

QCoro::Task<BackendGameSession> BackendApiClient::heartbeatSession(QString sessionId,
                                                                   QString userId) {
  nlohmann::ordered_json body;
  body["userId"] = toStd(userId);
  // lastAckEventNo is always sent as null from this client, here and in the presence update.
  body["lastAckEventNo"] = nullptr;
  QCoro::Task<BackendGameSession> posting =
      _postSession(BackendApiConfig::gameSessionHeartbeat(sessionId), std::move(body));
  co_return co_await std::move(posting);
}

QCoro::Task<BackendGameSession> BackendApiClient::updatePlayerPresence(QString sessionId,
                                                                       QString userId,
                                                                       bool connected) {
  nlohmann::ordered_json body;
  body["userId"] = toStd(userId);
  body["connected"] = connected;
  body["lastAckEventNo"] = nullptr;
  // Returns the session record the server answers with after the change.
  QCoro::Task<BackendGameSession> posting =
      _postSession(BackendApiConfig::gameSessionPresence(sessionId), std::move(body));
  co_return co_await std::move(posting);
}

QCoro::Task<BackendGameSession> BackendApiClient::pauseSession(QString sessionId, QString userId,
                                                               bool paused) {
  nlohmann::ordered_json body;
  body["userId"] = toStd(userId);
  body["paused"] = paused;
  QCoro::Task<BackendGameSession> posting =
      _postSession(BackendApiConfig::gameSessionPause(sessionId), std::move(body));
  co_return co_await std::move(posting);
}

QCoro::Task<BackendGameSession> BackendApiClient::resignSession(QString sessionId,
                                                                QString userId) {
  nlohmann::ordered_json body;
  body["userId"] = toStd(userId);
  QCoro::Task<BackendGameSession> posting =
      _postSession(BackendApiConfig::gameSessionResign(sessionId), std::move(body));
  co_return co_await std::move(posting);
}

QCoro::Task<BackendGameSession> BackendApiClient::offerDraw(QString sessionId, QString userId) {
  nlohmann::ordered_json body;
  body["userId"] = toStd(userId);
  QCoro::Task<BackendGameSession> posting =
      _postSession(BackendApiConfig::gameSessionDrawOffer(sessionId), std::move(body));
  co_return co_await std::move(posting);
}

QCoro::Task<BackendGameSession> BackendApiClient::respondToDrawOffer(QString sessionId,
                                                                     QString userId,
                                                                     bool accepted) {
  nlohmann::ordered_json body;
  body["userId"] = toStd(userId);
  body["accepted"] = accepted;
  QCoro::Task<BackendGameSession> posting =
      _postSession(BackendApiConfig::gameSessionDrawResponse(sessionId), std::move(body));
  co_return co_await std::move(posting);
}

}  // namespace zorvathan
