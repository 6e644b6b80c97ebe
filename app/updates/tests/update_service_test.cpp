/*
 * Runs the update service against in-memory fakes of the updater facility, the changelog source
 * and the presenter. The fixture hands the service lambdas that read its own fields, so a test
 * changes a field and the next call into the service sees it. Requests end up as text in the fake
 * facility's call list; events come back through onUpdaterEvent and show in the log, the quit
 * counter and the told outcomes. The fakes finish without suspending, so effects are visible as
 * soon as a call returns. Events that pass through the facility reach a service after
 * initAutoUpdater has registered it; other tests call the listener directly.
 */
#include "updates/update_service.h"
#include "updates/update_startup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <l10n/locale_lookup.h>
#include <state/service_registry.h>

#include <tazel_logger_testing/log_recorder.h>
#include <test_support/run_task.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace meridale {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::runTask;

// Records what the service asks of the facility; `failAt` makes that call throw.
class FakeFacility final : public UpdateFacility {
 public:
  // Holds the call's name and, where it matters, its argument, in call order. A call that fails is
  // in the list too.
  std::vector<std::string> calls;
  // Raw pointers, not owned: a listener has to remove itself before it is destroyed, or the next
  // answered check calls into freed memory.
  std::vector<UpdateListener*> listeners;
  // Compared as a prefix, so "setFeedURL" matches the recorded call with the address behind it.
  // Empty lets all calls succeed.
  std::string failAt;
  // What a check reports to the listeners, as the facility would while it runs.
  std::optional<UpdateEvent> answer;

  // Recording comes first, so a registration made to fail leaves the listener list as it was.
  QCoro::Task<void> addUpdaterListener(UpdateListener* listener) override {
    record("addUpdaterListener");
    listeners.push_back(listener);
    co_return;
  }
  QCoro::Task<void> removeUpdaterListener(UpdateListener* listener) override {
    record("removeUpdaterListener");
    // Removes every entry equal to the pointer and does nothing when there is none.
    std::erase(listeners, listener);
    co_return;
  }
  QCoro::Task<void> setFeedURL(QUrl feed) override {
    record("setFeedURL " + feed.toString().toStdString());
    co_return;
  }
  QCoro::Task<void> setScheduledCheckInterval(std::chrono::seconds interval) override {
    record("setScheduledCheckInterval " + std::to_string(interval.count()));
    co_return;
  }
  QCoro::Task<void> checkForUpdates(bool inBackground) override {
    // Both spellings begin with "checkForUpdates", so that value of `failAt` breaks background and
    // foreground checks alike.
    record(inBackground ? "checkForUpdates background" : "checkForUpdates foreground");
    if (answer) {
      // Walks a copy, so a listener that adds or removes itself while handling the event does not
      // invalidate the loop.
      for (UpdateListener* listener : std::vector<UpdateListener*>(listeners)) {
        listener->onUpdaterEvent(*answer);
      }
    }
    // With no other coroutine keyword in the body, this line is what makes the function a
    // coroutine; a throw in record() then reaches the caller on awaiting the task.
    co_return;
  }

 private:
  void record(const std::string& call) {
    calls.push_back(call);
    // rfind with position 0 tests for a prefix. An empty `failAt` is a prefix of any call, hence
    // the second condition.
    if (call.rfind(failAt, 0) == 0 && !failAt.empty()) throw std::runtime_error("facility down");
  }
};

class FakeChangelogs final : public ChangelogSource {
 public:
  std::optional<Changelog> latestNote;
  bool fail = false;
  // As a coroutine it hands "offline" to whoever awaits the task, which is how a failed read
  // reaches the service.
  QCoro::Task<std::optional<Changelog>> latest() override {
    if (fail) throw std::runtime_error("offline");
    co_return latestNote;
  }
};

class FakePresenter final : public ChangelogPresenter {
 public:
  // False plays a program whose root view does not exist yet.
  bool context = true;
  std::vector<std::string> shown;
  bool hasContext() const override { return context; }
  void showWhatsNew(const Changelog& changelog) override {
    shown.push_back("whats-new " + changelog.version());
  }
  // Completes at once instead of waiting for the user, so a test can run the whole fetch to its
  // end.
  QCoro::Task<void> showChangelogError() override {
    shown.push_back("error dialog");
    co_return;
  }
};

class UpdateServiceTest : public ::testing::Test {
 protected:
  // Runs after the members are built, so whatever the service's constructor might log is not in
  // the recorder.
  void SetUp() override { log = testing::LogRecorder::install(); }
  // The logger is shared by the whole process; without the reset this test's recorder would carry
  // over into the next one.
  void TearDown() override { TazelLogger::resetForTesting(); }

  // Each call gives a fresh set around the same fakes, so a second service built from it shares
  // the facility, the presenter and `told` with the first. The lambdas capture the fixture, which
  // must outlive any service made here.
  UpdateService::Dependencies dependencies() {
    return {.facility = facility,
            .feed = QUrl("https://downloads.test/meridale/releases/windows/appcast.xml"),
            .minAppVersion = [this] { return minimum; },
            .installedVersion = [this] { return installed; },
            .changelogs = changelogs,
            .presenter = presenter,
            .quitForUpdate = [this] { ++quits; },
            .tellCheckOutcome =
                [this](UpdateCheckOutcome outcome, const std::string& version) {
                  told.emplace_back(outcome, version);
                }};
  }

  std::shared_ptr<FakeFacility> facility = std::make_shared<FakeFacility>();
  std::shared_ptr<FakeChangelogs> changelogs = std::make_shared<FakeChangelogs>();
  std::shared_ptr<FakePresenter> presenter = std::make_shared<FakePresenter>();
  std::optional<std::string> minimum;
  std::string installed = "2.1.0+73";
  int quits = 0;
  std::vector<std::pair<UpdateCheckOutcome, std::string>> told;
  std::shared_ptr<testing::LogRecorder> log;
  // Declared last on purpose: dependencies() copies the shared pointers above, which must already
  // be set, and on destruction the service goes first, while the fields its lambdas read still
  // exist.
  UpdateService service{dependencies()};
};

TEST_F(UpdateServiceTest, BuildUsesTheFacility) {
  // The channel is fixed for the build, so this expectation holds in a build for that channel and
  // fails in one for a store.
  EXPECT_EQ(distributionChannel, DistributionChannel::firebase);
  EXPECT_TRUE(UpdateService::usesSparkle());
  EXPECT_FALSE(isFromStore(DistributionChannel::firebase));
  EXPECT_TRUE(isFromStore(DistributionChannel::microsoftStore));
  EXPECT_FALSE(service.unsupportedVersion());
  EXPECT_FALSE(service.newVersionAvailable());
}

TEST_F(UpdateServiceTest, InitRegistersThenSetsFeedThenHourlySchedule) {
  runTask(service.initAutoUpdater());
  // ElementsAre checks order and number together, so an extra call fails the test as well. The
  // interval is in seconds: 3600 is one hour.
  EXPECT_THAT(facility->calls,
              ElementsAre("addUpdaterListener",
                          "setFeedURL https://downloads.test/meridale/releases/windows/appcast.xml",
                          "setScheduledCheckInterval 3600"));
  EXPECT_THAT(facility->listeners, ElementsAre(&service));

  // Both entry points lead to the same foreground check, which is why the last two recorded calls
  // are equal.
  runTask(service.checkForUpdatesExplicitly());
  runTask(service.goToUpdateSource());
  EXPECT_EQ(facility->calls.back(), "checkForUpdates foreground");
  EXPECT_EQ(facility->calls.end()[-2], "checkForUpdates foreground");
}

TEST_F(UpdateServiceTest, FailuresOfTheFacilityAreLoggedNotThrown) {
  facility->failAt = "setFeedURL";
  runTask(service.initAutoUpdater());
  EXPECT_EQ(facility->calls.size(), 2u);  // the schedule is not set after the failure
  // Replaces the earlier prefix, so from here on it is the check that fails and not the feed.
  facility->failAt = "checkForUpdates";
  runTask(service.checkForUpdatesExplicitly());
  EXPECT_THAT(log->messages(LogLevel::error),
              ElementsAre("Failed to initialize Sparkle auto updater",
                          "Failed to check for updates via Sparkle"));
  for (const LogEntry& entry : log->entries) {
    // Stops the test before the next line dereferences an entry without an error.
    ASSERT_TRUE(entry.error);
    EXPECT_EQ(entry.error->message, "facility down");
  }
}

TEST_F(UpdateServiceTest, ACheckTheUserAskedForTellsHowItEnded) {
  AppcastItem item;
  item.versionString = "2.2.0+90";
  // `answer` and `failAt` set up the facility, `outcome` and `version` are what the user must be
  // told, and `what` names the case when an expectation fails.
  struct Case {
    const char* what;
    std::optional<UpdateEvent> answer;
    std::string failAt;
    UpdateCheckOutcome outcome;
    std::string version;
  };
  const Case cases[] = {
      {"nothing newer", UpdateEvent{.kind = "update-not-available"}, "",
       UpdateCheckOutcome::upToDate, ""},
      {"a new version", UpdateEvent{.kind = "update-available", .appcastItem = item}, "",
       UpdateCheckOutcome::newVersion, "2.2.0+90"},
      {"the feed failed", UpdateEvent{.kind = "error", .error = "feed unreachable"}, "",
       UpdateCheckOutcome::failed, ""},
      {"the facility failed", std::nullopt, "checkForUpdates", UpdateCheckOutcome::failed, ""},
  };
  // Registers the service as a listener. Without it the fake would deliver its answers to nobody
  // and the first three cases would be told nothing.
  runTask(service.initAutoUpdater());
  for (const Case& c : cases) {
    told.clear();
    facility->answer = c.answer;
    facility->failAt = c.failAt;
    runTask(service.checkForUpdatesExplicitly());
    // Exactly one outcome per request: none would leave the user waiting, two would announce the
    // same check twice.
    ASSERT_EQ(told.size(), 1u) << c.what;
    EXPECT_EQ(told[0].first, c.outcome) << c.what;
    EXPECT_EQ(told[0].second, c.version) << c.what;
  }
  // A scheduled check tells nobody.
  told.clear();
  // The last case left "checkForUpdates" here, which would make the background check below throw
  // before it delivers its event.
  facility->failAt.clear();
  facility->answer = UpdateEvent{.kind = "update-not-available"};
  // Asks the facility directly, as its own schedule would, so the service gets the event without a
  // request from the user behind it.
  runTask(facility->checkForUpdates(true));
  EXPECT_THAT(told, IsEmpty());

  // Without a feed the facility is not asked; the user hears that no feed is set, and nothing
  // goes to crash reporting as an error.
  UpdateService::Dependencies noFeed = dependencies();
  noFeed.feed = QUrl();
  UpdateService unfed(std::move(noFeed));
  // The facility is shared with the service above and has calls already, so the test compares the
  // number before and after.
  const std::size_t calls = facility->calls.size();
  // The failed cases above have logged errors, which would break the last expectation.
  log->entries.clear();
  runTask(unfed.goToUpdateSource());
  EXPECT_EQ(facility->calls.size(), calls);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].first, UpdateCheckOutcome::noFeed);
  EXPECT_THAT(log->messages(LogLevel::error), IsEmpty());
}

// `level` is none when the event must leave no log entry at all; `quits` counts how often the
// program is asked to quit.
struct ReactionCase {
  UpdateEvent event;
  std::optional<LogLevel> level;
  std::string message;
  int quits = 0;
};

TEST_F(UpdateServiceTest, ReactsToEachKindOfEvent) {
  AppcastItem item;
  item.versionString = "2.2.0+90";
  // The cases with missing data fix the fallback texts: an error without text reads "unknown", an
  // available update without an item reads "?". An unknown kind is ignored without a log entry.
  const std::vector<ReactionCase> cases = {
      {{.kind = "error", .error = "feed unreachable"},
       LogLevel::error,
       "Sparkle reported an error: feed unreachable"},
      {{.kind = "error"}, LogLevel::error, "Sparkle reported an error: unknown"},
      {{.kind = "checking-for-update"},
       LogLevel::info,
       "Sparkle is checking the appcast for updates."},
      {{.kind = "update-available", .appcastItem = item},
       LogLevel::info,
       "Sparkle found version 2.2.0+90."},
      {{.kind = "update-available"}, LogLevel::info, "Sparkle found version ?."},
      {{.kind = "update-not-available"}, LogLevel::info, "Sparkle found no newer version."},
      {{.kind = "update-downloaded", .appcastItem = item},
       LogLevel::info,
       "Sparkle downloaded version 2.2.0+90."},
      {{.kind = "before-quit-for-update"},
       LogLevel::info,
       "WinSparkle is installing an update; quitting so it can replace the exe.",
       1},
      {{.kind = "something-else"}, std::nullopt, ""},
  };
  QSignalSpy unsupported(&service, &UpdateService::unsupportedVersionStream);
  QSignalSpy available(&service, &UpdateService::newVersionAvailableStream);
  for (const ReactionCase& c : cases) {
    log->entries.clear();
    quits = 0;
    // Goes straight to the listener method, so no registration with the facility is needed.
    service.onUpdaterEvent(c.event);
    if (c.level) {
      ASSERT_EQ(log->entries.size(), 1u) << c.event.kind;
      EXPECT_EQ(log->entries[0].level, *c.level) << c.event.kind;
      EXPECT_EQ(log->entries[0].message, c.message);
    } else {
      EXPECT_THAT(log->entries, IsEmpty()) << c.event.kind;
    }
    EXPECT_EQ(quits, c.quits) << c.event.kind;
  }
  // No event changes a flag.
  EXPECT_EQ(unsupported.count(), 0);
  // This covers "update-available" too: finding a version is logged but leaves the new-version
  // flag alone.
  EXPECT_EQ(available.count(), 0);
}

struct GateCase {
  std::string minimum;
  bool locks;
};

// Each parameter runs with a new fixture, so the lock starts out unset and a case cannot inherit
// it from the one before.
class VersionGateTest : public UpdateServiceTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(VersionGateTest, ComparesTheWholeInstalledVersion) {
  minimum = GetParam().minimum;
  service.checkAppVersion();
  // With 2.1.0+73 installed, a minimum of 2.1.0+80 locks because build 73 is below 80, while
  // 2.0.9+999 does not: 2.0.9 is already lower than 2.1.0, so its build number does not matter.
  EXPECT_EQ(service.unsupportedVersion(), GetParam().locks) << GetParam().minimum;
  // A version that cannot be read leaves the flag unset and would pass as "not locked"; the empty
  // error log rules that out.
  EXPECT_THAT(log->messages(LogLevel::error), IsEmpty());
}

// Installed: 2.1.0+73. The build number counts, so a lower one never locks this build.
INSTANTIATE_TEST_SUITE_P(Installed2_1_0_73, VersionGateTest,
                         ::testing::Values(GateCase{"2.1.1", true}, GateCase{"2.1.0", false},
                                           GateCase{"2.1.0-beta", false},
                                           GateCase{"2.1.0+80", true}, GateCase{"2.1.0+1", false},
                                           GateCase{"2.1.0+73", false},
                                           GateCase{"3.0.0-alpha", true},
                                           GateCase{"2.0.9+999", false}));

TEST_F(UpdateServiceTest, LockIsLiftedOnlyWhenTheMinimumIsLowered) {
  QSignalSpy stream(&service, &UpdateService::unsupportedVersionStream);
  service.checkAppVersion();  // no minimum, not locked: nothing happens
  EXPECT_EQ(stream.count(), 0);

  minimum = "2.1.1";
  service.checkAppVersion();
  service.checkAppVersion();  // every write is announced, also an unchanged one
  EXPECT_EQ(stream.count(), 2);

  minimum.reset();  // gone from the cloud: the lock stays for this run
  service.checkAppVersion();
  EXPECT_TRUE(service.unsupportedVersion());

  minimum = "2.1.0";
  service.checkAppVersion();
  EXPECT_FALSE(service.unsupportedVersion());
  service.checkAppVersion();  // already unlocked: no event
  // Two writes of true for 2.1.1, none while the minimum was missing, one write of false for 2.1.0
  // and none for the repeated check make three.
  ASSERT_EQ(stream.count(), 3);
  EXPECT_EQ(stream.at(2).at(0).toBool(), false);
}

TEST_F(UpdateServiceTest, UnreadableVersionsAreLoggedAndKeepTheFlags) {
  // Locks first, so that a flag that was kept can be told from one that was never set.
  minimum = "2.1.1";
  service.checkAppVersion();
  ASSERT_TRUE(service.unsupportedVersion());
  // Created after the lock, so it counts just the signals that the two unreadable versions might
  // cause.
  QSignalSpy stream(&service, &UpdateService::unsupportedVersionStream);

  minimum = "2.1";
  service.checkAppVersion();
  // Readable again and low enough to lift the lock, so this second failure comes from the
  // installed version.
  minimum = "2.1.0";
  installed = "";  // no package information
  service.checkAppVersion();
  EXPECT_TRUE(service.unsupportedVersion());
  EXPECT_EQ(stream.count(), 0);
  EXPECT_THAT(log->messages(LogLevel::error),
              ElementsAre("Failed to check app version", "Failed to check app version"));
  // The message quotes the version that could not be read, which tells the two otherwise equal log
  // entries apart.
  EXPECT_THAT(log->entries[0].error->message, ::testing::HasSubstr("\"2.1\""));
}

TEST_F(UpdateServiceTest, TheViewsDismissalIsAnnounced) {
  QSignalSpy stream(&service, &UpdateService::newVersionAvailableStream);
  // Writes through the Qt property by name, as a QML view does. The flag is already false, so this
  // also shows that an unchanged write is announced.
  service.setProperty("newVersionAvailable", false);
  ASSERT_EQ(stream.count(), 1);
  EXPECT_FALSE(stream.at(0).at(0).toBool());
}

TEST_F(UpdateServiceTest, DisposeLeavesTheFacilityAndClosesTheStreams) {
  runTask(service.initAutoUpdater());
  runTask(service.onDispose());
  EXPECT_EQ(facility->calls.back(), "removeUpdaterListener");
  EXPECT_THAT(facility->listeners, IsEmpty());
  // Spies made after the dispose see just what the two setters below would emit.
  QSignalSpy unsupported(&service, &UpdateService::unsupportedVersionStream);
  QSignalSpy available(&service, &UpdateService::newVersionAvailableStream);
  service.setUnsupportedVersion(true);
  service.setNewVersionAvailable(false);
  EXPECT_EQ(unsupported.count() + available.count(), 0);
  // After the dispose the setter still stores the value; it is the signal that stops.
  EXPECT_TRUE(service.unsupportedVersion());
}

TEST_F(UpdateServiceTest, AServiceDestroyedWithoutDisposeLeavesTheFacility) {
  {
    UpdateService transient(dependencies());
    runTask(transient.initAutoUpdater());
    // The fixture's own service was not initialized, so the one listener is the transient service.
    EXPECT_EQ(facility->listeners.size(), 1u);
  }
  // The destructor has to take its pointer out of the facility, which lives on and would otherwise
  // call a destroyed object.
  EXPECT_THAT(facility->listeners, IsEmpty());
}

// `result` is false when the read fails and true otherwise, even if nothing could be shown.
struct ChangelogCase {
  std::string name;
  std::optional<std::string> latest;  // version of the newest note
  bool fail;
  bool context;
  bool result;
  std::vector<std::string> shown;
};

TEST_F(UpdateServiceTest, LatestChangelogIsShownOrItsErrorReported) {
  const std::vector<ChangelogCase> cases = {
      {"newest shown", "2.2.0", false, true, true, {"whats-new 2.2.0"}},
      {"none in the cloud", std::nullopt, false, true, true, {}},
      {"no root view", "2.2.0", false, false, true, {}},
      {"read fails", std::nullopt, true, true, false, {"error dialog"}},
      {"read fails without a root view", std::nullopt, true, false, false, {}},
  };
  for (const ChangelogCase& c : cases) {
    log->entries.clear();
    presenter->shown.clear();
    presenter->context = c.context;
    changelogs->fail = c.fail;
    // Clears the note of the case before; otherwise "none in the cloud" would still find 2.2.0.
    changelogs->latestNote.reset();
    if (c.latest) changelogs->latestNote.emplace(*c.latest, "**New**", TimePoint{});
    EXPECT_EQ(runTask(service.fetchAndShowLatestChangelog()), c.result) << c.name;
    EXPECT_EQ(presenter->shown, c.shown) << c.name;
    // The error is logged with and without a root view; the missing view suppresses just the
    // dialog.
    EXPECT_EQ(log->messages(LogLevel::error),
              c.fail ? std::vector<std::string>{"Failed to fetch latest changelog"}
                     : std::vector<std::string>{})
        << c.name;
  }
}

TEST_F(UpdateServiceTest, TheMenuCommandsRunOnTheServiceRegisteredWhenChosen) {
  ServiceRegistry registry;
  // Made before the service, as the tray's menu is: chosen then, they do nothing.
  const UpdateCommands commands = updateCommandsIn(registry);
  // No service is registered yet, so the command must return quietly instead of failing on the
  // lookup.
  commands.checkForUpdates();
  commands.showWhatsNew();
  EXPECT_THAT(facility->calls, IsEmpty());
  EXPECT_THAT(presenter->shown, IsEmpty());
  changelogs->latestNote.emplace("2.2.0", "**New**", TimePoint{});
  registry.registerSingleton(std::make_shared<UpdateService>(dependencies()));
  commands.checkForUpdates();
  commands.showWhatsNew();
  // A single entry shows that the earlier choice was dropped and not kept for the service that
  // came later.
  EXPECT_THAT(facility->calls, ElementsAre("checkForUpdates foreground"));
  EXPECT_THAT(presenter->shown, ElementsAre("whats-new 2.2.0"));
}

// The notice of a staged update speaks the language chosen when it is shown, not the system's.
class ShownNotifications final : public DesktopNotifications {
 public:
  std::vector<DesktopNotification> shown;
  // Ignores the listeners, so no click or closing is ever played back.
  void connect(ActivatedListener, ClosedListener) override {}
  bool isAvailable() override { return true; }
  QCoro::Task<quint32> show(DesktopNotification notification) override {
    shown.push_back(std::move(notification));
    co_return quint32{1};
  }
  QCoro::Task<void> close(quint32) override { co_return; }
};

TEST(UpdateNoticeTest, TheStagedUpdateIsAnnouncedInTheChosenLanguage) {
  auto notifications = std::make_shared<ShownNotifications>();
  // The lambda below captures this by reference, so the same notice function sees the language
  // change between its two calls.
  std::optional<AppLocale> chosen = AppLocale("hi");
  const auto notice = updateNotice(notifications, [&chosen] { return chosen; });
  notice("2.2.0", "/tmp/meridale-2.2.0.deb");
  chosen = AppLocale("ar");
  notice("2.2.0", "/tmp/meridale-2.2.0.deb");
  // The notices are not awaited; the fake stores each one before it could suspend.
  ASSERT_EQ(notifications->shown.size(), 2u);
  // Each language's own catalogue text, as its translators wrote it.
  EXPECT_EQ(notifications->shown[0].title, QString::fromUtf8("नया संस्करण उपलब्ध है"));
  EXPECT_EQ(notifications->shown[1].title, QString::fromUtf8("يتوفر إصدار جديد"));
  EXPECT_EQ(notifications->shown[0].body, "Meridale 2.2.0: /tmp/meridale-2.2.0.deb");
}

}  // namespace
}  // namespace meridale
