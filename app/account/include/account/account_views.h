#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <core/model/entity.h>
#include <firebase/auth_user.h>

namespace meridale {

// ---- the avatar ----

// The stored picture a photo URL names, as a path of the bucket, when it is one of this user's
// uploads: a download URL of `bucket` whose object lies under "profilePictures/<uid>/". Any other
// URL (another user's picture, another bucket, a sign-in provider's picture, a path that climbs
// out of the folder) names nothing we may delete.
std::optional<std::string> ownPictureStoragePath(const QString& photoUrl, const std::string& uid,
                                                 const std::string& bucket);

// "user_<uid>" and the picked file's extension, dot included, in lower case ("photo.JPG" gives
// ".jpg", which the upload stores as JPEG); none without an extension.
QString userAvatarFileName(const std::string& uid, const QString& pickedFileName);

// ---- sign-in methods ----

enum class ProviderPlatform { android, ios, macos, windows, linuxDesktop };
ProviderPlatform currentProviderPlatform();

// The provider id of each of the user's linked methods, in the service's order.
std::vector<std::string> linkedSignInMethodIds(const AuthUser& user);

// The configured providers still linkable: not linked yet, and available here (phone only on
// Android and iOS; e-mail and Google everywhere; any other only on Android, iOS and macOS).
std::vector<std::string> availableProviders(const std::vector<std::string>& configured,
                                            const AuthUser& user, ProviderPlatform platform);

// The catalogue key of a linkable provider's label: sign-up wording or link wording. Throws
// std::invalid_argument "Unknown provider: <id>" for an id outside the table.
std::string providerLabelKey(const std::string& providerId, bool signUp);

// A linked method's label: a fixed brand name, or a catalogue key marked with a leading "@"
// ("@settingsAccountProviderPhone"), or the id itself for an unknown method.
std::string linkedProviderLabel(const std::string& providerId);

// ---- the display name ----

// The name field of the account page over the user's own entity. What the user typed stays
// while the stored entity changes (a location update, a sync): only a field that shows the
// stored name follows it.
class DisplayNameEditor {
 public:
  using Save = std::function<QCoro::Task<bool>(Entity user)>;

  // `user` is the entity shown at start (none: no user loaded yet).
  DisplayNameEditor(std::optional<Entity> user, Save save);

  const QString& text() const { return text_; }
  void setText(QString text) { text_ = std::move(text); }
  // The text differs from the stored name (a missing name counts as "").
  bool editing() const;
  bool loading() const { return loading_; }
  bool hasUser() const { return user_.has_value(); }

  // The store published a new user entity (or none).
  void userChanged(std::optional<Entity> user);

  // Writes the typed name: none for a blank text, else the text as typed, blanks included.
  // Nothing is written when the stored name already equals the text, or without a user.
  // Errors of the write propagate after the loading flag is cleared.
  QCoro::Task<void> finishEditing();

 private:
  QString storedName() const;

  std::optional<Entity> user_;
  Save save_;
  QString text_;
  bool loading_ = false;
};

}  // namespace meridale
