#pragma once

#include <QPointer>
#include <QQuickItem>

#include <functional>
#include <optional>
#include <vector>

#include "frames/frame_scheduler.h"
#include "tazel_effects/effect_query.h"

namespace meridale {

class EffectQueryListener {
 public:
  virtual void effectQueryChanged() = 0;
  virtual void effectQueryProviderGone() = 0;

 protected:
  ~EffectQueryListener() = default;
};

// An item that publishes an EffectQuery to the items below it (a driver).
class EffectQueryProvider {
 public:
  virtual ~EffectQueryProvider();

  virtual EffectQuery effectQuery() = 0;
  virtual FrameScheduler& frameScheduler() = 0;

  void addListener(EffectQueryListener* listener);
  void removeListener(EffectQueryListener* listener);

  // The nearest provider above `item` (not the item itself), or none.
  static EffectQueryProvider* maybeOf(const QQuickItem* item);

 protected:
  void notifyListeners();

 private:
  std::vector<EffectQueryListener*> listeners_;
};

// An item that follows the nearest provider above it.
class EffectQueryDependent {
 public:
  // Looks again for the nearest provider above.
  virtual void resolveEffectQuery() = 0;

  // After `root` moved in the tree: every dependent at or below it looks again, since moving an
  // item tells only that item.
  static void resolveAllBelow(QQuickItem* root);

 protected:
  ~EffectQueryDependent() = default;
};

// Keeps an item subscribed to the nearest provider above it. resolve() looks again after the
// item moved in the tree.
class EffectQuerySubscription final : public EffectQueryListener {
 public:
  EffectQuerySubscription(QQuickItem* owner, std::function<void()> onChanged);
  ~EffectQuerySubscription();

  EffectQuerySubscription(const EffectQuerySubscription&) = delete;
  EffectQuerySubscription& operator=(const EffectQuerySubscription&) = delete;

  // Returns whether the provider changed.
  bool resolve();
  EffectQueryProvider* provider() const { return provider_; }
  std::optional<EffectQuery> query() const;
  FrameScheduler& frameScheduler() const;

  void effectQueryChanged() override;
  void effectQueryProviderGone() override { provider_ = nullptr; }

 private:
  QQuickItem* owner_;
  std::function<void()> onChanged_;
  EffectQueryProvider* provider_ = nullptr;
};

}  // namespace meridale
