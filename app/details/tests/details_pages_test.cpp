/*
 * Runs the state objects behind the details page and the coordinate sheet against a store with a
 * fake cloud, without drawing anything. A test wires a state to the store, gives it an entity or
 * an id, runs one of its tasks to the end and reads the texts and flags that a view would show.
 * The cloud's switches steer the outcome: it acknowledges by itself, refuses a path, or leaves
 * writes pending. Effects such as analytics and the home widget go to a recorder, whose log shows
 * what was reported and in which order.
 */
#include <gtest/gtest.h>
#include <QSignalSpy>

#include <core/location/geo_name_model.h>
#include <core/location/timezone_model.h>
#include <shell/page_args.h>
#include <test_support/event_loop.h>

#include "details/coordinate_dialog_state.h"
#include "details/details_page_state.h"
#include "l10n/localization_scope.h"
#include "l10n/localizations_delegate.h"
#include "store_fixture.h"

namespace meridale {
namespace {

using testing::drainEvents;
using testing::finish;
using testing::makeAccount;
using testing::makeEntity;

// Writes each effect as one line into a single log, so a test can compare the order across
// different kinds of effect and not just their number. The flags for the user's own card turn into
// "my_" or "other_" entries.
class RecordedEffects : public DetailsPageEffects {
 public:
  void screenView(std::string screenClass, std::string) override {
    log.push_back("view " + screenClass);
  }
  void entityViewed() override { log.push_back("entity_viewed"); }
  void entityDeleted() override { log.push_back("entity_deleted"); }
  void sliderSlid(bool mine) override { log.push_back(mine ? "my_slider" : "other_slider"); }
  void customTimePicked(bool mine) override { log.push_back(mine ? "my_time" : "other_time"); }
  void recordEvent(std::string name) override { log.push_back(name); }
  // The co_return makes this a coroutine, so the page gets a Task to await just as with a real
  // widget update; it has nothing to wait for.
  QCoro::Task<void> updateHomeWidget(std::string label) override {
    log.push_back("widget " + label);
    co_return;
  }
  std::vector<std::string> log;
};

// The copy carries the new location; the entity passed in stays as it was.
Entity withLocation(const Entity& entity, LocationModelPtr location) {
  Entity::Changes changes;
  changes.userLocation = std::move(location);
  return entity.copyWith(changes);
}

// Signs in "u1", whose zone is Asia/Kolkata, with two entities: Alice (e1) in Paris with
// coordinates, and Bob (e2) in Kolkata without. Tests rely on these differences, for example on
// Paris lying behind the user's own zone.
class DetailsPagesTest : public testing::StoreTest {
 protected:
  // The order matters: the base sets up the fakes, then the signed-in user and the server's
  // documents are put in place, and only then does init read them. Acknowledging is switched on
  // before init too, so that tests start with a cloud that answers.
  void SetUp() override {
    StoreTest::SetUp();
    english.setLocale(AppLocale("en"));
    auth->user = SessionUser{"u1", false};
    paris = withLocation(makeEntity("e1", "Alice", {"u1"}),
                         std::make_shared<const TimezoneModel>("Europe/Paris", 48.8566, 2.3522));
    // Alice's tag "work" is stored twice on purpose; the page is expected to show it once.
    seedServer("u1", makeAccount("u1", {"e1", "e2"}, {{"e1", {"work", "trip", "work"}}}),
               makeEntity("u1", "Me", {"u1"}, "Asia/Kolkata"),
               {paris, makeEntity("e2", "Bob", {"u1"}, "Asia/Kolkata")});
    cloud->autoAck = true;
    ASSERT_TRUE(finish(store->init(true)));
  }
  // The scope becomes the page's parent so that the page finds its texts. A page on a test's stack
  // is destroyed before the fixture's scope, and Qt then takes it out of the parent's children, so
  // the scope won't delete it a second time.
  void wire(DetailsPageState& page) {
    page.setParent(&english);
    page.setStore(store);
    page.setEffects(effects);
    page.setSettings(settings);
  }
  bool storeHas(const std::string& id) {
    for (const auto& entity : store->entities())
      if (entity.id() == id) return true;
    return false;
  }
  // The pages read their texts from the scope above them, as under the program's root.
  LocalizationScope english{appLocalizationsDelegates()};
  Entity paris = makeEntity("e1", "Alice", {"u1"});
  std::shared_ptr<RecordedEffects> effects = std::make_shared<RecordedEffects>();
};

TEST_F(DetailsPagesTest, AnEntityInTheArgumentsShowsAtOnceWithItsFacts) {
  DetailsPageState page;
  wire(page);
  page.setTarget("e1", std::make_shared<const Entity>(paris));
  // Checked before startTask: an entity passed along must be there on the first frame, without
  // waiting for a load.
  EXPECT_TRUE(page.hasEntity());
  finish(page.startTask());
  EXPECT_FALSE(page.loading());
  EXPECT_TRUE(page.subscribed());
  EXPECT_EQ(effects->log, (std::vector<std::string>{"entity_viewed", "view EntityDetailsPage"}));
  EXPECT_EQ(page.title(), u"Details");
  EXPECT_EQ(page.name(), u"Alice");
  EXPECT_FALSE(page.showLocationRow());  // a plain zone names no kind
  EXPECT_EQ(page.zoneText(), u"Europe/Paris");
  EXPECT_EQ(page.coordinatesText(), u"48.8566, 2.3522");
  EXPECT_FALSE(page.sunriseText().isEmpty());
  // Paris lies behind Kolkata: a negative difference, drawn red.
  EXPECT_EQ(page.timeDifferenceSign(), -1);
  EXPECT_TRUE(page.timeDifferenceText().startsWith(u'-'))
      << page.timeDifferenceText().toStdString();
  // Stored as work, trip, work: the repeat is dropped, the first order is kept, and the count
  // below follows the shortened list.
  EXPECT_EQ(page.tags(), (QStringList{"work", "trip"}));
  EXPECT_EQ(page.tagCountText(), u"2 tags");
}

// The reference dropdown stands where each language puts the zone in "Offset from UTC".
TEST_F(DetailsPagesTest, TheOffsetPhraseFollowsTheLanguagesOrder) {
  struct Case {
    const char* locale;
    const char* before;
    const char* after;
  };
  // The phrase is split around the zone. English puts the zone last, so all words come before it
  // and the second half is empty; Hindi and Gujarati put it first, so the halves swap.
  for (const Case c : {Case{"en", "Offset from", ""}, Case{"hi", "", "से अंतर"},
                       Case{"gu", "", "થી તફાવત"}, Case{"ar", "الفارق عن", ""}}) {
    LocalizationScope scope{appLocalizationsDelegates()};
    scope.setLocale(AppLocale(c.locale));
    DetailsPageState page;
    page.setParent(&scope);
    const QVariantMap texts = page.texts();
    EXPECT_EQ(texts["entityOffsetFromBefore"].toString(), QString::fromUtf8(c.before)) << c.locale;
    EXPECT_EQ(texts["entityOffsetFromAfter"].toString(), QString::fromUtf8(c.after)) << c.locale;
    page.setParent(nullptr);
  }
}

TEST_F(DetailsPagesTest, OpenedByIdItLoadsOrShowsTheError) {
  struct Case {
    const char* id;
    bool found;
  };
  for (const Case c : {Case{"e2", true}, Case{"nobody", false}}) {
    DetailsPageState page;
    wire(page);
    // No entity is passed, just the id, so the page has to fetch it: "e2" exists on the server and
    // "nobody" does not.
    page.setTarget(c.id, nullptr, false);
    QSignalSpy changes(&page, &DetailsPageState::changed);
    std::vector<bool> loadingSeen;
    // Notes the loading flag at each change signal. The flag is down again when the task ends, so
    // this is the way to see that it was up in between.
    QObject::connect(&page, &DetailsPageState::changed,
                     [&] { loadingSeen.push_back(page.loading()); });
    finish(page.startTask());
    EXPECT_EQ(loadingSeen.front(), true) << c.id;
    EXPECT_FALSE(page.loading()) << c.id;
    EXPECT_EQ(page.hasEntity(), c.found) << c.id;
    EXPECT_EQ(page.error(), c.found ? u"" : u"Failed to get person or place.") << c.id;
    // Holds for the failed load as well: the page keeps listening, which is how an entity that
    // turns up later can still fill it.
    EXPECT_TRUE(page.subscribed()) << c.id;
  }
}

TEST_F(DetailsPagesTest, AFailedLoadIsFilledByTheEntityStoredLater) {
  DetailsPageState page;
  wire(page);
  page.setTarget("e9", nullptr, false);
  finish(page.startTask());
  ASSERT_EQ(page.error(), u"Failed to get person or place.");

  // The entity appears on the server only after the load has failed. The page gets it through its
  // subscription, with no second startTask, and must drop the error by itself.
  cloud->setServerDocument("entities/e9", makeEntity("e9", "Carol", {"u1"}).toJson());
  drainEvents();
  EXPECT_EQ(page.error(), u"");
  EXPECT_FALSE(page.loading());
  ASSERT_TRUE(page.hasEntity());
  EXPECT_EQ(page.name(), u"Carol");
}

TEST_F(DetailsPagesTest, AChangeElsewhereUpdatesTheOpenPage) {
  DetailsPageState page;
  wire(page);
  page.setTarget("e1", std::make_shared<const Entity>(paris));
  finish(page.startTask());
  Entity::Changes renamed;
  renamed.name = "Alicia";
  cloud->setServerDocument("entities/e1", paris.copyWith(renamed).toJson());
  drainEvents();
  EXPECT_EQ(page.name(), u"Alicia");
  // Tags belong to the user's account and not to the entity, so the page has to follow this
  // document as well as "entities/e1".
  cloud->setServerDocument("accounts/u1", makeAccount("u1", {"e1", "e2"}, {}).toJson());
  drainEvents();
  EXPECT_EQ(page.tagCountText(), u"None");
}

TEST_F(DetailsPagesTest, TheUsersOwnPageHasItsTitle) {
  DetailsPageState page;
  wire(page);
  EntityPageArgs args;
  args.id = "u1";
  args.entity = std::make_shared<const Entity>(*store->user());
  args.isMe = true;
  page.setArgs(QVariant::fromValue(args));
  EXPECT_TRUE(page.isMe());
  EXPECT_EQ(page.title(), u"Me");
  // The user's own zone is the reference, so the page compares the zone with itself and the sign
  // is 0.
  EXPECT_EQ(page.timeDifferenceSign(), 0);
}

TEST_F(DetailsPagesTest, ARefusedDeleteKeepsTheEntityAndSaysSo) {
  // The key is the document's path; the fake cloud answers a write to it with this error code.
  cloud->refusePaths["entities/e1"] = "permission-denied";
  DetailsPageState page;
  wire(page);
  page.setTarget("e1", std::make_shared<const Entity>(paris));
  finish(page.startTask());
  // Drops the entries made by opening the page, so that the empty log at the end speaks for the
  // delete alone: a refused delete reports nothing.
  effects->log.clear();
  QSignalSpy failed(&page, &DetailsPageState::deleteFailed);
  EXPECT_FALSE(finish(page.deleteTask()));
  drainEvents();
  ASSERT_EQ(failed.count(), 1);
  EXPECT_EQ(failed.front().front().toString(),
            u"The entry could not be deleted. Please try again.");
  EXPECT_TRUE(storeHas("e1"));
  EXPECT_FALSE(page.deleting());
  EXPECT_TRUE(effects->log.empty());
}

TEST_F(DetailsPagesTest, ADeleteAcknowledgedOrQueuedGoesHome) {
  // Both rounds use the same store, and the first one really removes e1, so the second needs an
  // entity of its own.
  for (const bool offline : {false, true}) {
    SCOPED_TRACE(offline ? "queued" : "acknowledged");
    const std::string id = offline ? "e2" : "e1";
    cloud->autoAck = !offline;
    DetailsPageState page;
    wire(page);
    page.setTarget(id, nullptr);
    finish(page.startTask());
    effects->log.clear();
    std::optional<bool> result;
    std::exception_ptr error;
    // Started without waiting for its end, because the queued delete stays open until the test
    // moves the clock. The result and error are written through the pointers later, so both
    // variables have to outlive the task.
    testing::collect(page.deleteTask(), &result, &error);
    drainEvents();
    if (offline) {
      EXPECT_FALSE(result);  // still waiting for the cloud
      // One second past the server timeout. After that an unanswered delete counts as queued and
      // the task ends with true, though the cloud never acknowledged it.
      timers->advance(AppManager::kServerTimeout + std::chrono::seconds(1));
      drainEvents();
    }
    ASSERT_TRUE(result);
    EXPECT_TRUE(*result);
    EXPECT_FALSE(storeHas(id));
    EXPECT_EQ(effects->log, (std::vector<std::string>{"entity_deleted", "widget Entity deleted"}));
  }
}

TEST_F(DetailsPagesTest, CoordinateSheetStartsFromTheLocationsCoordinates) {
  CoordinateDialogState dialog;
  dialog.setParent(&english);
  dialog.setStore(store);
  dialog.setEntity(
      withLocation(paris, std::make_shared<const TimezoneModel>("Asia/Dubai", 25.2048, 55.2708)));
  EXPECT_EQ(dialog.initialText(), u"25.2048, 55.2708");
  EXPECT_TRUE(dialog.showClear());
  // The same dialog takes another entity: text and clear button must follow the new one and keep
  // nothing of Dubai.
  dialog.setEntity(makeEntity("e2", "Bob", {"u1"}));
  EXPECT_EQ(dialog.initialText(), u"");
  EXPECT_FALSE(dialog.showClear());
  EXPECT_EQ(dialog.validate(""), u"Please select a location.");
  EXPECT_EQ(dialog.validate("90, -180"), u"");
  // The arguments for the edit page carry the entity the dialog holds now, and ask that page to
  // open its location search.
  const auto args = dialog.editArgs().value<EntityPageArgs>();
  EXPECT_EQ(args.id, "e2");
  EXPECT_TRUE(args.openLocationSearch);
  EXPECT_FALSE(args.isMe);
}

TEST_F(DetailsPagesTest, CoordinateSheetSavesWestAsWestAndClears) {
  CoordinateDialogState dialog;
  dialog.setParent(&english);
  dialog.setStore(store);
  dialog.setEntity(makeEntity("e2", "Bob", {"u1"}, "America/Chicago"));
  EXPECT_FALSE(finish(dialog.saveTask("41.88")));  // invalid: nothing written, the sheet stays
  EXPECT_TRUE(finish(dialog.saveTask("41.88, -87.62 W")));
  drainEvents();
  // Reads the store afresh on each call, so the same lambda shows the saved coordinates first and
  // the cleared ones later.
  auto stored = [&] {
    for (const auto& entity : store->entities())
      if (entity.id() == "e2") return entity.userLocation();
    return LocationModelPtr();
  };
  ASSERT_TRUE(stored());
  // The minus sign and the W both say west and must not cancel out: "-87.62 W" is stored as
  // -87.62, not 87.62.
  EXPECT_EQ(stored()->latitude(), 41.88);
  EXPECT_EQ(stored()->longitude(), -87.62);
  EXPECT_FALSE(dialog.busy());

  // The dialog gets the entity as saved, now with coordinates, so that there is something to
  // clear. The lambda's optional lives until the whole statement ends, so the entity inside it
  // outlasts the call.
  dialog.setEntity(*[&] {
    for (const auto& entity : store->entities())
      if (entity.id() == "e2") return std::optional<Entity>(entity);
    return std::optional<Entity>();
  }());
  EXPECT_TRUE(dialog.showClear());
  EXPECT_TRUE(finish(dialog.clearTask()));
  drainEvents();
  EXPECT_EQ(stored()->latitude(), std::nullopt);
  EXPECT_EQ(stored()->longitude(), std::nullopt);
}

TEST_F(DetailsPagesTest, ARefusedCoordinateWriteKeepsTheSheetOpenWithTheError) {
  cloud->refusePaths["entities/e2"] = "permission-denied";
  CoordinateDialogState dialog;
  dialog.setParent(&english);
  dialog.setStore(store);
  dialog.setEntity(makeEntity("e2", "Bob", {"u1"}, "America/Chicago"));
  // The text is valid, so the false result comes from the refused write. The dialog must also
  // leave its busy state, or no second try could start.
  EXPECT_FALSE(finish(dialog.saveTask("41.881832, -87.623177")));
  EXPECT_FALSE(dialog.busy());
  EXPECT_EQ(dialog.writeError(), u"Failed to save changes. Please try again.");

  // Saved again once the cloud takes it: the message goes.
  cloud->refusePaths.clear();
  EXPECT_TRUE(finish(dialog.saveTask("41.881832, -87.623177")));
  EXPECT_EQ(dialog.writeError(), u"");
}

TEST_F(DetailsPagesTest, ACoordinateWriteWhileOneWaitsForTheCloudWritesNothing) {
  // With acknowledging off, the first save stays pending, which is what keeps the dialog busy for
  // the rest of the test.
  cloud->autoAck = false;
  CoordinateDialogState dialog;
  dialog.setParent(&english);
  dialog.setStore(store);
  dialog.setEntity(makeEntity("e2", "Bob", {"u1"}, "America/Chicago"));
  // Counted beforehand and compared as a difference, so writes already pending don't upset the
  // check.
  const std::size_t before = cloud->pending().size();
  // The coroutine's arguments live in its frame; a lambda's captures would not.
  auto writing = [](QCoro::Task<bool> write, std::optional<bool>* into) -> QCoro::Task<void> {
    *into = co_await std::move(write);
  };
  std::optional<bool> first;
  std::optional<bool> second;
  auto saving = writing(dialog.saveTask("41.88, -87.62"), &first);
  drainEvents();
  ASSERT_TRUE(dialog.busy());
  auto clearing = writing(dialog.clearTask(), &second);
  drainEvents();
  // An empty optional is not equal to false, so this also shows that the clear came back at once
  // instead of waiting for the save.
  EXPECT_EQ(second, false);
  EXPECT_TRUE(dialog.busy());
  // One more than before: the save's write alone. The clear was turned away before it reached the
  // cloud.
  EXPECT_EQ(cloud->pending().size(), before + 1);

  // Releases the waiting save, which can now finish with true and end the busy state.
  cloud->ackAll();
  drainEvents();
  EXPECT_EQ(first, true);
  EXPECT_FALSE(dialog.busy());
  EXPECT_EQ(dialog.writeError(), u"");
}

}  // namespace
}  // namespace meridale
