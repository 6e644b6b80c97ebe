/*
 * Converts the set of shown sign posts from and to its JSON form.
 */
#include "onboarding_store/onboarding_info.h"

namespace meridale {

OnboardingInfo OnboardingInfo::fromJson(const Json& json) {
  const JsonReader reader(json, "OnboardingInfo");
  return OnboardingInfo(reader.stringSet("signpostsShown"));
}

Json OnboardingInfo::toJson() const {
  // Starting from an array makes an empty set write [] and not null.
  Json list = Json::array();
  for (const auto& id : signpostsShown) list.push_back(id);
  Json json = Json::object();
  json["signpostsShown"] = std::move(list);
  return json;
}

}  // namespace meridale
