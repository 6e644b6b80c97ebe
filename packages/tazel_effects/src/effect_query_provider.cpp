/*
 * Connects views to the nearest provider above them and keeps the raw pointers between the two
 * valid. A subscription searches through parentItem() and registers with what it finds, and it
 * signs off when it changes provider or is destroyed; a dying provider tells its listeners. The
 * search isn't repeated by itself, so resolveAllBelow() has to run after the tree changes.
 */
#include "tazel_effects/effect_query_provider.h"

#include <algorithm>
#include <utility>

namespace meridale {

// The list is emptied before the calls, so a listener that removes itself in answer doesn't
// disturb the loop.
EffectQueryProvider::~EffectQueryProvider() {
  // Runs before the provider's item deletes its children, so none of them reaches back into it.
  for (auto* listener : std::exchange(listeners_, {})) listener->effectQueryProviderGone();
}

void EffectQueryProvider::addListener(EffectQueryListener* listener) {
  // Listed once at most, so a change reaches a listener once.
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
    listeners_.push_back(listener);
  }
}

void EffectQueryProvider::removeListener(EffectQueryListener* listener) {
  std::erase(listeners_, listener);
}

void EffectQueryProvider::notifyListeners() {
  // The loop runs on a copy because a reaction may add or remove listeners; one added meanwhile
  // waits for the next change.
  const auto listeners = listeners_;
  for (auto* listener : listeners) {
    // A listener may go away while an earlier one reacts.
    if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) {
      listener->effectQueryChanged();
    }
  }
}

EffectQueryProvider* EffectQueryProvider::maybeOf(const QQuickItem* item) {
  for (QQuickItem* i = item != nullptr ? item->parentItem() : nullptr; i != nullptr;
       i = i->parentItem()) {
    if (auto* provider = dynamic_cast<EffectQueryProvider*>(i)) return provider;
  }
  return nullptr;
}

void EffectQueryDependent::resolveAllBelow(QQuickItem* root) {
  if (root == nullptr) return;
  if (auto* dependent = dynamic_cast<EffectQueryDependent*>(root)) {
    dependent->resolveEffectQuery();
  }
  const auto children = root->childItems();
  for (QQuickItem* child : children) resolveAllBelow(child);
}

EffectQuerySubscription::EffectQuerySubscription(QQuickItem* owner, std::function<void()> onChanged)
    : owner_(owner), onChanged_(std::move(onChanged)) {}

EffectQuerySubscription::~EffectQuerySubscription() {
  if (provider_ != nullptr) provider_->removeListener(this);
}

// True when the provider differs from before, a change to or from none included.
bool EffectQuerySubscription::resolve() {
  EffectQueryProvider* found = EffectQueryProvider::maybeOf(owner_);
  if (found == provider_) return false;
  if (provider_ != nullptr) provider_->removeListener(this);
  provider_ = found;
  if (provider_ != nullptr) provider_->addListener(this);
  return true;
}

std::optional<EffectQuery> EffectQuerySubscription::query() const {
  if (provider_ == nullptr) return std::nullopt;
  return provider_->effectQuery();
}

FrameScheduler& EffectQuerySubscription::frameScheduler() const {
  return provider_ != nullptr ? provider_->frameScheduler() : FrameScheduler::shared();
}

void EffectQuerySubscription::effectQueryChanged() {
  if (onChanged_) onChanged_();
}

}  // namespace meridale
