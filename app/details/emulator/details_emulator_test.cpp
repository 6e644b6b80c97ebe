#include <gtest/gtest.h>
#include <QSignalSpy>

#include "details/details_page_state.h"
#include "emulator_store_fixture.h"
#include "l10n/localization_scope.h"
#include "l10n/localizations_delegate.h"

namespace meridale::testing {
namespace {

class SilentEffects : public DetailsPageEffects {
 public:
  void screenView(std::string, std::string) override {}
  void entityViewed() override {}
  void entityDeleted() override { ++deleted; }
  void sliderSlid(bool) override {}
  void customTimePicked(bool) override {}
  void recordEvent(std::string) override {}
  QCoro::Task<void> updateHomeWidget(std::string) override { co_return; }
  int deleted = 0;
};

class DetailsOnEmulatorTest : public EmulatorStoreTest {
 protected:
  void SetUp() override {
    EmulatorStoreTest::SetUp();
    startStore(ClientMode::memory);
  }
};

// The rules refuse deleting an entity that does not list the user: the page must not report it
// gone, and the entity stays on the server.
TEST_F(DetailsOnEmulatorTest, ADeleteRefusedByTheRulesKeepsTheEntityAndSaysSo) {
  if (HasFatalFailure()) return;
  const auto foreign = makeEntity("f-" + uid, "Nobody's", {"someone-else"});
  runTask(owner->doc("entities/" + foreign.id()).set(foreign.toJson()));
  auto effects = std::make_shared<SilentEffects>();
  // The page reads its texts from the scope above it, as under the program's root.
  LocalizationScope english{appLocalizationsDelegates()};
  english.setLocale(AppLocale("en"));
  DetailsPageState page;
  page.setParent(&english);
  page.setStore(store);
  page.setEffects(effects);
  page.setSettings(settings);
  page.setTarget(foreign.id(), std::make_shared<const Entity>(foreign));
  await(page.startTask());
  QSignalSpy failed(&page, &DetailsPageState::deleteFailed);
  EXPECT_FALSE(await(page.deleteTask()));
  ASSERT_EQ(failed.count(), 1);
  EXPECT_EQ(failed.front().front().toString(),
            u"The entry could not be deleted. Please try again.");
  EXPECT_EQ(effects->deleted, 0);
  EXPECT_EQ(Entity::fromJson(read("entities/" + foreign.id())), foreign);
}

// The user's own shared entity goes, and the page may go home.
TEST_F(DetailsOnEmulatorTest, AnAcceptedDeleteGoesHome) {
  if (HasFatalFailure()) return;
  auto effects = std::make_shared<SilentEffects>();
  DetailsPageState page;
  page.setStore(store);
  page.setEffects(effects);
  page.setSettings(settings);
  page.setTarget(shared.id(), std::make_shared<const Entity>(shared));
  await(page.startTask());
  EXPECT_TRUE(await(page.deleteTask()));
  EXPECT_EQ(effects->deleted, 1);
  EXPECT_TRUE(read("entities/" + shared.id()).is_null());
}

}  // namespace
}  // namespace meridale::testing
