#pragma once

#include <memory>
#include <optional>
#include <string>

#include <core/location/timezone_model.h>
#include <core/model/account.h>
#include <core/model/entity.h>
#include <state/atom.h>
#include <state/computed.h>
#include <state/shared_list.h>

#include "services/device_timezone.h"

namespace meridale {

// The store's observable state: one atom per field and the derived values computed from them,
// named after the store ("_AppManager._uid", "_AppManager.entities"). The parts of the store
// write the atoms; the views read the derived values through AppManagerObject.
struct AppManagerState {
  AppManagerState();
  AppManagerState(const AppManagerState&) = delete;
  AppManagerState& operator=(const AppManagerState&) = delete;

  Atom<bool> initialized{"_AppManager._initialized", false};
  Atom<bool> recoverySignOutPending{"_AppManager._recoverySignOutPending", false};
  Atom<std::optional<Entity>> user{"_AppManager._user"};
  Atom<bool> useSystemTimezone{"_AppManager._useSystemTimezone", false};
  Atom<std::shared_ptr<const TimezoneModel>> autoDetectedTimezone{
      "_AppManager._autoDetectedTimezone"};
  Atom<std::optional<DeviceTimezoneFailure>> autoDetectedTimezoneFailure{
      "_AppManager._autoDetectedTimezoneFailure"};
  Atom<std::optional<Account>> account{"_AppManager.account"};
  Atom<bool> syncingUser{"_AppManager._syncingUser", true};
  Atom<bool> syncingAccount{"_AppManager._syncingAccount", true};
  Atom<bool> syncingEntities{"_AppManager._syncingEntities", true};
  Atom<std::optional<std::string>> minAppVersion{"_AppManager._minAppVersion"};
  Atom<std::optional<std::string>> latestAppVersion{"_AppManager._latestAppVersion"};
  Atom<std::optional<std::string>> uid{"_AppManager._uid"};
  Atom<bool> sessionRestorePending{"_AppManager._sessionRestorePending", false};
  Atom<bool> sessionRestoreFailed{"_AppManager._sessionRestoreFailed", false};
  // The shared entities as the query delivers them (no order); none before the first data.
  Atom<std::optional<SharedList<Entity>>> unsortedEntities{"_AppManager._unsortedEntities"};

  Computed<std::optional<Entity>> userView;
  Computed<bool> hasUser;
  Computed<bool> hasAccount;
  Computed<bool> notOnboarded;
  Computed<bool> onboarded;
  Computed<bool> syncing;
  Computed<bool> isAuthenticated;
  // The entities in the order of the account's entityIds, computed in one pass.
  Computed<SharedList<Entity>> entities;
};

}  // namespace meridale
