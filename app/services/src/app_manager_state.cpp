/*
 * Defines the values that are derived from the stored ones: the user as shown, the presence and
 * onboarding flags, and the ordered entity list. The lambdas read their inputs through value(),
 * and some build on other derived values, as onboarded does on hasUser and hasAccount. They
 * capture this, so the state object must stay at the same address while they are in use.
 */
#include "services/app_manager_state.h"

#include <string_view>
#include <unordered_map>
#include <vector>

namespace meridale {

namespace {

// The account decides both order and membership. With ids c, a, x and entities a, b, c the result
// is c, a: x has no entity and b is not listed. If several entities share an id, emplace keeps the
// first. While either input is absent the list is empty.
SharedList<Entity> orderedEntities(const std::optional<SharedList<Entity>>& unsorted,
                                   const std::optional<Account>& account) {
  if (!unsorted || !account) return {};
  std::unordered_map<std::string_view, const Entity*> firstById;
  firstById.reserve(unsorted->size());
  for (const auto& entity : *unsorted) firstById.emplace(entity.id(), &entity);
  std::vector<Entity> out;
  out.reserve(account->entityIds().size());
  for (const auto& id : account->entityIds()) {
    if (auto found = firstById.find(id); found != firstById.end()) out.push_back(*found->second);
  }
  return SharedList<Entity>(std::move(out));
}

}  // namespace

AppManagerState::AppManagerState()
    : userView("_AppManager.user",
               [this]() -> std::optional<Entity> {
                 auto stored = user.value();
                 if (!stored) return std::nullopt;
                 return effectiveUserForDeviceTimezone(*stored, useSystemTimezone.value(),
                                                       autoDetectedTimezone.value());
               }),
      hasUser("_AppManager.hasUser", [this] { return user.value().has_value(); }),
      hasAccount("_AppManager.hasAccount", [this] { return account.value().has_value(); }),
      notOnboarded("_AppManager.notOnboarded",
                   [this] {
                     // Before initialization both notOnboarded and onboarded are false, so one is
                     // not simply the opposite of the other.
                     if (!initialized.value()) return false;
                     return !hasUser.value() || !hasAccount.value();
                   }),
      onboarded("_AppManager.onboarded",
                [this] { return initialized.value() && hasUser.value() && hasAccount.value(); }),
      syncing("_AppManager.syncing",
              [this] {
                return syncingUser.value() || syncingAccount.value() || syncingEntities.value();
              }),
      isAuthenticated("_AppManager.isAuthenticated", [this] { return uid.value().has_value(); }),
      entities("_AppManager.entities",
               [this] { return orderedEntities(unsortedEntities.value(), account.value()); }) {}

}  // namespace meridale
