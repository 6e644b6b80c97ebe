/*
 * Checks account logic with no QML involved: turning a download URL into a storage path, naming an
 * avatar file, listing and labelling sign-in providers, and the rules of the display name field.
 * The first groups compare inputs with expected outputs. The editor tests play both sides of a
 * DisplayNameEditor: setText is the typing, finishEditing the Enter key, and userChanged the
 * entity arriving from the store. Saves only records what would be written, so a test that wants a
 * write to come back must call userChanged itself.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <account/account_views.h>
#include <test_support/run_task.h>

namespace meridale {
namespace {

// The object name is percent-decoded and loses its query, so
// "profilePictures%2Fu1%2Fuser_u1.jpeg?alt=media&token=t" becomes
// "profilePictures/u1/user_u1.jpeg". The user id has to match a whole segment: "u1x" is refused
// for "u1" although it starts the same way. A bare folder with no file name gives nullopt too.
TEST(OwnPictureStoragePath, OnlyThisUsersUploadsInThisBucket) {
  const std::string base = "http://127.0.0.1:9199/v0/b/demo-meridale.appspot.com/o/";
  const struct {
    std::string url;
    std::optional<std::string> path;
  } cases[] = {
      {base + "profilePictures%2Fu1%2Fuser_u1.jpeg?alt=media&token=t",
       "profilePictures/u1/user_u1.jpeg"},
      {base + "profilePictures%2Fu1%2Fentities%2Fentity_e.png?alt=media",
       "profilePictures/u1/entities/entity_e.png"},
      // Another user's picture, or something outside the pictures.
      {base + "profilePictures%2Fu2%2Fuser_u2.png?alt=media", std::nullopt},
      {base + "profilePictures%2Fu1x%2Fuser_u1.png", std::nullopt},
      {base + "other%2Fu1%2Ffile.png", std::nullopt},
      {base + "profilePictures%2Fu1%2F", std::nullopt},
      // Climbing out of the folder, hidden segments.
      {base + "profilePictures%2Fu1%2F..%2Fu2%2Fuser_u2.png", std::nullopt},
      {base + "profilePictures%2Fu1%2F%2Fx.png", std::nullopt},
      {base + "profilePictures%2Fu1%2Fa%5C..%5Cb.png", std::nullopt},
      // Another bucket, a provider's picture, not a URL.
      {"http://127.0.0.1:9199/v0/b/evil.appspot.com/o/profilePictures%2Fu1%2Fa.png", std::nullopt},
      {"https://lh3.googleusercontent.com/a/profilePictures/u1/photo.jpg", std::nullopt},
      {"assets/demo_face_1.jpg", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    // All cases share this one assertion, so the URL is streamed to tell which of them failed.
    EXPECT_EQ(
        ownPictureStoragePath(QString::fromStdString(c.url), "u1", "demo-meridale.appspot.com"),
        c.path)
        << c.url;
  }
}

// Only the extension of the picked name survives; the rest is replaced by the user id. The
// "/tmp/a.b/shot.png" case has a dot in a folder name as well, and the result must still end in
// ".png". Without an extension no trailing dot is added.
TEST(UserAvatarFileName, TakesThePickedExtensionInLowerCase) {
  EXPECT_EQ(userAvatarFileName("u1", "Photo.JPG"), "user_u1.jpg");
  EXPECT_EQ(userAvatarFileName("u1", "/tmp/a.b/shot.png"), "user_u1.png");
  EXPECT_EQ(userAvatarFileName("u1", "dropped_image.PNG"), "user_u1.png");
  EXPECT_EQ(userAvatarFileName("u1", "noextension"), "user_u1");
}

AuthUser userWith(std::vector<std::string> providers) {
  AuthUser user;
  user.uid = "u1";
  for (auto& id : providers) user.providerData.push_back(UserInfo{.providerId = id, .uid = "x"});
  return user;
}

// The result is the configured list minus what the platform does not offer and minus what is
// linked, in configured order. On macos with Google linked, the four configured ids shrink to
// "password" and "apple.com": "google.com" goes because it is linked, "phone" because of the
// platform.
TEST(SignInMethods, LinkableProvidersByPlatformAndWhatIsLinked) {
  const std::vector<std::string> configured{"password", "google.com", "apple.com", "phone"};
  using P = std::vector<std::string>;
  EXPECT_EQ(availableProviders(configured, userWith({}), ProviderPlatform::windows),
            (P{"password", "google.com"}));
  EXPECT_EQ(availableProviders(configured, userWith({"password"}), ProviderPlatform::linuxDesktop),
            (P{"google.com"}));
  EXPECT_EQ(availableProviders(configured, userWith({"password", "google.com"}),
                               ProviderPlatform::windows),
            P{});
  EXPECT_EQ(availableProviders(configured, userWith({"google.com"}), ProviderPlatform::macos),
            (P{"password", "apple.com"}));
  EXPECT_EQ(availableProviders(configured, userWith({}), ProviderPlatform::ios),
            (P{"password", "google.com", "apple.com", "phone"}));
  // The order here is that of the user's provider records, not of the configured list, which has
  // "password" first.
  EXPECT_EQ(linkedSignInMethodIds(userWith({"google.com", "password"})),
            (P{"google.com", "password"}));
}

TEST(SignInMethods, Labels) {
  EXPECT_EQ(providerLabelKey("google.com", false), "settingsAccountLinkWithGoogle");
  EXPECT_EQ(providerLabelKey("password", true), "settingsAccountSignUpWithEmail");
  EXPECT_EQ(providerLabelKey("phone", false), "settingsAccountLinkWithPhone");
  // A try block instead of EXPECT_THROW, because the message has to be checked too. ADD_FAILURE is
  // reached only when nothing was thrown.
  try {
    providerLabelKey("github.com", false);
    ADD_FAILURE() << "no error";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "Unknown provider: github.com");
  }
  EXPECT_EQ(linkedProviderLabel("twitter.com"), "X/Twitter");
  EXPECT_EQ(linkedProviderLabel("password"), "@settingsAboutEmailAction");
  // An id without a label of its own comes back unchanged here, whereas providerLabelKey throws
  // for one it does not know.
  EXPECT_EQ(linkedProviderLabel("oidc.corp"), "oidc.corp");
}

Entity userNamed(std::optional<std::string> name, std::string zone = "Europe/Berlin") {
  Entity::Fields fields;
  fields.id = "u1";
  fields.name = std::move(name);
  fields.colorKey = zone;  // stands for any other field the store may change
  Privacy privacy;
  privacy.owner = "u1";
  return Entity(privacy, fields);
}

// Records the name of each entity handed to the save callback and reports success. The callback
// keeps a pointer to this object, so a Saves must be declared before the editor that uses it and
// thereby outlive it.
struct Saves {
  std::vector<std::optional<std::string>> names;
  DisplayNameEditor::Save save() {
    return [this](Entity user) -> QCoro::Task<bool> {
      names.push_back(user.name());
      co_return true;
    };
  }
};

TEST(DisplayNameEditor, KeepsAnEditInProgressWhenTheUserEntityChanges) {
  Saves saves;
  DisplayNameEditor editor(userNamed("Ada"), saves.save());
  EXPECT_EQ(editor.text(), "Ada");
  EXPECT_FALSE(editor.editing());
  // Not editing: the field follows the store.
  editor.userChanged(userNamed("Ada L."));
  EXPECT_EQ(editor.text(), "Ada L.");
  // Editing: a change from elsewhere keeps what the user typed.
  editor.setText("Ada Lovelace");
  // The stored name is the same as before and only another field differs, so this update must not
  // be taken for a reason to reset the text.
  editor.userChanged(userNamed("Ada L.", "Asia/Tokyo"));
  EXPECT_EQ(editor.text(), "Ada Lovelace");
  EXPECT_TRUE(editor.editing());
  // Typing back to the stored name is no edit.
  editor.setText("Ada L.");
  EXPECT_FALSE(editor.editing());
  // With no edit in progress, finishing writes nothing, hence the empty list below.
  testing::runTask(editor.finishEditing());
  EXPECT_TRUE(saves.names.empty());
}

TEST(DisplayNameEditor, SavesAsTypedAndBlankAsNoName) {
  Saves saves;
  DisplayNameEditor editor(userNamed("Ada"), saves.save());
  editor.setText("  Ada  ");
  testing::runTask(editor.finishEditing());
  // Plays the store's echo of the write. The spaces are part of the stored name now, so the text
  // equals it and the edit is over.
  editor.userChanged(userNamed("  Ada  "));
  EXPECT_FALSE(editor.editing());
  editor.setText("   ");
  testing::runTask(editor.finishEditing());
  EXPECT_EQ(editor.text(), "");
  editor.userChanged(userNamed(std::nullopt));
  EXPECT_EQ(editor.text(), "");
  // No name stored: Enter on the empty field writes the entity again.
  testing::runTask(editor.finishEditing());
  EXPECT_EQ(saves.names,
            (std::vector<std::optional<std::string>>{"  Ada  ", std::nullopt, std::nullopt}));
}

// Typing is accepted without a user, but finishing has no entity to write and so must not reach
// the save callback.
TEST(DisplayNameEditor, WithoutAUserNothingIsWrittenAndNothingBreaks) {
  Saves saves;
  DisplayNameEditor editor(std::nullopt, saves.save());
  EXPECT_FALSE(editor.hasUser());
  editor.setText("Ada");
  testing::runTask(editor.finishEditing());
  EXPECT_TRUE(saves.names.empty());
  // The user arrives while the field holds an edit: the edit stays.
  editor.userChanged(userNamed("Bob"));
  EXPECT_EQ(editor.text(), "Ada");
  EXPECT_TRUE(editor.hasUser());
}

TEST(DisplayNameEditor, AFailedWriteClearsLoadingAndKeepsTheEdit) {
  DisplayNameEditor editor(userNamed("Ada"), [](Entity) -> QCoro::Task<bool> {
    // The co_return after the throw never runs, but it makes the lambda a coroutine. The exception
    // therefore travels through the task instead of leaving the call directly.
    throw std::runtime_error("disk full");
    co_return false;
  });
  editor.setText("Eve");
  EXPECT_THROW(testing::runTask(editor.finishEditing()), std::runtime_error);
  EXPECT_FALSE(editor.loading());
  EXPECT_EQ(editor.text(), "Eve");
  EXPECT_TRUE(editor.editing());
}

}  // namespace
}  // namespace meridale
