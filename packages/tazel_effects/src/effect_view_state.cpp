/*
 * Blends a start and an end effect by the value of the query above; when the end is replaced under
 * a query, the start moves to the blend last reached, so the view goes on from there.
 */
#include "tazel_effects/effect_view_state.h"

#include <utility>

namespace meridale {

EffectViewState::EffectViewState(Effect end, std::optional<Effect> start)
    : viewEnd_(end), end_(end), start_(start ? *start : end), explicitStart_(start.has_value()) {}

void EffectViewState::dependenciesChanged(const std::optional<EffectQuery>& query) {
  lastValue_ = query ? query->value : 0;
}

void EffectViewState::replaced(const Effect& newEnd, bool hasQueryAbove) {
  const Effect oldEnd = std::exchange(viewEnd_, newEnd);
  if (oldEnd == newEnd) return;
  if (!oldEnd.sameKindAs(newEnd)) return;
  if (!start_.sameKindAs(end_)) return;
  // Done before end_ is overwritten, as the blend reached belongs to the old end: from 0 to 10 at
  // 0.4, the start becomes 4.
  if (hasQueryAbove) start_ = start_.lerp(end_, lastValue_);
  end_ = newEnd;
}

std::optional<Effect> EffectViewState::build(const std::optional<EffectQuery>& query,
                                             TextDirection direction) const {
  if (!start_.sameKindAs(end_)) return std::nullopt;
  const double value = query ? query->value : 0;
  const Effect first =
      !explicitStart_ && query && query->resetValues ? start_.idle(direction) : start_;
  return first.lerp(end_, value);
}

}  // namespace meridale
