/*
 * Keeps one anonymous identity per game server for this installation and registers it through the
 * backend client. ensureIdentity reads or makes the public id, loads a stored bearer token into
 * the client when the client has none, and registers. On a publicIdTaken refusal it makes a new
 * public id and registers again without a token. Secrets pass through _readSecret and
 * _storeSecret, which fall back to a per-run map when the credential store throws; _readSecret
 * also moves plain-text copies found in the preferences into the credential store. Every key is
 * the key prefix plus a prefix taken from the client's origin, so each server's values stay apart.
 */
#include "core/online/online_identity_service.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QUrl>
#include <array>

#include "core/online/api_error_code.h"
#include "core/online/backend_api_client.h"
#include "core/online/backend_api_exception.h"
#include "core/platform/credential_store.h"
#include "core/platform/online_request_abandoned.h"
#include "core/platform/preferences_store.h"

namespace zorvathan {

namespace {

// The value is trimmed, and an absent value or one of only whitespace counts as none, so a stored
// "  " reads as no id and a fresh one is made.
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

// The origin is normalised before encoding: scheme and host are lower-cased and the port is made
// explicit. An upper-case host and an omitted default port therefore give the same text as the
// lower-case, explicit form, and both share one identity. Base64url without padding keeps '/', '+'
// and '=' out of the key.
QString OnlineIdentityService::apiOriginStoragePrefix(const QString& origin) {
  const QUrl url(origin);
  const QString scheme = url.scheme().toLower();
  // Other schemes stay at -1, so an origin with such a scheme and no port gives text ending in
  // ":-1".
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
  // Four 32-bit words give 128 random bits.
  QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
  QString id = QStringLiteral("zorvathan-");
  for (quint32 word : words) {
    // Each word is written most significant byte first, two zero-padded hex digits per byte. 4
    // words × 4 bytes × 2 digits gives 32 digits, so the word 0x0A0B0C0D becomes "0a0b0c0d".
    for (int shift = 24; shift >= 0; shift -= 8) {
      id += QStringLiteral("%1").arg((word >> shift) & 0xFF, 2, 16, QLatin1Char('0'));
    }
  }
  return id;
}

QString OnlineIdentityService::_storagePrefix() const {
  // Recomputed on every call from the client's current origin, so every key follows whatever
  // origin the client has at that moment.
  return _keyPrefix + apiOriginStoragePrefix(_client.origin());
}

QCoro::Task<BackendUser> OnlineIdentityService::ensureIdentity() {
  // Each resumption after an await checks this pointer. If the service was destroyed meanwhile,
  // OnlineRequestAbandoned is thrown before any member is touched.
  QPointer<OnlineIdentityService> self(this);
  QCoro::Task<std::optional<QString>> readingId = _readSecret(publicIdKey());
  std::optional<QString> publicId = nonBlank(co_await std::move(readingId));
  if (!self) throw OnlineRequestAbandoned();
  // On a first run, or when the stored id was blank, the new id is stored before registering so
  // that a later run sends the same id.
  if (!publicId) {
    publicId = makePublicId();
    QCoro::Task<> storingId = _storeSecret(publicIdKey(), *publicId);
    co_await std::move(storingId);
    if (!self) throw OnlineRequestAbandoned();
  }
  // The stored token proves to the server that this device owns the public id.
  if (!_client.bearerToken()) {
    // The stored token is only read when the client holds none, so a token already set on the
    // client in this run is kept.
    QCoro::Task<std::optional<QString>> readingToken = _readSecret(tokenKey());
    std::optional<QString> stored = nonBlank(co_await std::move(readingToken));
    if (!self) throw OnlineRequestAbandoned();
    _client.setBearerToken(stored);
  }
  std::optional<BackendUser> registered;
  try {
    QCoro::Task<BackendUser> registering = _client.ensureUser(*publicId, platform);
    registered = co_await std::move(registering);
  } catch (const BackendApiException& error) {
    // Only publicIdTaken is handled here and every other failure reaches the caller. After that
    // refusal, registered stays empty and selects the fresh identity below.
    if (error.code != ApiErrorCode::publicIdTaken) throw;
  }
  if (!self) throw OnlineRequestAbandoned();
  if (!registered) {
    // The server wants a proof this device lost (its token went with a run that had no
    // credential store): the old identity is gone for good, a fresh one starts.
    publicId = makePublicId();
    QCoro::Task<> storingId = _storeSecret(publicIdKey(), *publicId);
    co_await std::move(storingId);
    if (!self) throw OnlineRequestAbandoned();
    // The old token belonged to the dropped id, so it is cleared before the new registration. Any
    // failure of that second registration, another publicIdTaken included, reaches the caller.
    _client.setBearerToken(std::nullopt);
    QCoro::Task<BackendUser> registering = _client.ensureUser(*publicId, platform);
    registered = co_await std::move(registering);
    if (!self) throw OnlineRequestAbandoned();
  }
  BackendUser user = std::move(*registered);
  // Only the user id goes to the preferences; the public id and the token go through the
  // credential path.
  _preferences.setString(userIdKey(), user.id);
  std::optional<QString> token = nonBlank(user.token);
  // A blank token in the answer counts as none. In that case the token already stored is read
  // back, so the client keeps sending it.
  if (token) {
    QCoro::Task<> storing = _storeSecret(tokenKey(), *token);
    co_await std::move(storing);
  } else {
    QCoro::Task<std::optional<QString>> reading = _readSecret(tokenKey());
    token = nonBlank(co_await std::move(reading));
  }
  if (!self) throw OnlineRequestAbandoned();
  // When neither the answer nor the store had a token, this clears the client's token.
  _client.setBearerToken(token);
  co_return user;
}

QCoro::Task<std::optional<QString>> OnlineIdentityService::_readSecret(QString key) {
  QPointer<OnlineIdentityService> self(this);
  std::optional<QString> stored;
  try {
    QCoro::Task<std::optional<QString>> reading = _credentials.read(key);
    stored = co_await std::move(reading);
  } catch (const CredentialStoreError&) {
    // No credential store: only this run's copy counts.
  }
  if (!self) throw OnlineRequestAbandoned();
  if (stored) co_return stored;
  // This is reached when the credential store threw or held nothing. It returns a value kept for
  // this run by _storeSecret or by an earlier migration.
  if (const auto found = _runSecrets.find(key); found != _runSecrets.end()) {
    QString value = found->second;  // a copy: GCC 12 moves from what co_return names
    co_return value;
  }
  // A plain-text copy left in the preferences moves to the credential store, and leaves the
  // preferences only once the credential store holds it.
  std::optional<QString> plain = _preferences.getString(key);
  if (!plain) co_return std::nullopt;
  // The value is kept for the run first, so it is still found in this run if the credential write
  // below fails.
  _runSecrets[key] = *plain;
  try {
    QCoro::Task<> writing = _credentials.write(key, *plain);
    co_await std::move(writing);
    if (!self) throw OnlineRequestAbandoned();
    // The plain copy is removed only after the write succeeded and the service still exists. On a
    // credential store error the copy stays in the preferences, and a later run tries the move
    // again.
    _preferences.remove(key);
  } catch (const CredentialStoreError&) {
  }
  // The plain value is returned whether or not the move succeeded.
  co_return plain;
}

QCoro::Task<> OnlineIdentityService::_storeSecret(QString key, QString value) {
  // The value goes into the run map first, so a read later in this run finds it even when the
  // credential store refuses it.
  _runSecrets[key] = value;
  try {
    QCoro::Task<> writing = _credentials.write(key, value);
    co_await std::move(writing);
  } catch (const CredentialStoreError&) {
    // Kept for the run only; a later run starts a fresh identity.
  }
}

}  // namespace zorvathan
