/*
 * Loads the user's seen sign posts, answers from memory and merges additions back into the cloud
 * document. Callers of initialized share one stored future while loadInfo fills the set;
 * markSignAsShown changes the set and hands a copy to save. A dispose replaces the generation
 * token, which tells a load still waiting that its answer is stale.
 */
#include "onboarding_store/onboarding_manager.h"

#include <QCoroFuture>

#include <exception>

#include <tazel_logger/tazel_logger.h>

namespace meridale {

namespace {

// The program speaks through its logger only.
void consoleLine(const char* line) {
  TazelLogger::info(line);
}

}  // namespace

OnboardingManager::OnboardingManager(std::shared_ptr<OnboardingDocuments> documents, UidSource uid,
                                     SessionReady sessionReady)
    : documents_(std::move(documents)),
      uid_(std::move(uid)),
      sessionReady_(std::move(sessionReady)) {}

OnboardingManager::~OnboardingManager() = default;

QFuture<void> OnboardingManager::initialized() {
  if (loadFuture_) return *loadFuture_;
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> future = promise->future();
  // Stored before the load starts, because loadInfo can run to its end at once. Without a user it
  // clears this field to allow a retry, and storing the future afterwards would undo that.
  loadFuture_ = future;
  loadInfo(std::move(promise));
  return future;
}

QCoro::Task<void> OnboardingManager::loadInfo(std::shared_ptr<QPromise<void>> promise) {
  // Finishes the promise from a destructor, so callers waiting on the future are released on each
  // way out, early returns and exceptions included.
  const struct Finish {
    std::shared_ptr<QPromise<void>> promise;
    ~Finish() { promise->finish(); }
  } finish{std::move(promise)};
  // Expires when the manager is disposed or destroyed: a late answer then changes nothing.
  const std::weak_ptr<int> alive = generation_;
  consoleLine("Loading onboarding info");

  if (sessionReady_) {
    const QFuture<void> ready = sessionReady_();
    if (!ready.isFinished()) co_await ready;
    // After a wait the manager may be gone, so the token is checked before any member is touched.
    if (alive.expired()) co_return;
  }

  std::optional<std::string> uid;
  try {
    // A uid source that throws counts as no signed-in user.
    if (uid_) uid = uid_();
  } catch (...) {
    uid.reset();
  }
  if (!uid || uid->empty()) {
    // There is no document to read; the next `initialized` tries again once someone signs in.
    logWarning("No signed-in user: onboarding info not loaded", std::nullopt, "loadInfo");
    loadFuture_.reset();
    co_return;
  }

  const std::shared_ptr<OnboardingDocuments> documents = documents_;
  try {
    const std::optional<Json> data = co_await documents->get(*uid);
    if (alive.expired()) co_return;
    // No document means a new user with nothing seen. Malformed data throws here and ends as a
    // failed load.
    info_ = data ? OnboardingInfo::fromJson(*data) : OnboardingInfo();
  } catch (...) {
    if (alive.expired()) co_return;
    logError("Error loading onboarding info", LogError::of(std::current_exception()),
             StackTrace::current());
    loadFailed_ = true;
  }
}

bool OnboardingManager::shouldShowSign(const std::string& id) const {
  if (loadFailed_) return false;
  if (!info_) return true;
  return !info_->signpostsShown.contains(id);
}

void OnboardingManager::markSignAsShown(const std::string& id) {
  logDebug("Marking sign " + id + " as shown.");
  if (!info_) return;
  info_->signpostsShown.insert(id);
  // The task is passed as a parameter because parameters live in the coroutine's frame, while
  // captures would die with the temporary lambda at the end of this statement.
  [](QCoro::Task<void> write) -> QCoro::Task<void> {
    try {
      co_await std::move(write);
    } catch (...) {
      // The in-memory set keeps the id, so the sign post stays retired on this device.
      TazelLogger::error<OnboardingManager>(
          "Error saving onboarding info",
          {.error = LogError::of(std::current_exception()), .stackTrace = StackTrace::current()});
    }
  }(save(*info_));
}

QCoro::Task<void> OnboardingManager::save(OnboardingInfo info) {
  consoleLine("Saving onboarding info");
  // Kept before the user is checked, so the set in memory is updated even when nothing can be
  // written.
  info_ = info;
  std::optional<std::string> uid = uid_ ? uid_() : std::nullopt;
  if (!uid || uid->empty()) {
    logWarning("No signed-in user: onboarding info not saved", std::nullopt, "save");
    co_return;
  }
  const std::shared_ptr<OnboardingDocuments> documents = documents_;
  co_await documents->setMerged(std::move(*uid), info.toJson());
}

void OnboardingManager::dispose() {
  info_.reset();
  loadFuture_.reset();
  loadFailed_ = false;
  // Dropping the only owner of the old token expires the weak pointers that running loads hold.
  generation_ = std::make_shared<int>(0);
}

}  // namespace meridale
