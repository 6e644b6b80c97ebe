#pragma once

#include <QFuture>
#include <QPromise>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <tazel_logger/tazel_logger_mixin.h>

#include "onboarding_store/onboarding_documents.h"
#include "onboarding_store/onboarding_info.h"

namespace meridale {

// Remembers which tutorial sign posts the signed-in user has seen, across devices. Loads the
// user's document once, on first need; until disposed the in-memory set is the truth.
class OnboardingManager : public TazelLoggerMixin<OnboardingManager> {
 public:
  // The uid of the signed-in user at the time of asking, or none.
  using UidSource = std::function<std::optional<std::string>()>;
  // Completes once the auth session can speak for the user: a session restored at start-up is
  // back, or the restore found none. The cloud refuses a read made before.
  using SessionReady = std::function<QFuture<void>()>;

  OnboardingManager(std::shared_ptr<OnboardingDocuments> documents, UidSource uid,
                    SessionReady sessionReady = {});
  ~OnboardingManager();
  OnboardingManager(const OnboardingManager&) = delete;
  OnboardingManager& operator=(const OnboardingManager&) = delete;

  // The one load: the first read starts it, later reads share it. Completes also when the load
  // failed. Without a signed-in user nothing is read, and the next read tries again.
  QFuture<void> initialized();

  // False after a failed load; true while nothing is loaded; else whether `id` is still unseen.
  bool shouldShowSign(const std::string& id) const;
  // Adds `id` to the loaded set and saves it without waiting; nothing without loaded info.
  void markSignAsShown(const std::string& id);
  // Keeps `info` as the loaded info and merges it into the current user's document. Without a
  // signed-in user nothing is written.
  QCoro::Task<void> save(OnboardingInfo info);
  // Back to the empty state: no info, no load, no failure.
  void dispose();

  const std::optional<OnboardingInfo>& info() const { return info_; }
  bool loadFailed() const { return loadFailed_; }

 private:
  QCoro::Task<void> loadInfo(std::shared_ptr<QPromise<void>> promise);

  std::shared_ptr<OnboardingDocuments> documents_;
  UidSource uid_;
  SessionReady sessionReady_;
  std::optional<OnboardingInfo> info_;
  bool loadFailed_ = false;
  std::optional<QFuture<void>> loadFuture_;
  // Invalidates loads and saves started before a dispose.
  std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace meridale
