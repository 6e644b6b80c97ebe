#include "firebase/session_store.h"

#include <qt6keychain/keychain.h>
#include <tazel_logger/tazel_logger.h>
#include <QCoroSignal>

#include <memory>
#include <string>

namespace meridale {

// co_return of a non-const lvalue moves from it in this QCoro version: return copies of members.
QCoro::Task<std::optional<std::string>> MemorySessionStore::read() {
  co_return std::optional<std::string>(session_);
}

QCoro::Task<void> MemorySessionStore::write(std::string session) {
  session_ = std::move(session);
  co_return;
}

QCoro::Task<void> MemorySessionStore::remove() {
  session_.reset();
  co_return;
}

namespace {

// Runs a credential-store job to its end, or until `timeout`: false then. A job that does not
// answer in time is left to finish (or not) on its own and deletes itself when it does; the
// caller's pointer is released.
// A job may finish inside start() or later from the event loop; both are caught.
template <typename JobType>
QCoro::Task<bool> runJob(std::unique_ptr<JobType>& job, std::chrono::milliseconds timeout) {
  job->setAutoDelete(false);
  auto done = std::make_shared<bool>(false);
  QObject::connect(job.get(), &QKeychain::Job::finished, job.get(), [done] { *done = true; });
  job->start();
  if (!*done) co_await qCoro(job.get(), &QKeychain::Job::finished, timeout);
  if (*done) co_return true;
  JobType* orphan = job.release();
  QObject::connect(orphan, &QKeychain::Job::finished, orphan, &QObject::deleteLater);
  co_return false;
}

bool backendMissing(QKeychain::Error error) {
  return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
         error == QKeychain::OtherError || error == QKeychain::AccessDenied ||
         error == QKeychain::AccessDeniedByUser;
}

std::string noAnswer(std::chrono::milliseconds timeout) {
  return "The credential store did not answer within " + std::to_string(timeout.count()) + " ms";
}

}  // namespace

KeychainSessionStore::KeychainSessionStore(std::string service, std::string key,
                                           std::chrono::milliseconds timeout)
    : service_(std::move(service)), key_(std::move(key)), timeout_(timeout) {}

void KeychainSessionStore::fallBackToMemory(Failure failure, const std::string& reason) {
  if (inMemoryOnly_) return;
  inMemoryOnly_ = true;
  TazelLogger::warning<KeychainSessionStore>(
      "No credential store available; the session is kept in memory for this run only.",
      {.data = Json{{"reason", reason}}, .method = "fallBackToMemory"});
  if (onFailure_) onFailure_(failure);
}

QCoro::Task<std::optional<std::string>> KeychainSessionStore::read() {
  if (inMemoryOnly_) co_return co_await memory_.read();
  auto job = std::make_unique<QKeychain::ReadPasswordJob>(QString::fromStdString(service_));
  job->setKey(QString::fromStdString(key_));
  job->setInsecureFallback(false);
  if (!co_await runJob(job, timeout_)) {
    fallBackToMemory(Failure::noAnswer, noAnswer(timeout_));
    co_return co_await memory_.read();
  }
  if (job->error() == QKeychain::NoError) co_return job->textData().toStdString();
  if (job->error() == QKeychain::EntryNotFound) co_return std::nullopt;
  if (backendMissing(job->error()))
    fallBackToMemory(Failure::unavailable, job->errorString().toStdString());
  co_return co_await memory_.read();
}

QCoro::Task<void> KeychainSessionStore::write(std::string session) {
  if (!inMemoryOnly_) {
    auto job = std::make_unique<QKeychain::WritePasswordJob>(QString::fromStdString(service_));
    job->setKey(QString::fromStdString(key_));
    job->setInsecureFallback(false);
    job->setTextData(QString::fromStdString(session));
    if (!co_await runJob(job, timeout_)) {
      fallBackToMemory(Failure::noAnswer, noAnswer(timeout_));
    } else if (job->error() == QKeychain::NoError) {
      co_return;
    } else {
      fallBackToMemory(Failure::unavailable, job->errorString().toStdString());
    }
  }
  co_await memory_.write(std::move(session));
}

QCoro::Task<void> KeychainSessionStore::remove() {
  // Both places, always: one failed write moves the session to memory, but an older copy may
  // still sit in the credential store.
  co_await memory_.remove();
  auto job = std::make_unique<QKeychain::DeletePasswordJob>(QString::fromStdString(service_));
  job->setKey(QString::fromStdString(key_));
  job->setInsecureFallback(false);
  if (!co_await runJob(job, timeout_)) {
    fallBackToMemory(Failure::noAnswer, noAnswer(timeout_));
  } else if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
    fallBackToMemory(Failure::unavailable, job->errorString().toStdString());
  }
}

}  // namespace meridale
