#pragma once

#include <QPointer>
#include <QWidget>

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

// A widget that publishes an EffectQuery to the widgets below it (a driver).
class EffectQueryProvider {
 public:
  virtual ~EffectQueryProvider();

  virtual EffectQuery effectQuery() = 0;
  virtual FrameScheduler& frameScheduler() = 0;

  void addListener(EffectQueryListener* listener);
  void removeListener(EffectQueryListener* listener);

  // The nearest provider above `widget` (not the widget itself), or none.
  static EffectQueryProvider* maybeOf(const QWidget* widget);

 protected:
  void notifyListeners();

 private:
  std::vector<EffectQueryListener*> listeners_;
};

// Keeps a widget subscribed to the nearest provider above it. resolve() looks again after the
// widget moved in the tree.
class EffectQuerySubscription final : public EffectQueryListener {
 public:
  EffectQuerySubscription(QWidget* owner, std::function<void()> onChanged);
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
  QWidget* owner_;
  std::function<void()> onChanged_;
  EffectQueryProvider* provider_ = nullptr;
};

}  // namespace meridale
