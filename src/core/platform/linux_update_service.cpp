/*
 * Checks the product site for a newer Linux build. checkForNewerVersion awaits
 * fetchPublishedVersion, which fetches the manifest through readBoundedReply, parses it with
 * parseBoundedJson and keeps only a well-formed version. That version is then compared with the
 * running one by its first three numbers. Every failure gives none; transport, parse and
 * malformed-version failures are also logged. A QPointer to the service is checked after each
 * await, because the service may be deleted while a request is in flight.
 */
#include "core/platform/linux_update_service.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <array>
#include <nlohmann/json.hpp>

#include "core/platform/app_build_versions.h"
#include "core/platform/app_log.h"
#include "core/platform/bounded_json.h"
#include "core/platform/bounded_reply.h"
#include "core/platform/site_links.h"

namespace zorvathan {

namespace {

const QString manifestPath = QStringLiteral("/assets/build/latest.json");
const QString downloadPath = QStringLiteral("/assets/build/Zorvathan-x86_64.AppImage");

// Drops anything after "+", splits the rest on dots and reads the first three parts as base-10
// ints. "1.4.2+77" gives {1,4,2} and a fourth part is ignored, while "1.4" or "1.x.2" gives none.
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

// A client passed in is not owned, and close leaves it alive. A client the service creates is
// parented to this and deleted by close.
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

// Clearing the pointer makes later fetches return none at once.
void LinuxUpdateService::close() {
  if (_client && _ownsClient) _client->deleteLater();
  _client.clear();
}

std::optional<QString> LinuxUpdateService::wellFormedVersion(const QString& text) {
  static const QRegularExpression version(QRegularExpression::anchoredPattern(
      QStringLiteral(R"(([0-9]{1,6}(?:\.[0-9]{1,6}){2,3})(?:\+[0-9]{1,9})?)")));
  // The length check runs before the regex, so oversized text is never matched.
  if (text.size() > maxVersionLength) return std::nullopt;
  const QRegularExpressionMatch match = version.match(text);
  if (!match.hasMatch()) return std::nullopt;
  // Capture 1 drops the build suffix: "2.10.3+456" gives "2.10.3".
  return match.captured(1);
}

bool LinuxUpdateService::isNewerVersion(const QString& published, const QString& running) {
  const auto a = parseVersion(published);
  const auto b = parseVersion(running);
  if (!a || !b) return false;
  // std::array compares element by element, so {1,10,0} is newer than {1,9,9}.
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
  // Redirects are followed only when they do not go from HTTPS to HTTP.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply* reply = _client->get(request);
  QPointer<LinuxUpdateService> self(this);
  BoundedAnswer answer;
  try {
    // A version answer is a few bytes; the time-out holds for the whole answer.
    QCoro::Task<BoundedAnswer> reading =
        readBoundedReply(reply, ReplyLimits{maxManifestBytes, _timeout});
    answer = co_await std::move(reading);
  } catch (const BoundedReplyError& error) {
    // Logged only while the service still exists; the reply has already been aborted and scheduled
    // for deletion by readBoundedReply.
    if (self) AppLog::record(AppErrorCode::linuxUpdateCheck, error);
    co_return std::nullopt;
  }
  if (!self) co_return std::nullopt;
  // Non-2xx statuses such as 404 end quietly, without a log entry.
  if (answer.status < 200 || answer.status > 299) co_return std::nullopt;
  if (!answer.error.isEmpty()) {
    AppLog::record(AppErrorCode::linuxUpdateCheck, answer.error);
    co_return std::nullopt;
  }

  const QByteArray& body = answer.body;
  const auto json = parseBoundedJson(std::string_view(body.constData(), std::size_t(body.size())));
  if (json.is_discarded()) {
    AppLog::record(AppErrorCode::linuxUpdateCheck, QStringLiteral("update manifest is not JSON"));
    co_return std::nullopt;
  }
  if (!json.is_object()) co_return std::nullopt;
  const auto version = json.find("version");
  if (version == json.end() || !version->is_string()) co_return std::nullopt;
  const QString text = QString::fromStdString(version->get<std::string>()).trimmed();
  if (text.isEmpty()) co_return std::nullopt;
  // Whatever else the server sends would end up in the banner.
  std::optional<QString> wellFormed = wellFormedVersion(text);
  if (!wellFormed) {
    AppLog::record(AppErrorCode::linuxUpdateCheck,
                   QStringLiteral("update manifest version is not a version (%1 characters)")
                       .arg(text.size()));
  }
  co_return wellFormed;
}

}  // namespace zorvathan
