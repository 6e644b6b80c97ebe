#include "firebase/session_store.h"

#include <qt6keychain/keychain.h>
#include <tazel_logger/tazel_logger.h>
#include <QCoroSignal>

#include <functional>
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
// caller's pointer is released, and `late` hears whether the job succeeded (with `context`
// alive only).
// A job may finish inside start() or later from the event loop; both are caught.
template <typename JobType>
QCoro::Task<bool> runJob(std::unique_ptr<JobType>& job, std::chrono::milliseconds timeout,
                         QObject* context, std::function<void(bool answered)> late) {
  job->setAutoDelete(false);
  auto done = std::make_shared<bool>(false);
  QObject::connect(job.get(), &QKeychain::Job::finished, job.get(), [done] { *done = true; });
  job->start();
  if (!*done) co_await qCoro(job.get(), &QKeychain::Job::finished, timeout);
  if (*done) co_return true;
  JobType* orphan = job.release();
  QObject::connect(orphan, &QKeychain::Job::finished, context, [orphan, late = std::move(late)] {
    // Not finding the entry is an answer too: the store works.
    late(orphan->error() == QKeychain::NoError || orphan->error() == QKeychain::EntryNotFound);
  });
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

template <typename JobType>
std::unique_ptr<JobType> makeJob(const std::string& service, const std::string& key) {
  auto job = std::make_unique<JobType>(QString::fromStdString(service));
  job->setKey(QString::fromStdString(key));
  job->setInsecureFallback(false);
  return job;
}

}  // namespace

KeychainSessionStore::KeychainSessionStore(std::string service, std::string key,
                                           std::chrono::milliseconds timeout)
    : service_(std::move(service)),
      key_(std::move(key)),
      timeout_(timeout),
      lateJobs_(std::make_unique<QObject>()) {}

KeychainSessionStore::~KeychainSessionStore() = default;

void KeychainSessionStore::fallBackToMemory(Failure failure, const std::string& reason) {
  if (inMemoryOnly_) return;
  inMemoryOnly_ = true;
  failure_ = failure;
  TazelLogger::warning<KeychainSessionStore>(
      "No credential store available; the session is kept in memory for this run only.",
      {.data = Json{{"reason", reason}}, .method = "fallBackToMemory"});
}

void KeychainSessionStore::tellFailure() {
  if (failureTold_ || !failure_) return;
  failureTold_ = true;
  if (onFailure_) onFailure_(*failure_);
}

void KeychainSessionStore::rememberInMemory(std::optional<std::string> session) {
  memory_ = std::move(session);
  ++memoryChanges_;
  // The user hears of the failure once a sign-in actually lives for this run only, not when a
  // restore or a sign-out found the store silent with no session to keep.
  if (memory_ && inMemoryOnly_) tellFailure();
}

void KeychainSessionStore::lateAnswer(bool answered) {
  if (!answered || !inMemoryOnly_ || movingBack_) return;
  moveBackFromMemory();
}

void KeychainSessionStore::moveBackFromMemory() {
  movingBack_ = true;
  const unsigned changes = memoryChanges_;
  QKeychain::Job* job = nullptr;
  if (memory_) {
    auto writing = makeJob<QKeychain::WritePasswordJob>(service_, key_);
    writing->setTextData(QString::fromStdString(*memory_));
    job = writing.release();
  } else if (changes > 0) {
    // Signed out meanwhile: an older session must not come back at the next start.
    job = makeJob<QKeychain::DeletePasswordJob>(service_, key_).release();
  }
  const auto movedBack = [this] {
    movingBack_ = false;
    inMemoryOnly_ = false;
    // What memory held is in the credential store now; a later failure starts from nothing.
    memory_.reset();
    failure_.reset();
    failureTold_ = false;
    // As loud as the warning it takes back, so that a log read later does not end on it.
    TazelLogger::warning<KeychainSessionStore>(
        "The credential store answered after all; the session is kept there again.",
        {.method = "moveBackFromMemory"});
    if (onRecovered_) onRecovered_();
  };
  if (!job) {
    // Nothing was signed in or out while memory held the session: the store's entry stands.
    movedBack();
    return;
  }
  // Nobody waits on this job, so it has no time-out: it ends when the credential store answers.
  job->setAutoDelete(true);
  QObject::connect(
      job, &QKeychain::Job::finished, lateJobs_.get(), [this, job, changes, movedBack] {
        movingBack_ = false;
        const QKeychain::Error error = job->error();
        if (error != QKeychain::NoError && error != QKeychain::EntryNotFound) {
          TazelLogger::warning<KeychainSessionStore>(
              "The credential store answered but did not take the session; it stays in memory.",
              {.data = Json{{"reason", job->errorString().toStdString()}},
               .method = "moveBackFromMemory"});
          return;
        }
        if (changes != memoryChanges_) {
          moveBackFromMemory();
          return;
        }
        movedBack();
      });
  job->start();
}

QCoro::Task<std::optional<std::string>> KeychainSessionStore::read() {
  if (inMemoryOnly_) co_return std::optional<std::string>(memory_);
  auto job = makeJob<QKeychain::ReadPasswordJob>(service_, key_);
  if (!co_await runJob(job, timeout_, lateJobs_.get(),
                       [this](bool answered) { lateAnswer(answered); })) {
    fallBackToMemory(Failure::noAnswer, noAnswer(timeout_));
    co_return std::optional<std::string>(memory_);
  }
  if (job->error() == QKeychain::NoError) co_return job->textData().toStdString();
  if (job->error() == QKeychain::EntryNotFound) co_return std::nullopt;
  if (backendMissing(job->error()))
    fallBackToMemory(Failure::unavailable, job->errorString().toStdString());
  co_return std::optional<std::string>(memory_);
}

QCoro::Task<void> KeychainSessionStore::write(std::string session) {
  if (!inMemoryOnly_) {
    auto job = makeJob<QKeychain::WritePasswordJob>(service_, key_);
    job->setTextData(QString::fromStdString(session));
    if (!co_await runJob(job, timeout_, lateJobs_.get(),
                         [this](bool answered) { lateAnswer(answered); })) {
      fallBackToMemory(Failure::noAnswer, noAnswer(timeout_));
    } else if (job->error() == QKeychain::NoError) {
      co_return;
    } else {
      fallBackToMemory(Failure::unavailable, job->errorString().toStdString());
    }
  }
  rememberInMemory(std::move(session));
}

QCoro::Task<void> KeychainSessionStore::remove() {
  // Both places, always: one failed write moves the session to memory, but an older copy may
  // still sit in the credential store.
  rememberInMemory(std::nullopt);
  auto job = makeJob<QKeychain::DeletePasswordJob>(service_, key_);
  if (!co_await runJob(job, timeout_, lateJobs_.get(),
                       [this](bool answered) { lateAnswer(answered); })) {
    fallBackToMemory(Failure::noAnswer, noAnswer(timeout_));
  } else if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
    fallBackToMemory(Failure::unavailable, job->errorString().toStdString());
  }
}

}  // namespace meridale
