// The sign-out's steps over this program's services and clients; the sequence and its order
// live in SignOut (app/shell), the account deletion's in app/account.
#include <firebase/firebase_auth.h>
#include <l10n/locale_controller.h>
#include <notifications/notifications_service.h>
#include <reminders/reminders_service.h>
#include <services/app_manager.h>
#include <services/detached_task.h>
#include <services_system/events_recorder.h>
#include <services_system/home_widget_service.h>
#include <services_system/stat_service.h>
#include <shell/router.h>
#include <state/action.h>
#include <tazel_storage/tazel_storage.h>
#include <window/app_window.h>

#include <box_store/box_store.h>

#include "app_shell.h"
#include "main/program.h"
#include "platform_clients.h"

namespace meridale {

// The settings page, the onboarding and the account deletion come in here with their own request
// and get the outcome back; signOut() in program.cpp passes an empty request and drops it.
QCoro::Task<SignOut::Outcome> Program::signOutFromView(SignOut::Request request) {
  const SignOut::Outcome outcome = co_await signOut_.signOut(std::move(request));
  co_return outcome;
}

// Each entry looks through the QPointer when it is called, not now. A deletion that is still
// running when the program goes gets null clients, or Outcome::failed from its sign-out, instead
// of a dangling `this`.
AccountDeletionClients Program::deletionClients() {
  QPointer<Program> self(this);
  return {.auth = [self] { return self ? self->clients_->auth.get() : nullptr; },
          .firestore = [self] { return self ? self->clients_->firestore.get() : nullptr; },
          .storage = [self] { return self ? self->clients_->storage.get() : nullptr; },
          .general = [self]() -> Box* { return self && self->boxes_ ? &self->general() : nullptr; },
          .signOut = [self](SignOut::Request request) -> QCoro::Task<SignOut::Outcome> {
            if (!self) co_return SignOut::Outcome::failed;
            auto running = self->signOutFromView(std::move(request));
            co_return co_await std::move(running);
          },
          .releasePushTokens = [self](std::string uid) -> QCoro::Task<void> {
            if (self) co_await self->resetNotifications(std::move(uid));
          },
          .signOutLocally = [self]() -> QCoro::Task<void> {
            if (self) co_await self->cloudSignOut();
          },
          .logAccountDeleted =
              [] {
                detachTask(std::weak_ptr<int>(), "account_deleted",
                           StatService::logAccountDeleted());
              }};
}

QCoro::Task<void> Program::stopStore() {
  if (auto store = currentStore()) {
    // The scope closes with this block, so it is not held across the suspension in dispose()
    // below.
    ActionScope scope;
    store->state().syncingUser.set(false);
    store->state().syncingAccount.set(false);
    store->state().syncingEntities.set(false);
  }
  // The local shared pointer keeps the store alive until dispose() has finished, even if the
  // registry lets go of it meanwhile.
  if (auto store = currentStore()) co_await store->dispose();
}

// Returns the uid it makes the program forget, so it has to be read before it is cleared. The
// store's uid wins and the auth user's is the fallback: with "a1" in the store the result is "a1",
// and a second call can only find one through the auth client.
std::optional<std::string> Program::forgetUid() {
  std::optional<std::string> uid;
  if (auto store = currentStore()) {
    uid = store->uid();
    store->state().uid.set(std::nullopt);
  }
  FirebaseAuth* auth = clients_->auth.get();
  if (!uid && auth && auth->currentUser()) uid = auth->currentUser()->uid;
  if (TazelStorage::isInitialized()) TazelStorage::instance().remove("last_uid");
  return uid;
}

// Looks in the same order as forgetUid() but changes nothing. A store without a uid does not end
// the search; the auth user is still asked.
std::optional<std::string> Program::currentUid() const {
  if (auto store = currentStore()) {
    if (auto uid = store->uid()) return uid;
  }
  FirebaseAuth* auth = clients_->auth.get();
  if (auth && auth->currentUser()) return auth->currentUser()->uid;
  return std::nullopt;
}

// False means that no service is registered, so nothing was reset. A failure inside reset() is not
// turned into false: it leaves as an exception.
QCoro::Task<bool> Program::resetNotifications(std::optional<std::string> uid) {
  auto service = registry_.find<NotificationsService>();
  if (!service) co_return false;
  co_await service->reset(uid);
  co_return true;
}

QCoro::Task<bool> Program::clearReminders() {
  auto service = registry_.find<RemindersService>();
  if (!service) co_return false;
  co_await service->clearAll();
  co_return true;
}

QCoro::Task<void> Program::cloudSignOut() {
  if (FirebaseAuth* auth = clients_->auth.get()) co_await auth->signOut();
}

bool Program::cloudUserSignedIn() const {
  return clients_->auth && clients_->auth->currentUser().has_value();
}

QCoro::Task<void> Program::restoreRegularWindowMode() {
  if (clients_->appWindow) clients_->appWindow->restoreRegularWindowMode();
  co_return;
}

void Program::clearStorage() {
  TazelStorage::instance().clear();
}

// Null until the box store is open, so callers check it. general() has no such check and needs the
// store opened first.
Box* Program::settings() {
  return boxes_ ? boxes_->box("settings") : nullptr;
}

QCoro::Task<void> Program::resetLocale() {
  if (localeController_) localeController_->resetToSystem();
  co_return;
}

QCoro::Task<void> Program::clearHomeWidgets() {
  auto store = currentStore();
  // The task gets a bare pointer, null when no store is registered; the local `store` keeps the
  // object alive while it is awaited.
  co_await HomeWidgetService::updateHomeWidget("signOut", true, store.get());
}

QCoro::Task<void> Program::resetRegistry() {
  // The views' object lets go of the store before the registry ends it, so no view reads a store
  // that is being disposed.
  releaseStoreObject();
  co_await registry_.reset();
}

QCoro::Task<void> Program::resetUsageEvents() {
  EventsRecorder::reset();
  co_await StatService::logSignedOut();
}

// Runs the start-up again in the same process. Only an unfinished account deletion is handled
// here; other exceptions go on to the caller.
QCoro::Task<void> Program::reinitialize() {
  std::optional<std::string> unfinishedDeletion;
  try {
    co_await startup_.initApp(true);
  } catch (const AccountDeletionUnfinished& unfinished) {
    // Copied out as a string, since the exception ends with this handler.
    unfinishedDeletion = unfinished.what();
  }
  if (unfinishedDeletion) {
    // The user's data is erased but the account is not: nothing starts for them.
    AppShell::instance()->setFailed(QString::fromStdString(*unfinishedDeletion));
    co_return;
  }
  // Without a router the first start is not done yet, and startApp() calls followShellState()
  // itself.
  if (router_) followShellState();
}

void Program::goToWelcome() {
  if (router_) router_->go("/welcome");
}

}  // namespace meridale
