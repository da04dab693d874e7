#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrlQuery>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/online/backend_api_exception.h"
#include "core/online/backend_records.h"

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace zorvathan {

// Where the game server lives, and its paths. The origin is the product site's (a build
// setting) unless the environment or a test points it at a stand-in server.
class BackendApiConfig {
 public:
  static QString apiOrigin();
  // An empty origin goes back to the build setting.
  static void setApiOrigin(const QString& origin);
  // Reads ZORVATHAN_API_ORIGIN once at start-up: a stand-in server for local play.
  static void applyEnvironmentOrigin();

  // Each id goes into the path as one percent-encoded segment.
  static QString lobbyById(const QString& lobbyId);
  static QString lobbySetup(const QString& lobbyId);
  static QString lobbyReady(const QString& lobbyId);
  static QString joinLobbyByCode(const QString& code);
  static QString gameSessionById(const QString& sessionId);
  static QString gameSessionEvents(const QString& sessionId);
  static QString gameSessionMoves(const QString& sessionId);
  static QString gameSessionHeartbeat(const QString& sessionId);
  static QString gameSessionPresence(const QString& sessionId);
  static QString gameSessionPause(const QString& sessionId);
  static QString gameSessionResign(const QString& sessionId);
  static QString gameSessionDrawOffer(const QString& sessionId);
  static QString gameSessionDrawResponse(const QString& sessionId);

  // A bearer token may go to this origin: https, or a loopback address (tests, local play).
  static bool mayCarryToken(const QString& origin);
};

// The exception for a refused request: the message picked by status, the code, status and trace
// id from the error body. An unreadable error body is logged and read as far as it goes.
BackendApiException backendApiExceptionFor(int status, const QByteArray& body);

// The game server's REST client. Every request is bounded by the request time-out; refusals
// throw BackendApiException, unreadable answers BackendRecordError or a JSON error.
class BackendApiClient : public QObject {
  Q_OBJECT

 public:
  // For the whole answer, not only until it starts.
  static constexpr std::chrono::milliseconds defaultRequestTimeout{10000};
  // No answer of the game server comes near this; a larger one is refused unread.
  static constexpr qint64 maxBodyBytes = 1024 * 1024;
  // Names a creation once: the transport sends a request again when its connection closed
  // before the answer, and the server answers such a repeat with what the first one made.
  static inline const QByteArray requestKeyHeader = QByteArrayLiteral("Idempotency-Key");
  // The engine version every report names.
  static inline const QString reportEngineVersion = QStringLiteral("1.3.2");

  explicit BackendApiClient(QString origin = QString(),
                            std::chrono::milliseconds requestTimeout = defaultRequestTimeout,
                            QObject* parent = nullptr);
  ~BackendApiClient() override;

  const QString& origin() const { return _origin; }
  // Set by the identity service only. Sent only where mayCarryToken allows.
  const std::optional<QString>& bearerToken() const { return _bearerToken; }
  void setBearerToken(std::optional<QString> token) { _bearerToken = std::move(token); }

  // GET /health: the trimmed version text, or none. Never fails; transport failures, time-outs
  // and unreadable bodies are recorded in the error log.
  QCoro::Task<std::optional<QString>> fetchServerVersion();
  // POST /api/app-reports: the number the server gave the report. Never carries the token.
  QCoro::Task<QString> sendAppReport(QString appVersion, QString journal, QString locale,
                                     QString platform);

  QCoro::Task<BackendUser> ensureUser(QString publicId, QString platform);
  // An untimed lobby has no time control (sent as null).
  QCoro::Task<BackendLobby> createLobby(QString hostUserId, std::optional<QString> timeControl);
  QCoro::Task<BackendLobby> joinLobby(QString code, QString userId);
  QCoro::Task<BackendLobby> getLobby(QString lobbyId, std::optional<QString> viewerUserId);
  QCoro::Task<BackendLobby> submitSetup(QString lobbyId, QString setupJson, QString userId);
  QCoro::Task<BackendLobby> markReady(QString lobbyId, QString userId);
  QCoro::Task<BackendGameSession> getGameSession(QString sessionId,
                                                 std::optional<QString> viewerUserId);
  QCoro::Task<std::vector<BackendGameSessionEvent>> getGameSessionEvents(
      QString sessionId, std::optional<std::int64_t> afterSequenceNo);
  // None when the user has no active session (204).
  QCoro::Task<std::optional<BackendGameSession>> getActiveGameSession(QString userId);
  QCoro::Task<BackendGameSession> submitMove(QString sessionId, QString userId, QString move,
                                             QString resultingFen);
  QCoro::Task<BackendGameSession> heartbeatSession(QString sessionId, QString userId);
  QCoro::Task<BackendGameSession> updatePlayerPresence(QString sessionId, QString userId,
                                                       bool connected);
  QCoro::Task<BackendGameSession> pauseSession(QString sessionId, QString userId, bool paused);
  QCoro::Task<BackendGameSession> resignSession(QString sessionId, QString userId);
  QCoro::Task<BackendGameSession> offerDraw(QString sessionId, QString userId);
  QCoro::Task<BackendGameSession> respondToDrawOffer(QString sessionId, QString userId,
                                                     bool accepted);

  // Closes the HTTP client; later requests fail.
  void dispose();

 private:
  struct Answer {
    int status = 0;
    QByteArray body;
  };
  QNetworkRequest _request(const QString& path, const QUrlQuery& query, bool withToken) const;
  // Sends a request with the JSON headers; a body makes it a POST. A request key goes in
  // requestKeyHeader.
  QCoro::Task<Answer> _send(QString path, QUrlQuery query,
                            std::optional<nlohmann::ordered_json> body,
                            std::optional<QByteArray> requestKey = std::nullopt);
  // Throws the refusal of a non-2xx answer, else decodes a JSON object.
  static nlohmann::ordered_json _decodeObject(const Answer& answer);
  QCoro::Task<BackendGameSession> _postSession(QString path, nlohmann::ordered_json body);
  QCoro::Task<BackendLobby> _postLobby(QString path, nlohmann::ordered_json body,
                                       std::optional<QByteArray> requestKey = std::nullopt);
  // Waits for the reply under the client's limits (readBoundedReply): the request time-out for
  // the whole answer and maxBodyBytes; throws when either is passed and on transport errors.
  // New server calls go through it too.
  QCoro::Task<Answer> finish(QNetworkReply* reply);

  QString _origin;
  std::chrono::milliseconds _timeout;
  QPointer<QNetworkAccessManager> _client;
  std::optional<QString> _bearerToken;
};

}  // namespace zorvathan
