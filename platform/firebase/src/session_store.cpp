#include "firebase/session_store.h"

#include <qt6keychain/keychain.h>
#include <tazel_logger/tazel_logger.h>
#include <QCoroSignal>

#include <memory>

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

// Runs a credential-store job to its end. The job is owned here, not auto-deleted, so its
// result stays readable after `finished`.
// A job may finish inside start() or later from the event loop; both are caught.
QCoro::Task<void> runJob(QKeychain::Job& job) {
  job.setAutoDelete(false);
  bool done = false;
  const auto connection =
      QObject::connect(&job, &QKeychain::Job::finished, &job, [&done] { done = true; });
  job.start();
  if (!done) co_await qCoro(&job, &QKeychain::Job::finished);
  QObject::disconnect(connection);
}

bool backendMissing(QKeychain::Error error) {
  return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
         error == QKeychain::OtherError || error == QKeychain::AccessDenied ||
         error == QKeychain::AccessDeniedByUser;
}

}  // namespace

KeychainSessionStore::KeychainSessionStore(std::string service, std::string key)
    : service_(std::move(service)), key_(std::move(key)) {}

void KeychainSessionStore::fallBackToMemory(const std::string& reason) {
  if (inMemoryOnly_) return;
  inMemoryOnly_ = true;
  TazelLogger::warning<KeychainSessionStore>(
      "No credential store available; the session is kept in memory for this run only.",
      {.data = Json{{"reason", reason}}, .method = "fallBackToMemory"});
}

QCoro::Task<std::optional<std::string>> KeychainSessionStore::read() {
  if (inMemoryOnly_) co_return co_await memory_.read();
  auto job = std::make_unique<QKeychain::ReadPasswordJob>(QString::fromStdString(service_));
  job->setKey(QString::fromStdString(key_));
  job->setInsecureFallback(false);
  co_await runJob(*job);
  if (job->error() == QKeychain::NoError) co_return job->textData().toStdString();
  if (job->error() == QKeychain::EntryNotFound) co_return std::nullopt;
  if (backendMissing(job->error())) fallBackToMemory(job->errorString().toStdString());
  co_return co_await memory_.read();
}

QCoro::Task<void> KeychainSessionStore::write(std::string session) {
  if (!inMemoryOnly_) {
    auto job = std::make_unique<QKeychain::WritePasswordJob>(QString::fromStdString(service_));
    job->setKey(QString::fromStdString(key_));
    job->setInsecureFallback(false);
    job->setTextData(QString::fromStdString(session));
    co_await runJob(*job);
    if (job->error() == QKeychain::NoError) co_return;
    fallBackToMemory(job->errorString().toStdString());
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
  co_await runJob(*job);
  if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
    fallBackToMemory(job->errorString().toStdString());
}

}  // namespace meridale
