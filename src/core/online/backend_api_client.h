#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <optional>
#include <stdexcept>

#include "core/online/backend_api_exception.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace zorvathan {

// Where the game server lives. It shares the product site's origin (a build setting); tests and
// local play point it at a stand-in server.
class BackendApiConfig {
 public:
  static QString apiOrigin();
  // An empty origin goes back to the build setting.
  static void setApiOrigin(const QString& origin);
};

// The game server's REST client, as far as the information screens use it: the server's
// version and the upload of an error report. Every request is bounded by the request time-out.
class BackendApiClient : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds defaultRequestTimeout{10000};
  // The engine version every report names.
  static inline const QString reportEngineVersion = QStringLiteral("1.3.2");

  explicit BackendApiClient(QString origin = QString(),
                            std::chrono::milliseconds requestTimeout = defaultRequestTimeout,
                            QObject* parent = nullptr);
  ~BackendApiClient() override;

  const QString& origin() const { return _origin; }

  // GET /health: the trimmed version text, or none. Never fails; transport failures, time-outs
  // and unreadable bodies are recorded in the error log.
  QCoro::Task<std::optional<QString>> fetchServerVersion();
  // POST /api/app-reports: the number the server gave the report. Throws on a transport error,
  // a time-out, an answer outside 2xx and an answer without a text "number".
  QCoro::Task<QString> sendAppReport(QString appVersion, QString journal, QString locale,
                                     QString platform);
  // Closes the HTTP client; later requests fail.
  void dispose();

 private:
  struct Answer {
    int status = 0;
    QByteArray body;
  };
  // Waits for the reply within the time-out; throws on time-out and transport errors.
  QCoro::Task<Answer> finish(QNetworkReply* reply);

  QString _origin;
  std::chrono::milliseconds _timeout;
  QPointer<QNetworkAccessManager> _client;
};

}  // namespace zorvathan
