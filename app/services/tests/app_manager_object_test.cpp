#include <gtest/gtest.h>

#include <map>
#include <string>

#include <services/app_manager_object.h>

#include "store_fixture.h"

namespace meridale::testing {
namespace {

class AppManagerObjectTest : public StoreTest {
 protected:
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
  cloud->autoAck = true;
  EXPECT_TRUE(finish(store->setEntityIdsOrder({"e2", "e1"})));
  drainEvents();
  EXPECT_EQ(heard["account"], 1);
  EXPECT_EQ(heard["entities"], 1);
  EXPECT_EQ(heard["onboarded"], 0);
  EXPECT_EQ(object->entities().front().id(), "e2");
}

TEST_F(AppManagerObjectTest, ThePropertiesAreReadableByName) {
  EXPECT_TRUE(finish(store->init(true)));
  EXPECT_EQ(object->property("initialized").toBool(), true);
  EXPECT_EQ(object->property("notOnboarded").toBool(), true);
  EXPECT_EQ(object->property("uid").toString(), QString());
  EXPECT_EQ(object->property("entityCount").toInt(), 0);
  EXPECT_TRUE(object->property("entities").isValid());
}

}  // namespace
}  // namespace meridale::testing
