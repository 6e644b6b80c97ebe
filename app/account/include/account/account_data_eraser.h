#pragma once

#include <QCoroTask>

#include <string>

namespace meridale {

class FirebaseFirestore;
class FirebaseStorage;

// Erases what the cloud holds of one user, as that user: the stored pictures under
// "profilePictures/<uid>/", the reminders, the entities the user owns (and the own entity), the
// user's place in entities others share with them (only the uid is taken out: other users' data
// stays), then the onboarding and account documents. Pictures go first, so a storage failure
// stops it before any document is touched. Every write waits for the server. Throws on the
// first failure; what was erased until then stays erased, and erasing again finishes the rest.
class AccountDataEraser {
 public:
  AccountDataEraser(FirebaseFirestore& firestore, FirebaseStorage* storage)
      : firestore_(firestore), storage_(storage) {}

  QCoro::Task<void> erase(std::string uid);

 private:
  QCoro::Task<void> erasePictures(std::string uid);
  QCoro::Task<void> eraseDocuments(std::string uid);

  FirebaseFirestore& firestore_;
  FirebaseStorage* storage_;
};

}  // namespace meridale
