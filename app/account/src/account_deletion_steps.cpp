/*
 * Connects AccountDeletion to the real clients and settles a deletion left over from before.
 * accountDeletionStepsOver() wraps the clients in callbacks, with the pending uid kept in the
 * general box. finishBegunDeletion() reads that uid, makes sure the same user is signed in and
 * then resumes the deletion over those callbacks. What it could not finish is thrown as
 * AccountDeletionUnfinished with a text for the user.
 */
#include "account/account_deletion_steps.h"

#include <QCoroTimer>

#include <memory>
#include <stdexcept>
#include <utility>

#include <account/account_data_eraser.h>
#include <box_store/box.h>
#include <firebase/firebase_auth.h>
#include <l10n/locale_controller.h>
#include <l10n/locale_lookup.h>
#include <tazel_logger/tazel_logger.h>

namespace meridale {

AccountDeletion::Steps accountDeletionStepsOver(AccountDeletionClients given) {
  // The callbacks outlive this function, so they share ownership of one set of clients. Each asks
  // for its client when it is called, not now, and so copes with one that has gone away or been
  // replaced.
  auto clients = std::make_shared<const AccountDeletionClients>(std::move(given));
  AccountDeletion::Steps steps;
  steps.uid = [clients]() -> std::optional<std::string> {
    FirebaseAuth* auth = clients->auth();
    if (!auth || !auth->currentUser()) return std::nullopt;
    return auth->currentUser()->uid;
  };
  steps.signInIsFresh = [clients]() -> QCoro::Task<bool> {
    FirebaseAuth* auth = clients->auth();
    // Without a client, freshness cannot be confirmed, so the answer is no.
    if (!auth) co_return false;
    // A token issued now carries the service's own time beside the sign-in's.
    auto reading = auth->getIdToken(/*forceRefresh=*/true);
    const std::string token = co_await std::move(reading);
    co_return signInIsFresh(token);
  };
  steps.pendingUid = [clients]() -> std::optional<std::string> {
    Box* general = clients->general();
    if (!general) return std::nullopt;
    return general->getString(kPendingAccountDeletionKey);
  };
  steps.markPending = [clients](std::string uid) {
    if (Box* general = clients->general()) general->put(kPendingAccountDeletionKey, uid);
  };
  steps.clearPending = [clients] {
    if (Box* general = clients->general()) general->remove(kPendingAccountDeletionKey);
  };
  steps.signOut = clients->signOut;
  steps.eraseData = [clients](std::string uid) -> QCoro::Task<void> {
    FirebaseFirestore* firestore = clients->firestore();
    if (!firestore) throw std::runtime_error("No cloud client to erase with.");
    // A local of this coroutine, so the eraser lives in its frame until the awaited erase has
    // ended.
    AccountDataEraser eraser(*firestore, clients->storage());
    auto erasing = eraser.erase(std::move(uid));
    co_await std::move(erasing);
  };
  steps.releasePushTokens = clients->releasePushTokens;
  steps.deleteUser = [clients]() -> QCoro::Task<void> {
    FirebaseAuth* auth = clients->auth();
    if (!auth) throw std::runtime_error("No authentication client.");
    auto deleting = auth->deleteUser();
    co_await std::move(deleting);
  };
  steps.signOutLocally = clients->signOutLocally;
  steps.logAccountDeleted = clients->logAccountDeleted;
  steps.wait = [](std::chrono::milliseconds delay) -> QCoro::Task<void> {
    co_await QCoro::sleepFor(delay);
  };
  return steps;
}

BegunDeletionTexts BegunDeletionTexts::inLanguageOf(const Box* settings) {
  const AppLocalizations texts =
      lookupAppLocalizationsFor(LocaleController::persistedLocale(settings));
  return {.unfinished = texts.authDeleteAccountUnfinished().toStdString(),
          .signInAgain = texts.authDeleteAccountSignInAgain().toStdString()};
}

// Returns false when nothing is pending or the pending user is not signed in, and true once the
// deletion is complete; a deletion that stays open throws. The record is left alone in the false
// cases, so a later call can take it up again.
QCoro::Task<bool> finishBegunDeletion(AccountDeletionClients clients, bool justTried,
                                      std::function<BegunDeletionTexts()> texts) {
  Box* general = clients.general();
  const std::optional<std::string> pending =
      general ? general->getString(kPendingAccountDeletionKey) : std::nullopt;
  if (!pending) co_return false;
  FirebaseAuth* auth = clients.auth();
  if (!auth) co_return false;
  if (!auth->currentUser()) {
    auto restoring = auth->restoreSession();
    co_await std::move(restoring);
    // The program may have ended meanwhile.
    auth = clients.auth();
    if (!auth) co_return false;
  }
  const auto& user = auth->currentUser();
  // Only the recorded user may be deleted: another account signed in on this device must not be
  // touched.
  if (!user || user->uid != *pending) {
    TazelLogger::warning("A begun account deletion waits for its user to be signed in.");
    co_return false;
  }
  // An attempt made just before is not repeated; the user is only told that it is unfinished.
  if (justTried) throw AccountDeletionUnfinished(texts().unfinished);
  // The clients are moved away here and must not be used below. The uid in pending is a copy, so
  // it survives the clearing of the record.
  AccountDeletion deletion(accountDeletionStepsOver(std::move(clients)));
  auto resuming = deletion.resume(*pending);
  const AccountDeletion::Outcome outcome = co_await std::move(resuming);
  if (outcome == AccountDeletion::Outcome::deleted) co_return true;
  const BegunDeletionTexts told = texts();
  throw AccountDeletionUnfinished(
      outcome == AccountDeletion::Outcome::needsSignIn ? told.signInAgain : told.unfinished);
}

}  // namespace meridale
