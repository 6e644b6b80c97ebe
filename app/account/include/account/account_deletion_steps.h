#pragma once

#include <functional>
#include <string>

#include <QCoroTask>

#include <account/account_deletion.h>

namespace meridale {

class Box;
class FirebaseAuth;
class FirebaseFirestore;
class FirebaseStorage;

// The program's clients as an account deletion uses them. Each is read when its step runs: the
// program may have ended meanwhile, and then gives null (or a step that does nothing).
struct AccountDeletionClients {
  std::function<FirebaseAuth*()> auth;
  std::function<FirebaseFirestore*()> firestore;
  std::function<FirebaseStorage*()> storage;
  // The box "general", which keeps a begun deletion across restarts.
  std::function<Box*()> general;
  std::function<QCoro::Task<SignOut::Outcome>(SignOut::Request)> signOut;
  std::function<QCoro::Task<void>(std::string uid)> releasePushTokens;
  std::function<QCoro::Task<void>()> signOutLocally;
  std::function<void()> logAccountDeleted;
};

// The steps of AccountDeletion over those clients: the uid and a fresh-sign-in check through
// the authentication, the begun deletion in the box "general", the cloud data erased through the
// document database and the storage, waits on the Qt clock.
AccountDeletion::Steps accountDeletionStepsOver(AccountDeletionClients clients);

// What a start tells the user when it cannot finish a begun deletion.
struct BegunDeletionTexts {
  std::string unfinished;
  // The service wants a new sign-in, which a start cannot ask for.
  std::string signInAgain;

  // In the language chosen in the box "settings" (none, or no choice: the system's).
  static BegunDeletionTexts inLanguageOf(const Box* settings);
};

// At start-up, before the store starts: finishes the deletion an earlier run began, for the
// user signed in now (the session may still be on its way from the keyring). True when it is
// done: nothing of that user may stay on the device. False when none was begun, when it was
// begun for a user not signed in (logged; it waits for them), or when the clients are gone.
// Throws AccountDeletionUnfinished with the text to show when it cannot be finished now; right
// after a run that could not finish it (`justTried`) it throws without trying again.
QCoro::Task<bool> finishBegunDeletion(AccountDeletionClients clients, bool justTried,
                                      std::function<BegunDeletionTexts()> texts);

}  // namespace meridale
