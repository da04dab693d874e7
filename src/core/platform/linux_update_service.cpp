#include "core/platform/linux_update_service.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>
#include <QUrl>
#include <array>
#include <nlohmann/json.hpp>

#include "core/platform/app_build_versions.h"
#include "core/platform/app_log.h"
#include "core/platform/site_links.h"

namespace zorvathan {

namespace {

const QString manifestPath = QStringLiteral("/assets/build/latest.json");
const QString downloadPath = QStringLiteral("/assets/build/Zorvathan-x86_64.AppImage");

std::optional<std::array<int, 3>> parseVersion(const QString& version) {
  const QStringList parts = version.section(QLatin1Char('+'), 0, 0).split(QLatin1Char('.'));
  if (parts.size() < 3) return std::nullopt;
  std::array<int, 3> numbers{};
  for (int i = 0; i < 3; ++i) {
    bool ok = false;
    numbers[i] = parts[i].toInt(&ok, 10);
    if (!ok) return std::nullopt;
  }
  return numbers;
}

}  // namespace

LinuxUpdateService::LinuxUpdateService(QString siteOrigin, QNetworkAccessManager* client,
                                       std::function<QString()> runningVersion, QObject* parent)
    : QObject(parent),
      _siteOrigin(siteOrigin.isEmpty() ? productSiteOrigin() : std::move(siteOrigin)),
      _client(client ? client : new QNetworkAccessManager(this)),
      _ownsClient(client == nullptr),
      _runningVersion(runningVersion ? std::move(runningVersion) : &AppBuildVersions::appVersion) {}

LinuxUpdateService::~LinuxUpdateService() = default;

QString LinuxUpdateService::downloadUrl() const {
  return _siteOrigin + downloadPath;
}

QString LinuxUpdateService::manifestUrl() const {
  return _siteOrigin + manifestPath;
}

void LinuxUpdateService::close() {
  if (_client && _ownsClient) _client->deleteLater();
  _client.clear();
}

bool LinuxUpdateService::isNewerVersion(const QString& published, const QString& running) {
  const auto a = parseVersion(published);
  const auto b = parseVersion(running);
  if (!a || !b) return false;
  return *a > *b;
}

QCoro::Task<std::optional<QString>> LinuxUpdateService::checkForNewerVersion() {
  QPointer<LinuxUpdateService> self(this);
  const std::optional<QString> published = co_await fetchPublishedVersion();
  if (!self || !published) co_return std::nullopt;
  if (!isNewerVersion(*published, _runningVersion())) co_return std::nullopt;
  co_return published;
}

QCoro::Task<std::optional<QString>> LinuxUpdateService::fetchPublishedVersion() {
  if (!_client) co_return std::nullopt;
  QNetworkRequest request{QUrl(manifestUrl())};
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  QPointer<QNetworkReply> reply = _client->get(request);
  // A reply that outlives the wait (time-out, closed service) is dropped, whatever it brings.
  struct ReplyGuard {
    QPointer<QNetworkReply>& reply;
    ~ReplyGuard() {
      if (reply) {
        reply->abort();
        reply->deleteLater();
      }
    }
  } guard{reply};
  QPointer<LinuxUpdateService> self(this);
  const bool finished = co_await qCoro(reply.data()).waitForFinished(_timeout);
  if (!self || !reply) co_return std::nullopt;
  if (!finished) {
    AppLog::record(AppErrorCode::linuxUpdateCheck,
                   QStringLiteral("update check timed out after %1 ms").arg(_timeout.count()));
    co_return std::nullopt;
  }

  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (status.isValid()) {
    const int code = status.toInt();
    if (code < 200 || code > 299) co_return std::nullopt;
  }
  if (reply->error() != QNetworkReply::NoError) {
    AppLog::record(AppErrorCode::linuxUpdateCheck, reply->errorString());
    co_return std::nullopt;
  }

  const QByteArray body = reply->readAll();
  const auto json = nlohmann::json::parse(body.constBegin(), body.constEnd(), nullptr,
                                          /*allow_exceptions=*/false);
  if (json.is_discarded()) {
    AppLog::record(AppErrorCode::linuxUpdateCheck, QStringLiteral("update manifest is not JSON"));
    co_return std::nullopt;
  }
  if (!json.is_object()) co_return std::nullopt;
  const auto version = json.find("version");
  if (version == json.end() || !version->is_string()) co_return std::nullopt;
  const QString text = QString::fromStdString(version->get<std::string>()).trimmed();
  if (text.isEmpty()) co_return std::nullopt;
  co_return text;
}

}  // namespace zorvathan
