/*
 * Shows onboarding signs one at a time, drawing them from a waiting queue and from a store that
 * holds signs until they are asked for by id. Queueing and storing both wait for the records to
 * load, then drop a sign the records no longer want shown. A stored sign reaches the screen by
 * being queued without delay, and the host's callbacks put it up and take it down. Moving on or
 * dismissing marks signs as shown, while discontinuing leaves the records untouched.
 */
#include "popovers/sign_post_state.h"

#include <QFutureWatcher>

#include <algorithm>

#include "onboarding_store/onboarding_manager.h"

namespace meridale {

// The threshold is warning, so the info lines below stay silent unless logging rules enable this
// category.
Q_LOGGING_CATEGORY(lcSignPosts, "meridale.signposts", QtWarningMsg)

OnboardingSignRecords::OnboardingSignRecords(std::shared_ptr<OnboardingManager> manager)
    : manager_(std::move(manager)) {}

QFuture<void> OnboardingSignRecords::initialized() {
  return manager_->initialized();
}

bool OnboardingSignRecords::shouldShowSign(const std::string& id) const {
  return manager_->shouldShowSign(id);
}

void OnboardingSignRecords::markSignAsShown(const std::string& id) {
  manager_->markSignAsShown(id);
}

SignPostOverlayState::SignPostOverlayState(RecordsSource records, Host host,
                                           FrameScheduler* scheduler, QObject* parent)
    : QObject(parent),
      recordsSource_(std::move(records)),
      host_(std::move(host)),
      scheduler_(scheduler) {}

FrameScheduler& SignPostOverlayState::scheduler() const {
  return scheduler_ ? *scheduler_ : FrameScheduler::shared();
}

// Creates the records on first use and keeps them. As long as the source yields null, each call
// asks it again; without a source the result is null.
SignPostRecords* SignPostOverlayState::records() {
  if (!records_ && recordsSource_) records_ = recordsSource_();
  return records_.get();
}

// Runs the callback before returning when there are no records or they are loaded already, and
// otherwise from the watcher's signal, so callers must cope with both orders.
void SignPostOverlayState::whenLoaded(std::function<void()> then) {
  SignPostRecords* source = records();
  if (source == nullptr) {
    then();
    return;
  }
  QFuture<void> loaded = source->initialized();
  if (loaded.isFinished()) {
    then();
    return;
  }
  // The watcher is a child of this object, which is also the connection's context, so destroying
  // the state drops the pending callback. Connecting before setFuture keeps the finish from being
  // missed.
  auto* watcher = new QFutureWatcher<void>(this);
  connect(watcher, &QFutureWatcher<void>::finished, this, [watcher, then = std::move(then)] {
    watcher->deleteLater();
    then();
  });
  watcher->setFuture(loaded);
}

void SignPostOverlayState::queueSign(SignRef sign, Duration delay, bool insertImmediately) {
  if (!sign) return;
  qCInfo(lcSignPosts).noquote() << "Queueing sign " + sign->id + ".";
  whenLoaded([this, sign, delay, insertImmediately] {
    SignPostRecords* source = records();
    if (source == nullptr || !source->shouldShowSign(sign->id.toStdString())) {
      qCInfo(lcSignPosts).noquote()
          << "Sign " + sign->id + " has already been shown before. Skipping.";
      return;
    }
    // Queueing an id again replaces the older entry and moves it to the back: a, b, then a again
    // leaves b, a.
    std::erase_if(queue_, [&](const SignRef& queued) { return queued->id == sign->id; });
    queue_.push_back(sign);
    qCInfo(lcSignPosts).noquote() << "Sign " + sign->id + " queued.";
    QPointer<SignPostOverlayState> self(this);
    // The delay starts only after the next frame. Both callbacks may outlive this object, hence
    // the guarded pointer checked in each.
    scheduler().addPostFrameCallback([self, sign, delay, insertImmediately] {
      if (!self) return;
      self->scheduler().callAfter(delay, [self, sign, insertImmediately] {
        // Whether a sign is showing is decided when the delay ends, not when it began. If one is,
        // the new sign simply stays queued until nextSign reaches it.
        if (!self || !insertImmediately || self->current_) return;
        if (self->host_.mounted && !self->host_.mounted()) return;
        qCInfo(lcSignPosts).noquote() << "Sign " + sign->id + " is being shown immediately.";
        self->nextSign();
      });
    });
  });
}

void SignPostOverlayState::storeSign(SignRef sign) {
  if (!sign) return;
  whenLoaded([this, sign] {
    SignPostRecords* source = records();
    if (source == nullptr || !source->shouldShowSign(sign->id.toStdString())) {
      qCInfo(lcSignPosts).noquote()
          << "Sign " + sign->id + " has already been shown before. Skipping.";
      return;
    }
    std::erase_if(store_, [&](const SignRef& stored) { return stored->id == sign->id; });
    store_.push_back(sign);
    qCInfo(lcSignPosts).noquote() << "Sign " + sign->id + " stored.";
    // Completes a showSign that found nothing after a deferred load. The id is cleared first, so
    // the request is honoured once.
    if (!awaitedSign_.isEmpty() && awaitedSign_ == sign->id) {
      awaitedSign_.clear();
      showSign(sign->id);
    }
  });
}

void SignPostOverlayState::showSign(const QString& id) {
  // Asked for while the records load, the sign is looked up once they are in; stored only
  // after that, it shows when it is stored.
  // True while whenLoaded runs the lookup at once, the records being in already.
  const auto atOnce = std::make_shared<bool>(true);
  whenLoaded([this, id, atOnce] {
    if (current_ && current_->id == id) return;
    auto found = std::find_if(store_.begin(), store_.end(),
                              [&](const SignRef& stored) { return stored->id == id; });
    if (found == store_.end()) {
      // Only a lookup that had to wait for the records is remembered, and only the latest such id;
      // a miss with loaded records is dropped.
      if (!*atOnce) awaitedSign_ = id;
      qCInfo(lcSignPosts).noquote() << "Sign " + id + " not found in store. Skipping.";
      return;
    }
    qCInfo(lcSignPosts).noquote() << "Sign " + id + " found in store. Showing.";
    queueSign(*found, Duration(0), true);
  });
  *atOnce = false;
}

void SignPostOverlayState::nextSign() {
  // Marks the current sign as shown and removes it before the next goes up; with no current sign
  // this does nothing.
  dismissSign(current_);
  if (!queue_.empty()) {
    SignRef next = queue_.front();
    queue_.erase(queue_.begin());
    setCurrent(next);
    insertSign(next);
  } else {
    setCurrent(nullptr);
  }
}

// Leaves current_ alone; callers replace or clear it afterwards.
void SignPostOverlayState::dismissSign(const SignRef& sign) {
  if (!sign) return;
  if (SignPostRecords* source = records()) source->markSignAsShown(sign->id.toStdString());
  if (host_.remove) host_.remove(sign);
}

void SignPostOverlayState::discontinueCurrentSign() {
  if (current_) {
    qCInfo(lcSignPosts).noquote()
        << "Sign " + current_->id + " got discontinued before being shown. Not marking as shown.";
    if (host_.remove) host_.remove(current_);
  }
  if (!queue_.empty()) {
    SignRef next = queue_.front();
    queue_.erase(queue_.begin());
    setCurrent(next);
    insertSign(next);
  } else {
    setCurrent(nullptr);
  }
}

void SignPostOverlayState::dismissQueue() {
  dismissSign(current_);
  setCurrent(nullptr);
  // Waiting signs are marked as shown although they never appeared. Stored signs are left as they
  // are.
  std::vector<SignRef> queued;
  queued.swap(queue_);
  if (SignPostRecords* source = records()) {
    for (const SignRef& sign : queued) source->markSignAsShown(sign->id.toStdString());
  }
}

void SignPostOverlayState::insertSign(const SignRef& sign) {
  // An absent mounted callback counts as mounted. When the host is not mounted the sign is still
  // current, just not inserted.
  if (host_.mounted && !host_.mounted()) return;
  if (host_.insert) host_.insert(sign);
}

void SignPostOverlayState::setCurrent(SignRef sign) {
  if (current_ == sign) return;
  current_ = std::move(sign);
  emit currentSignChanged();
}

}  // namespace meridale
