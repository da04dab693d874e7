#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <map>
#include <optional>

#include "core/online/backend_records.h"

namespace zorvathan {

class BackendApiClient;
class CredentialStore;
class PreferencesStore;

// The installation's anonymous identity on one game server: a public id made once, the server's
// user id for it and the bearer token the server issues, under keys of the server's origin, so
// another server starts a fresh identity. The public id and the token go to the credential
// store (a server that takes the public id alone as proof would hand the token to whoever reads
// it), and when there is none they are kept for the run only, never in clear; the user id goes
// to the preferences. The token is sent with every registration: it proves that the public id
// is this device's. A server that refuses the public id as another's starts a fresh identity.
class OnlineIdentityService : public QObject {
  Q_OBJECT

 public:
  static inline const QString platform = QStringLiteral("linux");

  // keyPrefix goes before every key: empty in the game, a test's own name in tests.
  OnlineIdentityService(BackendApiClient& client, PreferencesStore& preferences,
                        CredentialStore& credentials, QString keyPrefix = QString(),
                        QObject* parent = nullptr);

  // Registers the identity with the server and hands the token to the client. Fails with what
  // the server call fails with, or OnlineRequestAbandoned when the service went meanwhile.
  QCoro::Task<BackendUser> ensureIdentity();

  // "onlineIdentity." + unpadded base64url of "<scheme>://<host>:<port>" + ".": the default
  // port of http and https when the origin names none, -1 for other schemes.
  static QString apiOriginStoragePrefix(const QString& origin);
  // "zorvathan-" and 32 lower-case hex digits from the system's secure random source.
  static QString makePublicId();

  QString publicIdKey() const { return _storagePrefix() + QStringLiteral("onlinePublicId"); }
  QString userIdKey() const { return _storagePrefix() + QStringLiteral("onlineUserId"); }
  QString tokenKey() const { return _storagePrefix() + QStringLiteral("onlineBearerToken"); }

 private:
  QString _storagePrefix() const;
  // From the credential store, else this run's copy, else a plain-text copy in the
  // preferences, which moves to the credential store.
  QCoro::Task<std::optional<QString>> _readSecret(QString key);
  QCoro::Task<> _storeSecret(QString key, QString value);

  BackendApiClient& _client;
  PreferencesStore& _preferences;
  CredentialStore& _credentials;
  QString _keyPrefix;
  // Values the credential store could not take, for this run only.
  std::map<QString, QString> _runSecrets;
};

}  // namespace zorvathan
