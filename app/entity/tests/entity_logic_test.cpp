#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QTemporaryDir>

#include <core/location/timezone_model.h>
#include <core/model/association.h>
#include <test_support/run_task.h>

#include "entity/contacts.h"
#include "entity/entity_looks.h"
#include "entity/entity_sources.h"
#include "entity/picture_files.h"
#include "entity/tag_chips.h"
#include "entity/tag_input.h"

namespace meridale {
namespace {

TagFieldValue typed(QString text) {
  // Measured before the text is moved into the result; the cursor sits behind the last character.
  const int end = static_cast<int>(text.size());
  return {std::move(text), end, end};
}

TEST(TagFieldTest, EditsAreFormattedAsTheFieldShowsThem) {
  struct Case {
    const char* name;
    TagFieldValue old;
    TagFieldValue next;
    TagFieldValue expected;
  };
  // Exactly at the limit, so one more character tests typing past it and three more test a long
  // paste.
  const QString full(kMaxTagLength, QLatin1Char('a'));
  const Case cases[] = {
      {"space and capitals", typed("Work"), typed("Work Trip"), typed("work-trip")},
      {"second space collapses, cursor after the dash", typed("work-"), typed("work- "),
       typed("work-")},
      {"pasted punctuation dropped", typed(""), typed("Hello, World!"), typed("hello-world")},
      {"dash runs", typed(""), typed("--x--"), typed("-x-")},
      {"underscore, hash, accent, emoji dropped", typed(""), typed(u"a_#é😀b"_qs), typed("ab")},
      {"31st character refused", typed(full), typed(full + "b"), typed(full)},
      {"a long paste is cut to 30", typed(""), typed(full + "bcd"), typed(full)},
  };
  for (const Case& c : cases) EXPECT_EQ(applyTagFieldEdit(c.old, c.next), c.expected) << c.name;
}

TEST(TagFieldTest, CursorInsideTheTextStaysAfterTheKeptDash) {
  // "ab-|cd" with a space typed after the dash: "ab- |cd" -> "ab-|cd".
  const TagFieldValue next{"ab- cd", 4, 4};
  // The typed space would become a second dash and is dropped. One character before the cursor is
  // lost, so offset 4 becomes 3 and does not jump to the end at 5.
  EXPECT_EQ(applyTagFieldEdit({"ab-cd", 3, 3}, next), (TagFieldValue{"ab-cd", 3, 3}));
}

Account accountWithTags(EntityTags tags) {
  Account::Fields fields;
  fields.id = "me";
  fields.tags = std::move(tags);
  return Account(std::move(fields));
}

// A tag's count is the number of entities that store it plus one if the open form has it selected.
// When the form edits a stored entity, that entity's own stored list is left out, so it cannot
// count twice. An empty id stands for a new entity, where nothing is left out. The order comes
// from the first place a tag turns up: work and home from a, then trip from edited.
TEST(TagChipsTest, CountsEachEntityOnceAndOrdersByFirstOccurrence) {
  const Account account =
      accountWithTags({{"a", {"work", "home"}}, {"b", {"work"}}, {"edited", {"trip", "work"}}});
  // A new entity choosing a tag that two others hold: badge 3.
  const Account two = accountWithTags({{"a", {"work"}}, {"b", {"work"}}});
  EXPECT_EQ(tagChips(&two, {"work"}, "").front(), (TagChipEntry{"work", 3, true}));
  auto chips = tagChips(&account, {"work"}, "");
  ASSERT_EQ(chips.size(), 3u);
  EXPECT_EQ(chips[0], (TagChipEntry{"work", 4, true}));  // a, b, edited's stored list, this one
  // Editing "edited", which keeps "work" and dropped "trip": its own tag counts once.
  chips = tagChips(&account, {"work"}, "edited");
  // a and b make 2 and the selection makes 3; the stored list of edited no longer adds a fourth.
  EXPECT_EQ(chips[0], (TagChipEntry{"work", 3, true}));
  EXPECT_EQ(chips[1], (TagChipEntry{"home", 1, false}));
  EXPECT_EQ(chips[2], (TagChipEntry{"trip", 0, false}));  // still offered after taking it off
  // Without an account only the selection, no badges.
  chips = tagChips(nullptr, {"x", "y"}, "");
  // Each count of 1 is the selection itself.
  EXPECT_EQ(chips, (std::vector<TagChipEntry>{{"x", 1, true}, {"y", 1, true}}));
}

// Taking a tag off keeps the order of the rest, and a new tag goes to the end.
TEST(TagChipsTest, SubmittingTogglesTheTrimmedLowerCasedTag) {
  EXPECT_EQ(submittedTag("  Work "), "work");
  EXPECT_EQ(submittedTag("   "), "");
  EXPECT_EQ(toggleTag({"work", "home"}, "work"), (std::vector<std::string>{"home"}));
  EXPECT_EQ(toggleTag({"home"}, "work"), (std::vector<std::string>{"home", "work"}));
}

// Returns a fixed number folded into the asked range and remembers that range, so a test can check
// both the choice made and how many choices there were. The range must be above zero because of
// the remainder.
class ScriptedRandom : public RandomSource {
 public:
  explicit ScriptedRandom(int value) : value_(value) {}
  int nextInt(int max) override {
    lastMax = max;
    return value_ % max;
  }
  int lastMax = 0;

 private:
  int value_;
};

TEST(EntityLooksTest, NewEntitiesDrawAFaceAndNeverTheLastColour) {
  // Twelve draws go through the 6 faces twice and past the end of the 10 colours. Draw 7 gives
  // face2, as 7 % 6 + 1 is 2.
  for (int draw = 0; draw < 12; ++draw) {
    // Two sources are needed because lastMax keeps just the latest range, and one shared source
    // would lose the first.
    ScriptedRandom icon(draw);
    ScriptedRandom color(draw);
    const Entity entity =
        makeNewEntity("me", std::make_shared<const TimezoneModel>("Europe/Paris"), icon, color);
    EXPECT_EQ(icon.lastMax, 6);
    EXPECT_EQ(color.lastMax, 10);
    EXPECT_EQ(*entity.iconKey(), "face" + std::to_string(draw % 6 + 1));
    EXPECT_NE(*entity.colorKey(), "graphite");
    EXPECT_EQ(entity.owner(), "me");
    EXPECT_EQ(entity.photoSource(), PhotoSource::icon);
    EXPECT_EQ(entity.nameSource(), NameSource::custom);
  }
}

TEST(EntityLooksTest, ShadingMovesEachChannelByTheLevel) {
  // Level 200: 30 % of the way to white; level 800: 30 % of the way to black.
  EXPECT_EQ(shadeColor(QColor(100, 0, 255), 200), QColor(147, 77, 255));
  // 30 % of 100 is 30, leaving 70; 30 % of 255 is 76.5, and the result is 178. The halves here and
  // above pin down the rounding, so a change in how it is done shows up.
  EXPECT_EQ(shadeColor(QColor(100, 0, 255), 800), QColor(70, 0, 178));
  // Level 500 is the base colour and comes back unchanged.
  EXPECT_EQ(shadeColor(QColor(10, 20, 30), 500), QColor(10, 20, 30));
}

// The name alone decides: none of these files exist.
TEST(PictureFilesTest, AcceptsTheFourFormatsByNameInAnyCase) {
  const std::pair<const char*, bool> cases[] = {
      {"a.jpg", true},   {"a.JPG", true},  {"a.jpeg", true}, {"a.png", true},
      {"a.PNG", true},   {"a.gif", true},  {"a.bmp", true},  {"a.webp", false},
      {"a.heic", false}, {"a.svg", false}, {"a.txt", false}, {"noext", false},
  };
  for (const auto& [name, accepted] : cases) EXPECT_EQ(isAcceptedImageFile(name), accepted) << name;
  // Both spellings are in the filter, since a file dialog may match its patterns by case.
  EXPECT_TRUE(imageFileDialogFilter().contains("*.jpg"));
  EXPECT_TRUE(imageFileDialogFilter().contains("*.JPG"));
}

// Decides from the addresses, formats and offered actions while the drag is still going on, so no
// file has to exist. A drop passes with exactly one address of an accepted picture, or with no
// address but picture data. Copying must be among the offered actions; moving may be offered
// beside it, but not alone.
TEST(PictureFilesTest, DropsNeedOnePictureAndCopying) {
  const QUrl png = QUrl::fromLocalFile("/tmp/p.png");
  const QUrl jpg = QUrl::fromLocalFile("/tmp/P.JPG");
  struct Case {
    const char* name;
    QList<QUrl> urls;
    QStringList formats;
    Qt::DropActions actions;
    bool allowed;
  };
  const Case cases[] = {
      {"one image", {png}, {"text/uri-list"}, Qt::CopyAction, true},
      {"capital extension", {jpg}, {"text/uri-list"}, Qt::CopyAction | Qt::MoveAction, true},
      {"two files", {png, jpg}, {"text/uri-list"}, Qt::CopyAction, false},
      {"text only", {}, {"text/plain"}, Qt::CopyAction, false},
      {"not an image",
       {QUrl::fromLocalFile("/tmp/a.txt")},
       {"text/uri-list"},
       Qt::CopyAction,
       false},
      {"picture data", {}, {"image/png"}, Qt::CopyAction, true},
      {"no copying", {png}, {"text/uri-list"}, Qt::MoveAction, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(allowDropSession(c.urls, c.formats, c.actions), c.allowed) << c.name;
}

TEST(PictureFilesTest, PickedPicturesAreReadAndLargeOnesScaledDown) {
  QTemporaryDir dir;
  const QString big = dir.filePath("Big.PNG");
  // Wider than the limit of 2048, so it must shrink: the height becomes 1000 * 2048 / 3000 =
  // 682.67, cut to 682.
  QImage(3000, 1000, QImage::Format_RGB32).save(big, "PNG");
  const PictureFile file = readPickedImage(big);
  EXPECT_EQ(file.name, "Big.PNG");
  QBuffer buffer;
  buffer.setData(file.bytes);
  // Reads the size from the encoded bytes, which shows that the scaled picture was encoded again,
  // not just resized in memory.
  EXPECT_EQ(QImageReader(&buffer).size(), QSize(2048, 682));

  const QString webp = dir.filePath("a.webp");
  // Creates an empty file, so the refusal cannot come from the file being absent.
  QFile(webp).open(QIODevice::WriteOnly);
  EXPECT_THROW(readPickedImage(webp), PickImageError);
}

TEST(PictureFilesTest, ClipboardGivesTheFirstFormatNamedAsADroppedPng) {
  QMimeData text;
  text.setText("hello");
  EXPECT_FALSE(retrieveClipboardImage(text).has_value());
  QMimeData data;
  data.setData("image/gif", "GIF");
  // Added after the GIF and still the one taken, so the order of preference lies in the function
  // and not in the data.
  data.setData("image/png", "PNG");
  const auto file = retrieveClipboardImage(data);
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->name, "dropped_image.png");
  EXPECT_EQ(file->bytes, "PNG");
}

// QML hands over addresses and a map from format to bytes. A file keeps its own name, while bare
// data has none and gets a fixed one.
TEST(PictureFilesTest, ADropAsQmlHandsItOverGivesTheFileOrTheData) {
  QTemporaryDir dir;
  const QString photo = dir.filePath("Photo.png");
  // A real picture is needed here because, unlike the check during the drag, this call reads the
  // file.
  QImage(4, 4, QImage::Format_RGB32).save(photo, "PNG");
  const auto file = retrieveDroppedFile({QUrl::fromLocalFile(photo)}, {});
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->name, "Photo.png");

  const auto data = retrieveDroppedFile({}, {{"image/png", QByteArray("PNG")}});
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(data->name, "dropped_image.png");
  EXPECT_EQ(data->bytes, "PNG");

  // Two files, or only text, are no picture.
  EXPECT_FALSE(retrieveDroppedFile({QUrl::fromLocalFile(photo), QUrl::fromLocalFile(photo)}, {})
                   .has_value());
  EXPECT_FALSE(retrieveDroppedFile({}, {{"text/plain", QByteArray("hello")}}).has_value());
}

// Only the links differ between the entities built here, so any difference in the offered sources
// comes from them.
Entity entityWithLinks(Associations associations) {
  Entity::Fields fields;
  fields.id = "e1";
  fields.name = "Ann";
  fields.associations = std::move(associations);
  fields.userLocation = std::make_shared<const TimezoneModel>("Europe/Paris");
  return Entity(Privacy{"me", {}, {}, {}, false, {}}, std::move(fields));
}

// Without links the one name source is custom. A GitHub link adds a source for the name but none
// for the picture, and a contact adds one to both. In these cases custom stays last, and icon
// stays first among the pictures.
TEST(EntitySourcesTest, SheetsOfferTheEntitysLinksInOrder) {
  const auto contact =
      std::make_shared<const ContactLink>("c1", "", std::nullopt, ContactPlatformOrigin::iOS);
  const auto github = std::make_shared<const GithubLink>("g1", "Ann G", std::nullopt, "ann");
  EXPECT_EQ(offeredNameSources(entityWithLinks({})), (std::vector{NameSource::custom}));
  EXPECT_EQ(offeredNameSources(entityWithLinks({contact, github})),
            (std::vector{NameSource::contact, NameSource::github, NameSource::custom}));
  EXPECT_EQ(offeredPhotoSources(entityWithLinks({github})),
            (std::vector{PhotoSource::icon, PhotoSource::custom}));
  EXPECT_EQ(offeredPhotoSources(entityWithLinks({github, contact})),
            (std::vector{PhotoSource::icon, PhotoSource::contact, PhotoSource::custom}));
}

// A device address book whose answers a test can set. The default pick is an id shaped like a
// path, so a test can see whether it leaks into the name of an upload.
class FakeContacts : public ContactsService {
 public:
  bool available() const override { return true; }
  QCoro::Task<bool> requestPermission() override { co_return granted; }
  // Copies: a member given to co_return would be moved out.
  QCoro::Task<std::optional<std::string>> pickContactId() override {
    co_return std::optional<std::string>(picked);
  }
  // The id is ignored; the contact set by the test is returned whatever was picked.
  QCoro::Task<std::optional<DeviceContact>> getContact(std::string) override {
    co_return std::optional<DeviceContact>(contact);
  }
  bool granted = true;
  std::optional<std::string> picked = "../../other/x";
  std::optional<DeviceContact> contact;
};

// Follows an import from permission through pick and upload to the finished link. The upload is
// named after the entity id, not after the device's contact id. A phone gives its normalised
// number where there is one, so "+1 555" becomes "+1555", and otherwise the number as written, as
// with "0800".
TEST(ContactsTest, ImportUploadsUnderOurOwnIdAndMapsPhones) {
  FakeContacts contacts;
  contacts.contact =
      DeviceContact{"../../other/x", "Ann",     {},
                    "THUMB",         {"a@b.c"}, {{"+1 555", "+1555"}, {"0800", std::nullopt}}};
  QString uploadedName;
  QByteArray uploadedBytes;
  // A coroutine lambda reads its captures from the closure object, so it is kept in a named local
  // that outlives the tasks using it.
  auto upload = [&](QByteArray bytes, QString name) -> QCoro::Task<std::optional<QString>> {
    uploadedBytes = bytes;
    uploadedName = name;
    co_return QString("https://x/y.png");
  };
  const auto link = testing::runTask(importContact(contacts, "e1", upload));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(uploadedName, "entity_contact_e1.png");
  EXPECT_EQ(uploadedBytes, "THUMB");
  EXPECT_EQ(link->phoneNumbers(), (std::vector<std::string>{"+1555", "0800"}));
  EXPECT_EQ(link->photoUrl(), "https://x/y.png");

  // Without a picture nothing is uploaded; a refused permission links nothing.
  contacts.contact->thumbnail.clear();
  // The first import left a name here. Once it is cleared, an empty name afterwards proves that
  // the upload was not called again.
  uploadedName.clear();
  const auto withoutPicture = testing::runTask(importContact(contacts, "e1", upload));
  ASSERT_NE(withoutPicture, nullptr);
  EXPECT_EQ(withoutPicture->photoUrl(), std::nullopt);
  EXPECT_TRUE(uploadedName.isEmpty());
  contacts.granted = false;
  EXPECT_EQ(testing::runTask(importContact(contacts, "e1", upload)), nullptr);
  // The fake was passed as an argument and never installed, so this asks the default service,
  // which offers no contacts where the tests run.
  EXPECT_FALSE(ContactsService::instance().available());
}

}  // namespace
}  // namespace meridale
