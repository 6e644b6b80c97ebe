#pragma once

#include <optional>

#include "tazel_effects/effect.h"
#include "tazel_effects/effect_query.h"

namespace meridale {

// The rules of an effect view, apart from painting: which effect it shows for the query above
// it, and how its start and end move when it is given a new end.
class EffectViewState {
 public:
  EffectViewState(Effect end, std::optional<Effect> start);

  // The query above changed (or the view moved under another one, or under none).
  void dependenciesChanged(const std::optional<EffectQuery>& query);

  // The view was rebuilt with a new end. Under a query the effect on screen becomes the new start,
  // so the next run carries on from where the view stands.
  void replaced(const Effect& newEnd, bool hasQueryAbove);

  // The effect to show, or none when start and end are of different kinds (child unchanged).
  std::optional<Effect> build(const std::optional<EffectQuery>& query,
                              TextDirection direction = TextDirection::ltr) const;

  const Effect& start() const { return start_; }
  const Effect& end() const { return end_; }
  double lastValue() const { return lastValue_; }
  bool hasExplicitStart() const { return explicitStart_; }

 private:
  Effect viewEnd_;  // the end of the current view, which the state may not have taken over
  Effect end_;
  Effect start_;
  bool explicitStart_;
  double lastValue_ = 0;
};

}  // namespace meridale
