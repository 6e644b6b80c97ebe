/*
 * Checks the QObject face of the store from two sides: from C++, by counting its change signals
 * and reading its properties, and from JavaScript, by running its actions in a QML engine. The
 * first fixture wraps the store of StoreTest in an AppManagerObject, and the script fixture builds
 * on it by publishing that object to the engine as the global "store". Changes travel from the
 * fake cloud through the store to the object, so tests wait or drain the event loop before they
 * read what a cloud change caused.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <qcoro/qcoroqml.h>
#include <QJSEngine>
#include <QQmlEngine>

#include <services/app_manager_object.h>

#include "store_fixture.h"

namespace meridale::testing {
namespace {

class AppManagerObjectTest : public StoreTest {
 protected:
  // Counters are connected before a test starts the store, so the signals of the start are counted
  // too. count(name) returns a slot that raises heard[name]; a signal that has not fired has no
  // entry, which lets a test compare the whole map.
  void SetUp() override {
    StoreTest::SetUp();
    object = std::make_unique<AppManagerObject>(store);
    const auto count = [this](const char* name) { return [this, name] { ++heard[name]; }; };
    QObject::connect(object.get(), &AppManagerObject::uidChanged, count("uid"));
    QObject::connect(object.get(), &AppManagerObject::initializedChanged, count("initialized"));
    QObject::connect(object.get(), &AppManagerObject::onboardedChanged, count("onboarded"));
    QObject::connect(object.get(), &AppManagerObject::accountChanged, count("account"));
    QObject::connect(object.get(), &AppManagerObject::userChanged, count("user"));
    QObject::connect(object.get(), &AppManagerObject::entitiesChanged, count("entities"));
    QObject::connect(object.get(), &AppManagerObject::syncingChanged, count("syncing"));
  }
  void TearDown() override {
    // The object goes first, because it is attached to the store that the base fixture tears down.
    object.reset();
    StoreTest::TearDown();
  }

  std::unique_ptr<AppManagerObject> object;
  std::map<std::string, int> heard;
};

TEST_F(AppManagerObjectTest, EachPropertySignalsOncePerChangeAndNeverWithoutOne) {
  seedCache("u1", makeAccount("u1", {"e1", "e2"}), makeEntity("u1", "Me", {"u1"}),
            {makeEntity("e1", "Alice", {"u1"}), makeEntity("e2", "Bob", {"u1"})});
  auth->user = SessionUser{"u1", false};
  seedServer("u1", makeAccount("u1", {"e1", "e2"}), makeEntity("u1", "Me", {"u1"}),
             {makeEntity("e1", "Alice", {"u1"}), makeEntity("e2", "Bob", {"u1"})});
  EXPECT_TRUE(finish(store->init(false)));
  ASSERT_TRUE(waitUntil([&] { return !store->syncing(); }));
  // Lets snapshots still queued in the fake arrive, so that a needless second signal would show up
  // in the counts below.
  drainEvents();
  // The cache start changes each once; the cloud's equal data changes nothing more.
  EXPECT_EQ(heard, (std::map<std::string, int>{{"uid", 1},
                                               {"initialized", 1},
                                               {"onboarded", 1},
                                               {"account", 1},
                                               {"user", 1},
                                               {"entities", 1},
                                               {"syncing", 1}}));
  EXPECT_EQ(object->uid(), "u1");
  EXPECT_TRUE(object->onboarded());
  EXPECT_EQ(object->entityCount(), 2);
  EXPECT_EQ(object->account()->entityIds(), (std::vector<std::string>{"e1", "e2"}));
  EXPECT_EQ(object->user()->name(), "Me");

  // Lists and records are shared, not copied, from one read to the next.
  EXPECT_TRUE(object->entities().sharesWith(object->entities()));
  EXPECT_EQ(object->account(), object->account());

  // A reorder changes the account and the list, once each.
  heard.clear();
  // Without this the reorder's write would stay queued in the fake until the test acknowledged it.
  cloud->autoAck = true;
  EXPECT_TRUE(finish(store->setEntityIdsOrder({"e2", "e1"})));
  drainEvents();
  EXPECT_EQ(heard["account"], 1);
  EXPECT_EQ(heard["entities"], 1);
  // Reading a name that was not heard inserts a zero, so this also holds when the entry is
  // missing.
  EXPECT_EQ(heard["onboarded"], 0);
  EXPECT_EQ(object->entities().front().id(), "e2");
}

TEST_F(AppManagerObjectTest, ThePropertiesAreReadableByName) {
  EXPECT_TRUE(finish(store->init(true)));
  EXPECT_EQ(object->property("initialized").toBool(), true);
  EXPECT_EQ(object->property("notOnboarded").toBool(), true);
  EXPECT_EQ(object->property("uid").toString(), QString());
  EXPECT_EQ(object->property("entityCount").toInt(), 0);
  // QObject::property() gives an invalid variant for an unknown name, so validity shows that the
  // list is exposed.
  EXPECT_TRUE(object->property("entities").isValid());
}

// The views call the actions from JavaScript and get the result through `then`.
class AppManagerObjectScriptTest : public AppManagerObjectTest {
 protected:
  void SetUp() override {
    AppManagerObjectTest::SetUp();
    QCoro::Qml::registerTypes();
    engine = std::make_unique<QQmlEngine>();
    // The object has no parent, so newQObject() would otherwise let the engine's garbage collector
    // delete it, although the fixture's unique_ptr owns it.
    QJSEngine::setObjectOwnership(object.get(), QJSEngine::CppOwnership);
    engine->globalObject().setProperty("store", engine->newQObject(object.get()));
  }
  void TearDown() override {
    // The engine's global "store" refers to the object, so the engine has to go before the base
    // fixture destroys it.
    engine.reset();
    AppManagerObjectTest::TearDown();
  }

  // Runs `call` (an expression giving a task) and waits for what its `then` receives.
  QJSValue answerOf(const QString& call) {
    // Each run resets the globals answered and answer, so calls must follow one another and not
    // overlap. A call that throws shows up as an error in started, while the result arrives later,
    // once waitUntil() lets the event loop run. The result also stays in the global answer for
    // later scripts.
    const QJSValue started =
        engine->evaluate("var answered = false; var answer; (" + call +
                         ").then(function (value) { answer = value; answered = true; })");
    EXPECT_FALSE(started.isError()) << started.toString().toStdString();
    EXPECT_TRUE(waitUntil([&] { return engine->globalObject().property("answered").toBool(); }));
    return engine->globalObject().property("answer");
  }

  // Starts from the server's data alone, with no cache, and has writes acknowledged at once from
  // then on. The account begins with the order e1, e2 and the tag "work" on e1.
  void startSignedIn() {
    auth->user = SessionUser{"u1", false};
    seedServer("u1", makeAccount("u1", {"e1", "e2"}, EntityTags{{{"e1", {"work"}}}}),
               makeEntity("u1", "Me", {"u1"}),
               {makeEntity("e1", "Alice", {"u1"}), makeEntity("e2", "Bob", {"u1"})});
    EXPECT_TRUE(finish(store->init(true)));
    cloud->autoAck = true;
  }

  std::unique_ptr<QQmlEngine> engine;
};

// The steps build on one another: after the reorder to e2, e1, entityAt(0) is Bob and entityAt(1)
// is Alice, so the tags ['home', 'home'] go to e1, where they replace "work" by a single "home".
TEST_F(AppManagerObjectScriptTest, ActionsAnswerThroughThen) {
  startSignedIn();
  EXPECT_EQ(engine->evaluate("store.entityIds.join(',')").toString(), "e1,e2");

  EXPECT_TRUE(answerOf("store.setEntityIdsOrder(['e2', 'e1'])").toBool());
  EXPECT_EQ(object->entityIds(), (QStringList{"e2", "e1"}));

  // A record from the properties goes back in as it is, or as its JSON map with changes.
  EXPECT_EQ(engine->evaluate("store.toMap(store.entityAt(0)).name").toString(), "Bob");
  EXPECT_TRUE(answerOf("store.updateEntity((function () { var e = store.toMap(store.entityAt(0));"
                       " e.name = 'Robert'; return e; })(), true)")
                  .toBool());
  // The list follows once the listener brings the change.
  EXPECT_TRUE(waitUntil([&] { return object->entities().front().name() == "Robert"; }));

  EXPECT_EQ(answerOf("store.saveEntityThenTags(store.entityAt(1), ['home', 'home'])").toInt(),
            static_cast<int>(AppManagerObject::SaveResult::Saved));
  EXPECT_EQ(*object->account()->tags().find("e1"), (std::vector<std::string>{"home"}));

  EXPECT_TRUE(answerOf("store.setTagsForEntity('e2', ['gym'])").toBool());
  EXPECT_EQ(*object->account()->tags().find("e2"), (std::vector<std::string>{"gym"}));

  const QJSValue found = answerOf("store.getEntityById('e1')");
  // Uses the global answer left by the call before, so it has to run before the next answerOf().
  EXPECT_EQ(engine->evaluate("store.toMap(answer).id").toString(), "e1");
  EXPECT_TRUE(answerOf("store.getEntityById('nobody')").isNull());
  (void)found;

  EXPECT_TRUE(answerOf("store.deleteEntity('e1', true)").toBool());
  EXPECT_EQ(object->entityIds(), (QStringList{"e2"}));
}

// Bad arguments must still give a task that answers false; an exception or a plain value would
// break the then() in answerOf(). Saving with tags is checked apart, because it answers with a
// SaveResult and not a boolean.
TEST_F(AppManagerObjectScriptTest, WhatCannotBeReadAnswersFalseAndChangesNothing) {
  startSignedIn();
  const auto before = object->entities();
  const char* const calls[] = {
      "store.updateEntity({name: 'no id'})",
      "store.updateEntity(42)",
      "store.updateUser('me')",
      "store.updateAccount({entityIds: 'not a list'})",
      "store.deleteEntity('unknown-id')",
      "store.updateManualUserLocation({kind: 'nowhere'})",
  };
  for (const char* call : calls) {
    SCOPED_TRACE(call);
    EXPECT_EQ(answerOf(call).toBool(), false);
  }
  EXPECT_EQ(answerOf("store.saveEntityThenTags({})").toInt(),
            static_cast<int>(AppManagerObject::SaveResult::EntityFailed));
  EXPECT_EQ(object->entities(), before);
}

TEST_F(AppManagerObjectTest, FollowsTheStoreItIsGivenAndSignalsOnlyWhatDiffers) {
  auth->user = SessionUser{"u1", false};
  seedServer("u1", makeAccount("u1", {"e1"}), makeEntity("u1", "Me", {"u1"}),
             {makeEntity("e1", "Alice", {"u1"})});
  EXPECT_TRUE(finish(store->init(true)));
  drainEvents();

  // Without a store: a store's initial values, and actions answer false.
  heard.clear();
  object->setStore(nullptr);
  EXPECT_FALSE(object->initialized());
  // The initial value of syncing is true while the started store has false, so detaching signals
  // this property as well.
  EXPECT_TRUE(object->syncing());
  EXPECT_EQ(object->uid(), QString());
  EXPECT_EQ(object->entityCount(), 0);
  EXPECT_EQ(object->account(), nullptr);
  EXPECT_EQ(heard, (std::map<std::string, int>{{"uid", 1},
                                               {"initialized", 1},
                                               {"onboarded", 1},
                                               {"account", 1},
                                               {"user", 1},
                                               {"entities", 1},
                                               {"syncing", 1}}));

  // Back on the store: its values again, and its later changes are heard.
  heard.clear();
  object->setStore(store);
  EXPECT_TRUE(object->onboarded());
  EXPECT_EQ(heard["onboarded"], 1);
  heard.clear();
  object->setStore(store);
  // Giving it the same store again changes no value, so no signal may fire.
  EXPECT_TRUE(heard.empty());
  // Set straight in the store's state and read without draining, so the object has to follow it at
  // once.
  store->state().minAppVersion.set("9.0.0");
  EXPECT_EQ(object->minAppVersion(), "9.0.0");
}

}  // namespace
}  // namespace meridale::testing
