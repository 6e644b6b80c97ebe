/*
 * Erases a user's cloud data in two stages, first the stored profile pictures and then the
 * Firestore documents. Reminders are deleted, while an entity shared with others is deleted only
 * if the user owns it and otherwise just loses its mention of the user. The documents keyed by the
 * uid itself come last. Errors other than an already missing picture end the run and reach the
 * caller, with the earlier deletions left in place.
 */
#include "account/account_data_eraser.h"

#include <firebase/firebase_storage.h>
#include <firebase/storage_types.h>
#include <firestore/firebase_firestore.h>
#include <tazel_logger/tazel_logger.h>

namespace meridale {

QCoro::Task<void> AccountDataEraser::erase(std::string uid) {
  // An empty uid would widen the listing below to the whole "profilePictures/" prefix.
  if (uid.empty()) throw std::invalid_argument("No user to erase.");
  co_await erasePictures(uid);
  co_await eraseDocuments(uid);
}

QCoro::Task<void> AccountDataEraser::erasePictures(std::string uid) {
  if (!storage_) co_return;
  auto listing = storage_->listAll("profilePictures/" + uid);
  const auto paths = co_await std::move(listing);
  for (const auto& path : paths) {
    try {
      auto deletion = storage_->deleteObject(path);
      co_await std::move(deletion);
    } catch (const StorageException& error) {
      // Gone meanwhile is what we wanted.
      if (error.code() != "object-not-found") throw;
    }
  }
}

QCoro::Task<void> AccountDataEraser::eraseDocuments(std::string uid) {
  // Awaited values are built in named variables first: g++ 12 mishandles temporaries inside
  // co_await expressions.
  const FieldPath userIdField("userId");
  const Query reminderQuery = firestore_.collection("reminders").whereEqualTo(userIdField, uid);
  // Asks the server rather than the local cache, so that documents this device has never loaded
  // are found too.
  auto reminderRead = reminderQuery.get(Source::server);
  const QuerySnapshot reminders = co_await std::move(reminderRead);
  for (const auto& reminder : reminders.docs) {
    const DocumentReference ref = firestore_.doc("reminders/" + reminder.id);
    co_await ref.remove();
  }

  const FieldPath usersField("users");
  const Query entityQuery = firestore_.collection("entities").whereArrayContains(usersField, uid);
  auto entityRead = entityQuery.get(Source::server);
  const QuerySnapshot entities = co_await std::move(entityRead);
  for (const auto& entity : entities.docs) {
    if (entity.id == uid) continue;  // the own entity goes last, below
    // A missing owner reads as an empty string, which cannot equal the uid because erase() refuses
    // an empty one. Data that is not an object counts as not owned and takes the update branch.
    const bool owned = entity.exists && entity.data.is_object() &&
                       entity.data.value("owner", std::string()) == uid;
    const DocumentReference ref = firestore_.doc("entities/" + entity.id);
    if (owned) {
      co_await ref.remove();
    } else {
      std::vector<FieldUpdate> updates;
      updates.push_back({FieldPath("users"), FieldValue::arrayRemove(Json::array({uid}))});
      // The uid is taken literally: ids may hold any character.
      updates.push_back({FieldPath::of({"roles", uid}), FieldValue::deleteField()});
      co_await ref.update(std::move(updates));
    }
  }
  for (const std::string collection : {"entities", "onboarding", "accounts"}) {
    const DocumentReference ref = firestore_.doc(collection + "/" + uid);
    co_await ref.remove();
  }
  TazelLogger::info("The account's cloud data was erased.");
}

}  // namespace meridale
