/*
 * Keeps the state behind the avatar and the display-name field. Picker, clipboard and drop each
 * reduce their input to an optional PictureFile and pass it to upload, which stores the picture,
 * shows its new address and writes it to the stored user. Removing a photo touches the same three
 * places, and the busy flag lets one picture operation run at a time per object. The name field
 * delegates to a DisplayNameEditor that saves through the same store, and its state is re-read on
 * each changed signal.
 */
#include "account_views_state.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QQuickItem>

#include <entity/image_picker.h>
#include <entity/picture_files.h>
#include <firebase/firebase_storage.h>
#include <firebase/storage_types.h>
#include <services/app_manager.h>
#include <services/app_manager_object.h>
#include <services/detached_task.h>
#include <services_system/stat_service.h>
#include <state/view_scope.h>
#include <tazel_logger/tazel_logger.h>
#include <upload/cloud_storage_service.h>

#include "account_context.h"

namespace meridale {

namespace {

// Shares AccountContext's text map, so a key used here must be filled in its reloadTexts; an
// unknown key gives an empty message.
QString text(const char* key) {
  return AccountContext::instance()->texts().value(QLatin1String(key)).toString();
}

// Returns a copy, so the caller holds a snapshot that later changes in the store do not reach.
std::optional<Entity> storedUser() {
  auto* object = AppManagerObject::instance();
  const auto user = object ? object->user() : nullptr;
  return user ? std::optional<Entity>(*user) : std::nullopt;
}

}  // namespace

// ---- TazelUserAvatarState ----

TazelUserAvatarState::TazelUserAvatarState(QObject* parent) : QObject(parent) {
  // Read once: later changes made elsewhere show when the avatar is made again.
  if (const auto user = storedUser(); user && user->photoUrl()) {
    photoUrl_ = QString::fromStdString(*user->photoUrl());
  }
}

void TazelUserAvatarState::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  emit busyChanged();
}

bool TazelUserAvatarState::allowDrop(const QList<QUrl>& urls, const QStringList& formats,
                                     int supportedActions) const {
  // While busy, a drag is refused without its contents being looked at. QML passes the drop
  // actions as a plain int, hence the conversion.
  return !busy_ && allowDropSession(urls, formats, Qt::DropActions(supportedActions));
}

QCoro::QmlTask TazelUserAvatarState::pickImage(QQuickItem* context) {
  return
      [](QPointer<TazelUserAvatarState> self, QPointer<QQuickItem> context) -> QCoro::Task<bool> {
        if (!self || self->busy_) co_return false;
        std::optional<PictureFile> file;
        try {
          auto picking = ImagePicker::instance().pickImageFile();
          const std::optional<QString> path = co_await std::move(picking);
          // No path means that nothing was picked, which ends quietly without a signal.
          if (!path || !self) co_return false;
          file = readPickedImage(*path);
        } catch (const std::exception& error) {
          // Covers picking and reading the file only; upload handles and reports its own errors.
          qWarning("pickImage: %s", error.what());
          if (self) emit self->failed(QString::fromUtf8(error.what()));
          co_return false;
        }
        // `self` needs no new check here, as nothing has suspended since the one after the picker.
        auto uploading = self->upload(context, std::move(file));
        co_return co_await std::move(uploading);
      }(this, context);
}

QCoro::QmlTask TazelUserAvatarState::pasteFromClipboard(QQuickItem* context) {
  return
      [](QPointer<TazelUserAvatarState> self, QPointer<QQuickItem> context) -> QCoro::Task<bool> {
        if (!self || self->busy_) co_return false;
        // The clipboard owns this data and may invalidate it once control returns to the event
        // loop, so the image is extracted before any suspension.
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        std::optional<PictureFile> file = data ? retrieveClipboardImage(*data) : std::nullopt;
        if (!file) {
          // An empty clipboard is reported as a message and not as a failure.
          emit self->message(text("authClipboardImageMissing"));
          co_return false;
        }
        auto uploading = self->upload(context, std::move(file));
        co_return co_await std::move(uploading);
      }(this, context);
}

QCoro::QmlTask TazelUserAvatarState::dropImage(QQuickItem* context, const QList<QUrl>& urls,
                                               const QVariantMap& data) {
  // Read while the caller's references are still valid; the coroutine carries only the finished
  // file.
  std::optional<PictureFile> file = retrieveDroppedFile(urls, data);
  return [](QPointer<TazelUserAvatarState> self, QPointer<QQuickItem> context,
            std::optional<PictureFile> file) -> QCoro::Task<bool> {
    // A drop while an upload runs would race it for the same picture: turned away.
    if (!file || !self || self->busy_) co_return false;
    auto uploading = self->upload(context, std::move(file));
    co_return co_await std::move(uploading);
  }(this, context, std::move(file));
}

QCoro::Task<bool> TazelUserAvatarState::upload(QQuickItem* givenContext,
                                               std::optional<PictureFile> file) {
  // An empty file from any of the sources ends here, and busy_ is tested again right before it is
  // set.
  if (!file || busy_) co_return false;
  // A member coroutine does not keep its object alive, so everything after the wait must go
  // through this guard.
  QPointer<TazelUserAvatarState> self(this);
  QPointer<QQuickItem> context(givenContext);
  // Set before the first suspension, so another call made during the upload already sees it.
  setBusy(true);
  bool done = false;
  try {
    auto* object = AppManagerObject::instance();
    const auto store = object ? object->store() : nullptr;
    const auto user = store ? store->user() : std::nullopt;
    const auto account = store ? store->account() : std::nullopt;
    // Thrown into the handler below, so a missing user gives the same error text as a failed
    // upload.
    if (!user || !account) throw std::runtime_error("No user or account to upload for.");
    const QString uid = QString::fromStdString(user->id());
    // The folder is made from the user's id: for "u1" it is "profilePictures/u1". removePhoto
    // passes the same id when it decides whether a picture is the user's own.
    QCoro::Task<std::optional<QString>> uploading = CloudStorageService::uploadLocallyResized(
        context, file->bytes, userAvatarFileName(user->id(), file->name), "profilePictures/" + uid,
        QString::fromStdString(account->id()));
    const std::optional<QString> url = co_await std::move(uploading);
    if (!self) co_return false;
    if (!url) throw std::runtime_error("Failed to upload image.");
    // Shown at once, without waiting for the write to the store.
    photoUrl_ = *url;
    emit photoUrlChanged();
    Entity::Changes changes;
    changes.photoUrl = url->toStdString();
    changes.photoSource = PhotoSource::custom;
    // The user is read again because the upload may have taken a while: a name changed meanwhile
    // would be undone by writing the copy read at the start. Only the two photo fields are
    // altered.
    if (const auto latest = store->user()) {
      detachTask(std::weak_ptr<int>(), "avatar user write",
                 store->updateUser(latest->copyWith(changes)));
    }
    detachTask(std::weak_ptr<int>(), "profile_picture_changed",
               StatService::logProfilePictureChanged());
    // True means that the picture is uploaded and the write has begun, not that the write has
    // finished.
    done = true;
  } catch (const std::exception& error) {
    TazelLogger::error("Failed to upload user avatar", {.error = LogError::of(error)});
    if (self) emit self->failed(text("entityUiUploadImageError"));
  }
  // Runs after success and failure alike; otherwise the avatar would refuse further pictures.
  if (self) setBusy(false);
  co_return done;
}

QCoro::QmlTask TazelUserAvatarState::removePhoto() {
  return [](QPointer<TazelUserAvatarState> self) -> QCoro::Task<bool> {
    if (!self || self->busy_) co_return false;
    self->setBusy(true);
    bool done = false;
    try {
      auto* object = AppManagerObject::instance();
      const auto store = object ? object->store() : nullptr;
      const auto user = store ? store->user() : std::nullopt;
      // Removing a photo that is not there counts as a failure and is signaled as one.
      if (!user || !user->photoUrl()) throw std::runtime_error("No photo to remove.");
      FirebaseStorage* storage = viewServices<UploadViewServices>(self.data()).storage();
      // Only this user's own uploads are deleted; any other address is left alone.
      const auto path = storage ? ownPictureStoragePath(QString::fromStdString(*user->photoUrl()),
                                                        user->id(), storage->bucket())
                                : std::nullopt;
      if (path) {
        // The inner try keeps a failed delete from stopping the removal: the address is still
        // cleared below.
        try {
          auto deleting = storage->deleteObject(*path);
          co_await std::move(deleting);
        } catch (const std::exception& error) {
          qDebug("Image likely already deleted or doesn't exist: %s", error.what());
        }
      }
      if (!self) co_return false;
      self->photoUrl_.clear();
      emit self->photoUrlChanged();
      // Read again after the wait, for the same reason as in upload.
      if (const auto latest = store->user()) {
        detachTask(std::weak_ptr<int>(), "avatar user write",
                   store->updateUser(latest->copyWithPhotoUrl()));
      }
      done = true;
    } catch (const std::exception& error) {
      TazelLogger::error("Failed to remove user avatar", {.error = LogError::of(error)});
      if (self) emit self->failed(text("authRemoveImageError"));
    }
    if (self) self->setBusy(false);
    co_return done;
  }(this);
}

// ---- TazelUserDisplayNameState ----

TazelUserDisplayNameState::TazelUserDisplayNameState(QObject* parent)
    : QObject(parent),
      editor_(
          std::make_shared<DisplayNameEditor>(storedUser(), [](Entity user) -> QCoro::Task<bool> {
            // The store is looked up at each save, not when the editor is made; without one the
            // save reports false.
            auto* object = AppManagerObject::instance();
            const auto store = object ? object->store() : nullptr;
            if (!store) co_return false;
            auto writing = store->updateUser(std::move(user));
            co_return co_await std::move(writing);
          })) {
  if (auto* object = AppManagerObject::instance()) {
    // With `this` as context, the connection ends together with this object. The editor gets the
    // new user before the signal, so views read the updated state.
    connect(object, &AppManagerObject::userChanged, this, [this] {
      editor_->userChanged(storedUser());
      emit changed();
    });
  }
}

void TazelUserDisplayNameState::setText(const QString& text) {
  // Stops the loop in which a field bound to the text writes the same value back after each
  // signal.
  if (text == editor_->text()) return;
  editor_->setText(text);
  emit changed();
}

QCoro::QmlTask TazelUserDisplayNameState::finishEditing() {
  return [](QPointer<TazelUserDisplayNameState> self,
            std::shared_ptr<DisplayNameEditor> editor) -> QCoro::Task<bool> {
    // The shared editor lets a save finish even if the page closes meanwhile. The save starts
    // here, so the signal below already shows its effect on the editor.
    auto saving = editor->finishEditing();
    if (self) emit self->changed();
    try {
      co_await std::move(saving);
    } catch (const std::exception& error) {
      TazelLogger::error("Failed to save the display name", {.error = LogError::of(error)});
    }
    // Sent after a failed save too, so the views re-read the editor whatever the outcome.
    if (self) emit self->changed();
    co_return true;
  }(this, editor_);
}

}  // namespace meridale
