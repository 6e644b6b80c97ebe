#pragma once

#include <QPointer>

#include <memory>

#include "services/auth_session.h"
#include "services/cloud_documents.h"

namespace meridale {

class FirebaseAuth;
class FirebaseFirestore;

// The store's cloud seam over our document database client. Its writes show in listeners at once,
// marked pending until the server has them; reads take the source asked for.
class FirestoreCloudDocuments final : public cloud::CloudDocuments {
 public:
  explicit FirestoreCloudDocuments(FirebaseFirestore* firestore);

  cloud::CloudWritePtr set(const std::string& collection, const std::string& id, Json data,
                           bool merge) override;
  cloud::CloudWritePtr update(const std::string& collection, const std::string& id,
                              std::vector<cloud::FieldUpdate> fields) override;
  cloud::CloudWritePtr remove(const std::string& collection, const std::string& id) override;
  QCoro::Task<cloud::DocumentSnapshot> get(std::string collection, std::string id,
                                           cloud::ReadSource source) override;
  cloud::CloudSubscription listenDocument(const std::string& collection, const std::string& id,
                                          DocumentListener onData, ErrorListener onError) override;
  cloud::CloudSubscription listenQuery(const cloud::CloudQuery& query, QueryListener onData,
                                       ErrorListener onError) override;

 private:
  QPointer<FirebaseFirestore> firestore_;
};

// The store's session seam over our authentication client.
class FirebaseAuthSession final : public AuthSession {
 public:
  explicit FirebaseAuthSession(FirebaseAuth* auth);
  std::optional<SessionUser> currentUser() const override;
  cloud::CloudSubscription authStateChanges(StateListener listener) override;
  QCoro::Task<std::optional<SessionUser>> signInAnonymously() override;

 private:
  QPointer<FirebaseAuth> auth_;
};

}  // namespace meridale
