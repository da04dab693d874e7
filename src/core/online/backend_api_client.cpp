#include "core/online/backend_api_client.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <nlohmann/json.hpp>

#include "core/platform/app_log.h"
#include "core/platform/site_links.h"

namespace zorvathan {

namespace {

QString& originOverride() {
  static QString origin;
  return origin;
}

std::optional<QString> textField(const nlohmann::ordered_json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return QString::fromStdString(found->get<std::string>());
}

// The text shown for a refused request: the server's own message where it is fit to show.
QString friendlyHttpError(int status, const QByteArray& body) {
  std::optional<QString> message;
  const auto json = nlohmann::ordered_json::parse(body.constBegin(), body.constEnd(), nullptr,
                                                  /*allow_exceptions=*/false);
  if (json.is_object()) {
    message = textField(json, "message");
    if (!message) message = textField(json, "title");
  }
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

// The trace id a server error body carries, for the report of a failed request.
std::optional<std::string> traceIdOf(const QByteArray& body) {
  const auto json = nlohmann::ordered_json::parse(body.constBegin(), body.constEnd(), nullptr,
                                                  /*allow_exceptions=*/false);
  if (!json.is_object()) return std::nullopt;
  const std::optional<QString> traceId = textField(json, "traceId");
  if (!traceId) return std::nullopt;
  return traceId->toStdString();
}

}  // namespace

QString BackendApiConfig::apiOrigin() {
  return originOverride().isEmpty() ? productSiteOrigin() : originOverride();
}

void BackendApiConfig::setApiOrigin(const QString& origin) {
  originOverride() = origin;
}

BackendApiClient::BackendApiClient(QString origin, std::chrono::milliseconds requestTimeout,
                                   QObject* parent)
    : QObject(parent),
      _origin(origin.isEmpty() ? BackendApiConfig::apiOrigin() : std::move(origin)),
      _timeout(requestTimeout),
      _client(new QNetworkAccessManager(this)) {}

BackendApiClient::~BackendApiClient() = default;

void BackendApiClient::dispose() {
  if (_client) _client->deleteLater();
  _client.clear();
}

QCoro::Task<BackendApiClient::Answer> BackendApiClient::finish(QNetworkReply* replyPointer) {
  QPointer<QNetworkReply> reply = replyPointer;
  // A reply that outlives the wait (time-out, disposed client) is dropped.
  struct ReplyGuard {
    QPointer<QNetworkReply>& reply;
    ~ReplyGuard() {
      if (reply) {
        reply->abort();
        reply->deleteLater();
      }
    }
  } guard{reply};
  const bool finished = co_await qCoro(reply.data()).waitForFinished(_timeout);
  if (!reply) throw std::runtime_error("the request was abandoned");
  if (!finished) {
    throw std::runtime_error(
        QStringLiteral("the request timed out after %1 ms").arg(_timeout.count()).toStdString());
  }
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) throw std::runtime_error(reply->errorString().toStdString());
  co_return Answer{status.toInt(), reply->readAll()};
}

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
    const auto json =
        nlohmann::ordered_json::parse(answer.body.constBegin(), answer.body.constEnd());
    if (!json.is_object()) co_return std::nullopt;
    const std::optional<QString> version = textField(json, "version");
    if (!version || version->trimmed().isEmpty()) co_return std::nullopt;
    co_return version->trimmed();
  } catch (const std::exception& error) {
    AppLog::record(AppErrorCode::serverVersion, error);
    co_return std::nullopt;
  }
}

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
    throw BackendApiException(friendlyHttpError(answer.status, answer.body).toStdString(),
                              answer.status, ApiErrorCode::unknown, traceIdOf(answer.body));
  }
  const auto json = nlohmann::ordered_json::parse(answer.body.constBegin(), answer.body.constEnd());
  if (!json.is_object()) throw std::runtime_error("the report answer is not a JSON object");
  const std::optional<QString> number = textField(json, "number");
  if (!number) throw std::runtime_error("the report answer has no text \"number\"");
  co_return *number;
}

}  // namespace zorvathan
