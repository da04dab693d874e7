#include "core/platform/credential_store.h"

#include <qt6keychain/keychain.h>
#include <QCoro/QCoroSignal>
#include <memory>

#include "core/platform/async_timeout.h"

namespace zorvathan {

namespace {

struct JobDeleter {
  void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};

// Shared between the waiting caller and the job's own run, which may outlast a time-out.
template <typename JobType>
std::shared_ptr<JobType> sharedJob(const QString& key) {
  std::shared_ptr<JobType> job(new JobType(KeychainCredentialStore::serviceName), JobDeleter());
  job->setAutoDelete(false);
  // A plain-text copy beside the keychain is exactly what must never exist.
  job->setInsecureFallback(false);
  job->setKey(key);
  return job;
}

// Runs the job to its end; a job that does not finish in time is left to finish unwatched.
QCoro::Task<> runJob(std::shared_ptr<QKeychain::Job> job, std::chrono::milliseconds timeout) {
  QCoro::Task<> running = [](std::shared_ptr<QKeychain::Job> job) -> QCoro::Task<> {
    auto finishing = qCoro(job.get(), &QKeychain::Job::finished);
    job->start();
    co_await std::move(finishing);
  }(job);
  try {
    QCoro::Task<> bounded = withTimeout(std::move(running), timeout);
    co_await std::move(bounded);
  } catch (const TimeoutError&) {
    throw CredentialStoreError("the credential store did not answer");
  }
}

}  // namespace

QCoro::Task<std::optional<QString>> KeychainCredentialStore::read(QString key) {
  std::shared_ptr<QKeychain::ReadPasswordJob> job = sharedJob<QKeychain::ReadPasswordJob>(key);
  QCoro::Task<> running = runJob(job, _timeout);
  co_await std::move(running);
  if (job->error() == QKeychain::EntryNotFound) co_return std::nullopt;
  if (job->error() != QKeychain::NoError) {
    throw CredentialStoreError("the credential store refused to read " + key.toStdString() + ": " +
                               job->errorString().toStdString());
  }
  co_return job->textData();
}

QCoro::Task<> KeychainCredentialStore::write(QString key, QString value) {
  std::shared_ptr<QKeychain::WritePasswordJob> job = sharedJob<QKeychain::WritePasswordJob>(key);
  job->setTextData(value);
  QCoro::Task<> running = runJob(job, _timeout);
  co_await std::move(running);
  if (job->error() != QKeychain::NoError) {
    throw CredentialStoreError("the credential store refused to write " + key.toStdString() + ": " +
                               job->errorString().toStdString());
  }
}

QCoro::Task<std::optional<QString>> MemoryCredentialStore::read(QString key) {
  if (!available) throw CredentialStoreError("no credential store");
  const auto found = values.find(key);
  if (found == values.end()) co_return std::nullopt;
  QString value = found->second;  // a copy: GCC 12 moves from what co_return names
  co_return value;
}

QCoro::Task<> MemoryCredentialStore::write(QString key, QString value) {
  if (!available) throw CredentialStoreError("no credential store");
  values[key] = std::move(value);
  co_return;
}

}  // namespace zorvathan
