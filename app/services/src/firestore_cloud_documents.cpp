/*
 * Carries document writes, reads, listeners and sign-in state between the app's own cloud types
 * and the Firebase client. A write converts its arguments, starts the client's operation and
 * returns a CloudWrite at once; the settle coroutine later marks that same object as succeeded or
 * failed. Reads and listeners convert the other way, so callers receive seam snapshots and not the
 * client's. When the client is gone, the document methods throw, while the session methods answer
 * as if nobody were signed in.
 */
#include "services/firestore_cloud_documents.h"

#include <firebase/firebase_auth.h>
#include <firestore/firebase_firestore.h>
#include <firestore/firestore_exception.h>

#include <stdexcept>

namespace meridale {

namespace {

// Joins the parts unescaped, so "notes" and "42" give "notes/42". A slash inside the id would add
// a path level.
std::string pathOf(const std::string& collection, const std::string& id) {
  return collection + "/" + id;
}

// Turns a destroyed client into an exception instead of a null dereference. The write and listen
// methods throw it straight to their caller, not through a CloudWrite or an ErrorListener.
FirebaseFirestore& require(const QPointer<FirebaseFirestore>& firestore) {
  if (!firestore) throw std::logic_error("The document database client is gone.");
  return *firestore;
}

// Settles the seam's write when the client's write has been acknowledged or refused. A write
// the client dropped unanswered ("cancelled") is no refusal.
QCoro::Task<void> settle(QCoro::Task<void> write, cloud::CloudWritePtr result) {
  try {
    co_await std::move(write);
    result->succeed();
  } catch (const FirestoreException& e) {
    if (e.code() == "cancelled") {
      // The distinct type lets trackServerWrite tell a dropped write from a refused one. It
      // carries the message on, but not the client's code.
      result->fail(std::make_exception_ptr(cloud::WriteCancelled(e.what())));
    } else {
      result->fail(std::current_exception());
    }
  } catch (...) {
    // The task is not awaited by the methods that start it, so an exception left inside it would
    // go unseen and the result would stay unsettled.
    result->fail(std::current_exception());
  }
}

cloud::DocumentSnapshot toSeam(const DocumentSnapshot& snapshot) {
  cloud::DocumentSnapshot out;
  out.id = snapshot.id;
  // For a missing document, data keeps its default, which is how a reader can tell absence from a
  // document that exists.
  if (snapshot.exists) out.data = snapshot.data;
  out.hasPendingWrites = snapshot.metadata.hasPendingWrites;
  return out;
}

::meridale::FieldUpdate toClient(const cloud::FieldUpdate& field) {
  using Kind = cloud::FieldUpdate::Kind;
  FieldValue value;
  switch (field.kind) {
    case Kind::set:
      value = FieldValue::of(field.value);
      break;
    case Kind::arrayUnion:
      // Union and removal are applied to the stored array, not to a copy read earlier: adding [2,
      // 3] to [1, 2] gives [1, 2, 3], and changes other clients made to the array survive.
      value = FieldValue::arrayUnion(field.value);
      break;
    case Kind::arrayRemove:
      value = FieldValue::arrayRemove(field.value);
      break;
    case Kind::remove:
      // Deletes the field itself, which differs from storing null in it; field.value is ignored
      // here.
      value = FieldValue::deleteField();
      break;
  }
  return ::meridale::FieldUpdate{FieldPath::of(field.path), std::move(value)};
}

Source toClient(cloud::ReadSource source) {
  switch (source) {
    case cloud::ReadSource::server:
      return Source::server;
    case cloud::ReadSource::cache:
      return Source::cache;
    case cloud::ReadSource::defaultSource:
      break;
  }
  // Reached for defaultSource and for a value outside the enum, so an unknown source reads like
  // the default one.
  return Source::defaultSource;
}

// The unsubscribe callbacks capture this shared pointer, so copies of a callback refer to one
// registration, which lives as long as a callback does.
std::shared_ptr<ListenerRegistration> keep(ListenerRegistration registration) {
  return std::make_shared<ListenerRegistration>(std::move(registration));
}

}  // namespace

FirestoreCloudDocuments::FirestoreCloudDocuments(FirebaseFirestore* firestore)
    : firestore_(firestore) {}

// With merge, fields absent from data stay as stored; without it, data replaces the whole
// document.
cloud::CloudWritePtr FirestoreCloudDocuments::set(const std::string& collection,
                                                  const std::string& id, Json data, bool merge) {
  auto result = std::make_shared<cloud::CloudWrite>();
  auto write =
      require(firestore_).doc(pathOf(collection, id)).set(std::move(data), SetOptions{merge});
  // The returned task is dropped on purpose of returning early: a QCoro coroutine starts at once
  // and keeps its own copies of the write and the result, so it can finish after this method has
  // returned.
  settle(std::move(write), result);
  return result;
}

// Unlike set, Firestore refuses an update to a document that does not exist, and that refusal
// arrives as a failed CloudWrite.
cloud::CloudWritePtr FirestoreCloudDocuments::update(const std::string& collection,
                                                     const std::string& id,
                                                     std::vector<cloud::FieldUpdate> fields) {
  auto result = std::make_shared<cloud::CloudWrite>();
  std::vector<::meridale::FieldUpdate> updates;
  updates.reserve(fields.size());
  for (const auto& field : fields) updates.push_back(toClient(field));
  auto write = require(firestore_).doc(pathOf(collection, id)).update(std::move(updates));
  settle(std::move(write), result);
  return result;
}

// Firestore accepts the removal of a missing document, so removing the same id twice succeeds both
// times.
cloud::CloudWritePtr FirestoreCloudDocuments::remove(const std::string& collection,
                                                     const std::string& id) {
  auto result = std::make_shared<cloud::CloudWrite>();
  auto write = require(firestore_).doc(pathOf(collection, id)).remove();
  settle(std::move(write), result);
  return result;
}

// The strings are taken by value because the coroutine may outlive the caller's arguments. An
// error, including a missing client, surfaces when the task is awaited.
QCoro::Task<cloud::DocumentSnapshot> FirestoreCloudDocuments::get(std::string collection,
                                                                  std::string id,
                                                                  cloud::ReadSource source) {
  auto reading = require(firestore_).getDocument(pathOf(collection, id), toClient(source));
  const DocumentSnapshot snapshot = co_await std::move(reading);
  co_return toSeam(snapshot);
}

cloud::CloudSubscription FirestoreCloudDocuments::listenDocument(const std::string& collection,
                                                                 const std::string& id,
                                                                 DocumentListener onData,
                                                                 ErrorListener onError) {
  auto registration =
      keep(require(firestore_)
               .listenDocument(
                   pathOf(collection, id),
                   [onData](const DocumentSnapshot& snapshot) { onData(toSeam(snapshot)); },
                   [onError](const FirestoreException& error) {
                     // Wraps a copy of the error, so the receiver may keep it after this callback
                     // returns.
                     onError(std::make_exception_ptr(error));
                   }));
  return cloud::CloudSubscription([registration] { registration->remove(); });
}

cloud::CloudSubscription FirestoreCloudDocuments::listenQuery(const cloud::CloudQuery& seamQuery,
                                                              QueryListener onData,
                                                              ErrorListener onError) {
  Query query = require(firestore_).collection(seamQuery.collection);
  // Filters narrow the query together: a document must satisfy each one. The where calls return a
  // new query, so the result has to be assigned back or the filter is lost.
  for (const auto& filter : seamQuery.filters) {
    switch (filter.op) {
      case cloud::QueryFilter::Op::equal:
        // The braces pass the name as a path of one segment.
        query = query.whereEqualTo(FieldPath::of({filter.field}), filter.value);
        break;
      case cloud::QueryFilter::Op::notEqual:
        // Firestore leaves out documents that lack the field, so this does not match a missing
        // value.
        query = query.whereNotEqualTo(FieldPath::of({filter.field}), filter.value);
        break;
      case cloud::QueryFilter::Op::arrayContains:
        query = query.whereArrayContains(FieldPath::of({filter.field}), filter.value);
        break;
    }
  }
  auto registration = keep(require(firestore_)
                               .listenQuery(
                                   query,
                                   [onData](const QuerySnapshot& snapshot) {
                                     cloud::QuerySnapshot out;
                                     // This flag covers the whole result, while toSeam sets one
                                     // for each document.
                                     out.hasPendingWrites = snapshot.metadata.hasPendingWrites;
                                     for (const auto& doc : snapshot.docs)
                                       out.docs.push_back(toSeam(doc));
                                     onData(out);
                                   },
                                   [onError](const FirestoreException& error) {
                                     onError(std::make_exception_ptr(error));
                                   }));
  return cloud::CloudSubscription([registration] { registration->remove(); });
}

FirebaseAuthSession::FirebaseAuthSession(FirebaseAuth* auth) : auth_(auth) {}

std::optional<SessionUser> FirebaseAuthSession::currentUser() const {
  if (!auth_ || !auth_->currentUser()) return std::nullopt;
  return SessionUser{auth_->currentUser()->uid, auth_->currentUser()->isAnonymous};
}

cloud::CloudSubscription FirebaseAuthSession::authStateChanges(StateListener listener) {
  // Without a client the listener is not called, not even with an empty user.
  if (!auth_) return cloud::CloudSubscription();
  auto subscription = std::make_shared<Subscription>(
      auth_->authStateChanges([listener](const std::optional<AuthUser>& user) {
        if (!user) {
          listener(std::nullopt);
        } else {
          listener(SessionUser{user->uid, user->isAnonymous});
        }
      }));
  // The lambda's shared pointer keeps the client's subscription alive until the callback is gone
  // or cancels it.
  return cloud::CloudSubscription([subscription] { subscription->cancel(); });
}

// Gives nothing for a missing client or an empty uid; a failure thrown by the sign-in itself
// passes on to whoever awaits.
QCoro::Task<std::optional<SessionUser>> FirebaseAuthSession::signInAnonymously() {
  if (!auth_) co_return std::nullopt;
  auto signingIn = auth_->signInAnonymously();
  const UserCredential credential = co_await std::move(signingIn);
  if (credential.user.uid.empty()) co_return std::nullopt;
  co_return SessionUser{credential.user.uid, credential.user.isAnonymous};
}

}  // namespace meridale
