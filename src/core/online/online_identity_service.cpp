#include "core/online/online_identity_service.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QUrl>
#include <array>

#include "core/online/backend_api_client.h"
#include "core/platform/credential_store.h"
#include "core/platform/online_request_abandoned.h"
#include "core/platform/preferences_store.h"

namespace zorvathan {

namespace {

std::optional<QString> nonBlank(const std::optional<QString>& value) {
  if (!value || value->trimmed().isEmpty()) return std::nullopt;
  return value->trimmed();
}

}  // namespace

OnlineIdentityService::OnlineIdentityService(BackendApiClient& client,
                                             PreferencesStore& preferences,
                                             CredentialStore& credentials, QString keyPrefix,
                                             QObject* parent)
    : QObject(parent),
      _client(client),
      _preferences(preferences),
      _credentials(credentials),
      _keyPrefix(std::move(keyPrefix)) {}

QString OnlineIdentityService::apiOriginStoragePrefix(const QString& origin) {
  const QUrl url(origin);
  const QString scheme = url.scheme().toLower();
  int defaultPort = -1;
  if (scheme == QLatin1String("http")) defaultPort = 80;
  if (scheme == QLatin1String("https")) defaultPort = 443;
  const QString text = scheme + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':') +
                       QString::number(url.port(defaultPort));
  const QByteArray encoded =
      text.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  return QStringLiteral("onlineIdentity.") + QString::fromLatin1(encoded) + QLatin1Char('.');
}

QString OnlineIdentityService::makePublicId() {
  std::array<quint32, 4> words{};
  QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
  QString id = QStringLiteral("zorvathan-");
  for (quint32 word : words) {
    for (int shift = 24; shift >= 0; shift -= 8) {
      id += QStringLiteral("%1").arg((word >> shift) & 0xFF, 2, 16, QLatin1Char('0'));
    }
  }
  return id;
}

QString OnlineIdentityService::_storagePrefix() const {
  return _keyPrefix + apiOriginStoragePrefix(_client.origin());
}

QCoro::Task<BackendUser> OnlineIdentityService::ensureIdentity() {
  QPointer<OnlineIdentityService> self(this);
  std::optional<QString> publicId = nonBlank(_preferences.getString(publicIdKey()));
  if (!publicId) {
    publicId = makePublicId();
    _preferences.setString(publicIdKey(), *publicId);
  }
  QCoro::Task<BackendUser> registering = _client.ensureUser(*publicId, platform);
  BackendUser user = co_await std::move(registering);
  if (!self) throw OnlineRequestAbandoned();
  _preferences.setString(userIdKey(), user.id);
  std::optional<QString> token = nonBlank(user.token);
  if (token) {
    QCoro::Task<> storing = _storeToken(*token);
    co_await std::move(storing);
  } else {
    QCoro::Task<std::optional<QString>> reading = _readToken();
    token = nonBlank(co_await std::move(reading));
  }
  if (!self) throw OnlineRequestAbandoned();
  _client.setBearerToken(token);
  co_return user;
}

QCoro::Task<std::optional<QString>> OnlineIdentityService::_readToken() {
  QPointer<OnlineIdentityService> self(this);
  const QString key = tokenKey();
  std::optional<QString> stored;
  try {
    QCoro::Task<std::optional<QString>> reading = _credentials.read(key);
    stored = co_await std::move(reading);
  } catch (const CredentialStoreError&) {
    // No credential store: only this run's copy counts.
  }
  if (!self) throw OnlineRequestAbandoned();
  if (stored) co_return stored;
  if (const auto found = _runTokens.find(key); found != _runTokens.end()) {
    QString token = found->second;  // a copy: GCC 12 moves from what co_return names
    co_return token;
  }
  // A plain-text copy left in the preferences moves to the credential store, and leaves the
  // preferences only once the credential store holds it.
  std::optional<QString> plain = _preferences.getString(key);
  if (!plain) co_return std::nullopt;
  _runTokens[key] = *plain;
  try {
    QCoro::Task<> writing = _credentials.write(key, *plain);
    co_await std::move(writing);
    if (!self) throw OnlineRequestAbandoned();
    _preferences.remove(key);
  } catch (const CredentialStoreError&) {
  }
  co_return plain;
}

QCoro::Task<> OnlineIdentityService::_storeToken(QString token) {
  // The key is taken now: the service may go while the store works.
  const QString key = tokenKey();
  _runTokens[key] = token;
  try {
    QCoro::Task<> writing = _credentials.write(key, token);
    co_await std::move(writing);
  } catch (const CredentialStoreError&) {
    // Kept for the run only; a later run registers again and gets a new token.
  }
}

}  // namespace zorvathan
