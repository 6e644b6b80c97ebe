#pragma once

#include <string>
#include <tuple>

#include <records/json.h>
#include <records/ordered_set.h>
#include <records/value.h>

namespace meridale {

// The tutorial sign posts a user has already been shown, in the order they were shown.
class OnboardingInfo : public ValueEquality<OnboardingInfo> {
 public:
  OnboardingInfo() = default;
  explicit OnboardingInfo(OrderedSet<std::string> signpostsShown)
      : signpostsShown(std::move(signpostsShown)) {}

  // Strict reader under the class name "OnboardingInfo": a missing or null "signpostsShown" is
  // empty, duplicates collapse, anything but a list of texts fails.
  static OnboardingInfo fromJson(const Json& json);
  // {"signpostsShown": [...]} in insertion order.
  Json toJson() const;

  auto props() const { return std::tie(signpostsShown); }

  OrderedSet<std::string> signpostsShown;
};

}  // namespace meridale
