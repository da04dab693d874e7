#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>

namespace zorvathan {

// The credential store could not be used: no store on this system, access refused, or no answer
// in time. The caller keeps the secret for the run only.
class CredentialStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Secrets kept outside the preferences, by key. Values never reach a log: errors name the key
// only.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  // None when the store has no entry; throws CredentialStoreError when it cannot be read.
  virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
  // Throws CredentialStoreError when the value could not be stored.
  virtual QCoro::Task<> write(QString key, QString value) = 0;
};

// The desktop's secret service through QtKeychain. Never falls back to a plain-text file.
class KeychainCredentialStore : public CredentialStore {
 public:
  // A secret service that does not answer within this time counts as unavailable.
  static constexpr std::chrono::milliseconds defaultTimeout{5000};
  static inline const QString serviceName = QStringLiteral("zorvathan");

  explicit KeychainCredentialStore(std::chrono::milliseconds timeout = defaultTimeout)
      : _timeout(timeout) {}

  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<> write(QString key, QString value) override;

 private:
  std::chrono::milliseconds _timeout;
};

// A store that lives as long as the object: for tests, and as the run's memory when the
// system's store is unavailable. Can be told to refuse, like a system without a secret service.
class MemoryCredentialStore : public CredentialStore {
 public:
  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<> write(QString key, QString value) override;

  bool available = true;
  std::map<QString, QString> values;
};

}  // namespace zorvathan
