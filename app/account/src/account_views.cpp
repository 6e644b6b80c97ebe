/*
 * Holds the logic behind the account page without its widgets: picture paths and names, the choice
 * and labelling of sign-in providers, and the editing of the display name. The provider functions
 * work from the configured ids, the user's linked ids and the platform. DisplayNameEditor keeps
 * the typed text beside the stored entity and treats any difference between them as editing. A
 * save goes out through a callback, and the stored entity changes only when userChanged() delivers
 * a new one.
 */
#include "account/account_views.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <stdexcept>

namespace meridale {

// Returns the object's path only if the URL points into this user's own folder in this bucket. For
// bucket "pics" and uid "u1", the path "/v0/b/pics/o/profilePictures%2Fu1%2Fa.png" gives
// "profilePictures/u1/a.png". The path is split while still encoded, because decoding first would
// break the object into several segments.
std::optional<std::string> ownPictureStoragePath(const QString& photoUrl, const std::string& uid,
                                                 const std::string& bucket) {
  if (uid.empty() || bucket.empty()) return std::nullopt;
  const QUrl url(photoUrl, QUrl::StrictMode);
  if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http")) return std::nullopt;
  // ".../v0/b/<bucket>/o/<object, percent-encoded>": the object is one encoded segment.
  const QStringList segments = url.path(QUrl::FullyEncoded).split(u'/');
  const auto b = std::find(segments.begin(), segments.end(), QStringLiteral("b"));
  // Exactly "b", the bucket, "o" and the object must remain, which also makes the accesses up to b
  // + 3 valid.
  if (b == segments.end() || std::distance(b, segments.end()) != 4) return std::nullopt;
  if (QUrl::fromPercentEncoding((b + 1)->toUtf8()).toStdString() != bucket) return std::nullopt;
  if (*(b + 2) != u"o" || b == segments.begin() || *(b - 1) != u"v0") return std::nullopt;
  const std::string object = QUrl::fromPercentEncoding((b + 3)->toUtf8()).toStdString();
  // The closing slash keeps uid "u1" from matching the folder of "u12". The size check below also
  // rejects the bare folder.
  const std::string folder = "profilePictures/" + uid + "/";
  if (object.size() <= folder.size() || object.compare(0, folder.size(), folder) != 0) {
    return std::nullopt;
  }
  // Every segment a plain name: nothing that climbs out of the folder or hides in it.
  for (const QString& part : QString::fromStdString(object).split(u'/')) {
    if (part.isEmpty() || part == u"." || part == u".." || part.contains(u'\\')) {
      return std::nullopt;
    }
    for (const QChar c : part) {
      if (c.unicode() < 0x20 || c.unicode() == 0x7f) return std::nullopt;
    }
  }
  return object;
}

// Only the last suffix is kept, in lower case: "trip.final.PNG" for uid "u1" becomes
// "user_u1.png", and a name without a suffix gives "user_u1".
QString userAvatarFileName(const std::string& uid, const QString& pickedFileName) {
  const QString suffix = QFileInfo(pickedFileName).suffix().toLower();
  const QString base = "user_" + QString::fromStdString(uid);
  return suffix.isEmpty() ? base : base + "." + suffix;
}

ProviderPlatform currentProviderPlatform() {
#if defined(Q_OS_ANDROID)
  return ProviderPlatform::android;
#elif defined(Q_OS_IOS)
  return ProviderPlatform::ios;
#elif defined(Q_OS_MACOS)
  return ProviderPlatform::macos;
#elif defined(Q_OS_WIN)
  return ProviderPlatform::windows;
#else
  return ProviderPlatform::linuxDesktop;
#endif
}

std::vector<std::string> linkedSignInMethodIds(const AuthUser& user) {
  std::vector<std::string> ids;
  for (const auto& info : user.providerData) ids.push_back(info.providerId);
  return ids;
}

// Keeps the configured order and leaves out what is already linked. Password and Google are
// offered everywhere, phone on Android and iOS, and every other id on those two and macOS. With
// "google.com", "phone" and "apple.com" configured and Google linked, macOS offers only
// "apple.com".
std::vector<std::string> availableProviders(const std::vector<std::string>& configured,
                                            const AuthUser& user, ProviderPlatform platform) {
  const auto linked = linkedSignInMethodIds(user);
  const bool phoneHere = platform == ProviderPlatform::android || platform == ProviderPlatform::ios;
  const bool appleHere = phoneHere || platform == ProviderPlatform::macos;
  std::vector<std::string> offered;
  for (const auto& id : configured) {
    if (std::find(linked.begin(), linked.end(), id) != linked.end()) continue;
    const bool here =
        id == "phone" ? phoneHere : (id == "password" || id == "google.com" ? true : appleHere);
    if (here) offered.push_back(id);
  }
  return offered;
}

// Returns a localisation key, not a finished text. An id without a row throws, so a newly
// configured provider needs a row here.
std::string providerLabelKey(const std::string& providerId, bool signUp) {
  static const struct {
    const char* id;
    const char* signUp;
    const char* link;
  } table[] = {
      {"google.com", "settingsAccountSignUpWithGoogle", "settingsAccountLinkWithGoogle"},
      {"apple.com", "settingsAccountSignUpWithApple", "settingsAccountLinkWithApple"},
      {"twitter.com", "settingsAccountSignUpWithTwitter", "settingsAccountLinkWithTwitter"},
      {"facebook.com", "settingsAccountSignUpWithFacebook", "settingsAccountLinkWithFacebook"},
      {"phone", "settingsAccountSignUpWithPhone", "settingsAccountLinkWithPhone"},
      {"password", "settingsAccountSignUpWithEmail", "settingsAccountLinkWithEmail"},
  };
  for (const auto& row : table) {
    if (providerId == row.id) return signUp ? row.signUp : row.link;
  }
  throw std::invalid_argument("Unknown provider: " + providerId);
}

// Unlike providerLabelKey(), an unknown id is returned as it is, so a linked provider can always
// be shown.
std::string linkedProviderLabel(const std::string& providerId) {
  if (providerId == "google.com") return "Google";
  if (providerId == "apple.com") return "Apple";
  if (providerId == "twitter.com") return "X/Twitter";
  if (providerId == "facebook.com") return "Facebook";
  if (providerId == "phone") return "@settingsAccountProviderPhone";
  if (providerId == "password") return "@settingsAboutEmailAction";
  return providerId;
}

// ---- DisplayNameEditor ----

namespace {
QString nameOf(const std::optional<Entity>& user) {
  return user && user->name() ? QString::fromStdString(*user->name()) : QString();
}
}  // namespace

// The text is taken from user_ because the parameter has been moved from by then; user_ must
// therefore stay declared before text_.
DisplayNameEditor::DisplayNameEditor(std::optional<Entity> user, Save save)
    : user_(std::move(user)), save_(std::move(save)), text_(nameOf(user_)) {}

QString DisplayNameEditor::storedName() const {
  return nameOf(user_);
}

bool DisplayNameEditor::editing() const {
  return text_ != storedName();
}

// Whether the user is editing has to be settled before the entity is replaced, as it is judged
// against the old name. If "Ann" is stored and shown, a new "Bea" replaces the text, but a
// half-typed "Anna" stays.
void DisplayNameEditor::userChanged(std::optional<Entity> user) {
  const bool wasEditing = editing();
  user_ = std::move(user);
  if (!wasEditing) text_ = storedName();
}

// Does nothing without a user, during another save or when the name is unchanged.
QCoro::Task<void> DisplayNameEditor::finishEditing() {
  if (!user_ || loading_) co_return;
  if (user_->name() && QString::fromStdString(*user_->name()) == text_) co_return;
  loading_ = true;
  Entity::Changes changes;
  // Trimming only decides whether the text is blank, in which case no name is set; any other text
  // is saved with its spaces.
  if (!text_.trimmed().isEmpty()) changes.name = text_.toStdString();
  changes.forceName = true;
  const Entity renamed = user_->copyWith(changes);
  // Once written, the field shows what was saved: the store's new entity then matches it.
  text_ = nameOf(renamed);
  std::exception_ptr failure;
  try {
    auto saving = save_(renamed);
    co_await std::move(saving);
  } catch (...) {
    failure = std::current_exception();
  }
  // Cleared before the rethrow so that a failed save can be tried again. user_ was not changed
  // here, so after a failure the text still differs from the stored name and counts as editing.
  loading_ = false;
  if (failure) std::rethrow_exception(failure);
}

}  // namespace meridale
