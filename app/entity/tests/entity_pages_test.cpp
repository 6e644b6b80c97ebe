/*
 * Drives the add and edit page states without any view, over a store whose cloud is a fake that
 * can delay or refuse writes. Each test builds a page, gives it its surroundings with wire(),
 * moves it as a user would and then compares the store, the server documents and a log of side
 * effects. Coroutine methods are run to their end with finish(), and drainEvents() lets queued
 * updates reach the page before it is checked. The picture tests swap in a recording uploader or a
 * scripted file picker.
 */
#include <gtest/gtest.h>
#include <QSignalSpy>

#include <core/location/timezone_model.h>
#include <test_support/event_loop.h>

#include "entity/add_entity_page_state.h"
#include "entity/edit_entity_page_state.h"
#include "entity/image_picker.h"
#include "l10n/localization_scope.h"
#include "l10n/localizations_delegate.h"
#include "store_fixture.h"

namespace meridale {
namespace {

using testing::drainEvents;
using testing::finish;
using testing::makeAccount;
using testing::makeEntity;

// Turns each logged effect into one line of text, so a test can compare content and order at once.
// Three flags become three digits for icon, colour and name: "entity_added timezone 011" means no
// icon, but a colour and a name.
class RecordedEffects : public EntityPageEffects {
 public:
  void screenView(std::string screenClass, std::string) override {
    log.push_back("view " + screenClass);
  }
  void locationPreviewed() override { log.push_back("location_previewed"); }
  void entityAdded(std::string type, bool icon, bool color, bool name) override {
    log.push_back("entity_added " + type + " " + std::to_string(icon) + std::to_string(color) +
                  std::to_string(name));
  }
  void entityEdited(std::optional<std::string> type, bool icon, bool color, bool name) override {
    log.push_back("entity_edited " + type.value_or("-") + " " + std::to_string(icon) +
                  std::to_string(color) + std::to_string(name));
  }
  void entityPictureChanged() override { log.push_back("entity_picture_changed"); }
  void contactLinked(bool linked) override { log.push_back(linked ? "linked" : "unlinked"); }
  // Left out of the log, so slider movement cannot disturb the comparisons.
  void sliderSlid(bool) override {}
  void recordEvent(std::string name) override { log.push_back(name); }
  QCoro::Task<void> updateHomeWidget(std::string label) override {
    log.push_back("widget " + label);
    co_return;
  }
  std::vector<std::string> log;
};

class EntityPagesTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    english.setLocale(AppLocale("en"));
    // User and documents must be in place before init() below, which loads the store from them.
    auth->user = SessionUser{"u1", false};
    seedServer("u1", makeAccount("u1", {"e1", "e2"}, {{"e1", {"work", "trip"}}, {"e2", {"work"}}}),
               makeEntity("u1", "Me", {"u1"}),
               {makeEntity("e1", "Alice", {"u1"}), makeEntity("e2", "Bob", {"u1"})});
    // Writes are confirmed at once; a test that needs a pending or failing write turns this off.
    cloud->autoAck = true;
    ASSERT_TRUE(finish(store->init(true)));
  }
  // Must run before the page is used, since texts, store, effects and uploader all come from here.
  // The page is a local of the test and becomes a child of the scope, which is a fixture member.
  // The page is therefore destroyed first and takes itself off the parent, so it is not deleted
  // twice.
  template <typename State>
  void wire(State& state) {
    state.setParent(&english);
    state.setStore(store);
    state.setEffects(effects);
    state.setUploader([this](QQuickItem*, QByteArray, QString name, QString folder,
                             QString) -> QCoro::Task<std::optional<QString>> {
      // Recorded before the outcome is decided, so a failed upload is listed too.
      uploads.push_back((folder + "/" + name).toStdString());
      if (failUpload) co_return std::nullopt;
      co_return QString("https://storage.example/p.png?token=secret");
    });
  }
  // The pages read their texts from the scope above them, as under the program's root.
  LocalizationScope english{appLocalizationsDelegates()};
  std::shared_ptr<RecordedEffects> effects = std::make_shared<RecordedEffects>();
  std::vector<std::string> uploads;
  bool failUpload = false;
};

TEST_F(EntityPagesTest, AddPageMakesARandomFaceAndSavesOnceWithTypedTag) {
  AddEntityPageState page;
  wire(page);
  // The icon draw of 4 out of 6 gives face5, as the faces are numbered from 1.
  page.setRandomDraws([](int max) { return 4 % max; }, [](int max) { return 3 % max; });
  page.started();
  EXPECT_FALSE(page.next());  // no location yet
  page.setLocationModel(std::make_shared<const TimezoneModel>("Asia/Tokyo"));
  EXPECT_FALSE(page.openSearch());
  ASSERT_TRUE(page.next());
  EXPECT_EQ(page.page(), 1);
  // Remembered to show that going back and choosing another place does not start a second entity.
  const std::string id = page.entity()->id();
  EXPECT_EQ(page.entity()->iconKey(), "face5");
  EXPECT_EQ(page.selectedIconKey(), "face5");

  // Back while the pager still moves is ignored; then back, another place, next: same entity.
  page.setPagerMoving(true);
  EXPECT_EQ(page.back(), AddEntityPageState::Ignored);
  page.setPagerMoving(false);
  // From the second step back returns to the first; from the first it tells the caller to leave
  // the page.
  EXPECT_EQ(page.back(), AddEntityPageState::SteppedBack);
  EXPECT_EQ(page.back(), AddEntityPageState::Leave);
  page.setLocationModel(std::make_shared<const TimezoneModel>("Europe/Oslo"));
  ASSERT_TRUE(page.next());
  EXPECT_EQ(page.entity()->id(), id);

  page.chooseIcon("");  // tapping the selected icon clears it
  page.setNameText("  Kenji ");
  page.setTags({"work"});
  EXPECT_TRUE(finish(page.saveTask()));
  // Runs what is still queued before counting, so a copy that arrives late would be seen.
  drainEvents();
  const auto saved = store->entities();
  int copies = 0;
  for (const auto& entity : saved)
    if (entity.id() == id) {
      ++copies;
      EXPECT_EQ(entity.name(), "Kenji");
      EXPECT_EQ(entity.iconKey(), std::nullopt);
      // The second place wins, as the entity takes its location from the latest next().
      EXPECT_EQ(entity.userLocation()->name(), "Europe/Oslo");
    }
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(*store->account()->tags().find(id), (std::vector<std::string>{"work"}));
  // The full log is compared, which fixes the order too. The location was set twice but previewed
  // once, and the first digit is 0 because the icon was cleared.
  EXPECT_EQ(effects->log, (std::vector<std::string>{"view AddEntityPage", "location_previewed",
                                                    "entity_added timezone 011",
                                                    "event_entity_added", "widget Entity Added"}));
}

TEST_F(EntityPagesTest, AddPageKeepsAnUploadedPictureUnsavedUntilSave) {
  AddEntityPageState page;
  wire(page);
  page.setLocationModel(std::make_shared<const TimezoneModel>("Asia/Tokyo"));
  ASSERT_TRUE(page.next());
  // Uploads straight away but only changes the page's own entity; the server has no document for
  // it until the page is saved.
  EXPECT_TRUE(finish(page.uploadAvatar(nullptr, PictureFile{"me.JPEG", "x"})));
  // The stored name is built from the entity id, with the picked file's extension kept in its own
  // case.
  EXPECT_EQ(uploads, (std::vector<std::string>{"profilePictures/u1/entities/entity_custom_" +
                                               page.entity()->id() + ".JPEG"}));
  EXPECT_EQ(page.photoSource(), "custom");
  EXPECT_FALSE(cloud->serverDocument("entities/" + page.entity()->id()).has_value());
  page.chooseColor("tomato");  // back to the icon look; the picture stays in the entity
  EXPECT_EQ(page.photoSource(), "icon");
  EXPECT_TRUE(page.entity()->photoUrl().has_value());
}

// The page merges field by field: what the user touched stays, and what was not touched follows
// the store. On saving, the typed name replaces the one from elsewhere, while the new colour
// survives.
TEST_F(EntityPagesTest, EditPageKeepsWhatTheUserTouchedAcrossStoredUpdates) {
  EditEntityPageState page;
  wire(page);
  page.setTarget("e1", nullptr);
  finish(page.startTask());
  ASSERT_TRUE(page.hasEntity());
  EXPECT_EQ(page.nameText(), "Alice");
  EXPECT_EQ(page.tags(), (QStringList{"work", "trip"}));

  page.setNameText("Alicia");
  page.chooseIcon("work");
  // Another device renames and recolours; an own picture write echoes back as well.
  Entity::Changes elsewhere;
  elsewhere.name = "Alice B";
  elsewhere.colorKey = "tomato";
  elsewhere.forceColorKey = true;
  ASSERT_TRUE(finish(store->updateEntity(page.storedEntity()->copyWith(elsewhere))));
  drainEvents();
  EXPECT_EQ(page.storedEntity()->colorKey(), "tomato");
  EXPECT_EQ(page.nameText(), "Alicia");          // typed: kept
  EXPECT_EQ(page.selectedIconKey(), "work");     // chosen: kept
  EXPECT_EQ(page.selectedColorKey(), "tomato");  // untouched: follows the store

  EXPECT_TRUE(finish(page.saveTask()));
  drainEvents();
  // Relies on e1 being the first entity in the store.
  const Entity stored = store->entities()[0];
  EXPECT_EQ(stored.name(), "Alicia");
  EXPECT_EQ(stored.iconKey(), "work");
  EXPECT_EQ(stored.colorKey(), "tomato");
  // Tags unchanged: not written again; icon changed, colour not by this page.
  EXPECT_EQ(effects->log.back(), "widget Entity Edited");
  // The dash marks a missing type. Icon and name were changed here, giving 1 and 1; the colour
  // came from elsewhere and counts as 0.
  EXPECT_EQ(effects->log[1], "entity_edited - 101");
}

TEST_F(EntityPagesTest, EditPictureWhoseEntityWriteFailsIsReportedAsAFailure) {
  EditEntityPageState page;
  wire(page);
  page.setTarget("e2", std::make_shared<const Entity>(store->entities()[1]));
  finish(page.startTask());
  QSignalSpy messages(&page, &EntityFormState::message);
  // Holds the write open so that it can be refused later; the upload itself still succeeds.
  cloud->autoAck = false;
  cloud->refusePaths["entities/e2"] = "permission-denied";
  auto uploading = page.uploadAvatar(nullptr, PictureFile{"a.png", "x"});
  // Lets the upload finish and the entity write reach the cloud. Answering before that would find
  // no write to refuse.
  drainEvents();
  cloud->ackAll();
  EXPECT_FALSE(finish(std::move(uploading)));
  drainEvents();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0][0].toString(), "Failed to upload image. Please try again.");
  // After the refused write the page falls back to its old look, and no picture change is
  // recorded.
  EXPECT_EQ(page.photoSource(), "icon");
  EXPECT_EQ(page.storedEntity()->photoUrl(), std::nullopt);
  EXPECT_EQ(std::count(effects->log.begin(), effects->log.end(), "entity_picture_changed"), 0);
}

// Plays a file dialog that returns one fixed path, or nothing, as when the user cancels.
class OnePickPicker : public ImagePicker {
 public:
  explicit OnePickPicker(std::optional<QString> path) : path_(std::move(path)) {}
  QCoro::Task<std::optional<QString>> pickImageFile() override {
    // Returns a new optional so that path_ keeps its value.
    co_return std::optional<QString>(path_);
  }

 private:
  std::optional<QString> path_;
};

TEST_F(EntityPagesTest, PickedFilesOfOtherFormatsShowTheErrorAndCancelShowsNothing) {
  AddEntityPageState page;
  wire(page);
  page.setLocationModel(std::make_shared<const TimezoneModel>("Asia/Tokyo"));
  ASSERT_TRUE(page.next());
  QSignalSpy failed(&page, &EntityFormState::pickFailed);
  const std::pair<std::optional<QString>, int> cases[] = {{QString("/tmp/a.webp"), 1},
                                                          {std::nullopt, 0}};
  for (const auto& [path, failures] : cases) {
    // The spy lives across both cases, so the count starts again for each.
    failed.clear();
    ImagePicker::setInstance(std::make_shared<OnePickPicker>(path));
    auto task = page.pickImage(nullptr);
    drainEvents();
    EXPECT_EQ(failed.size(), failures);
  }
  // The picker is shared by the whole process; putting the default back keeps later tests from
  // using this one.
  ImagePicker::setInstance(nullptr);
  EXPECT_TRUE(uploads.empty());
}

TEST_F(EntityPagesTest, EditPageOfAMissingEntityShowsTheLoadError) {
  EditEntityPageState page;
  wire(page);
  // No seeded document has this id, so the load ends with an error text and without an entity.
  page.setTarget("nope", nullptr);
  finish(page.startTask());
  EXPECT_FALSE(page.hasEntity());
  EXPECT_EQ(page.error(), "Failed to get person or place.");
}

TEST_F(EntityPagesTest, EditPageRetryAfterAFailedLoadShowsTheForm) {
  EditEntityPageState page;
  wire(page);
  page.setTarget("e3", nullptr);
  finish(page.startTask());
  ASSERT_EQ(page.error(), "Failed to get person or place.");

  // The document is added, but the account's list still names only e1 and e2, so the retry has to
  // find the entity by its id.
  cloud->setServerDocument("entities/e3", makeEntity("e3", "Carol", {"u1"}).toJson());
  QSignalSpy changed(&page, &EditEntityPageState::changed);
  page.retry();
  // retry() gives back no task to wait for, so the queued events are run instead.
  drainEvents();
  // A lower bound, as further changes may be signalled along the way.
  EXPECT_GE(changed.size(), 2);  // loading, then loaded
  EXPECT_FALSE(page.loading());
  EXPECT_EQ(page.error(), "");
  ASSERT_TRUE(page.hasEntity());
  EXPECT_EQ(page.entityId(), "e3");
  EXPECT_EQ(page.nameText(), "Carol");
}

}  // namespace
}  // namespace meridale
