#include "reminders_sample.h"

#include "gallery_view_scope.h"

#include <box_store/box_store.h>
#include <core/location/timezone_model.h>
#include <core/time/world_map.h>
#include <notifications/wake_timer.h>
#include <records_testing/fake_clock.h>
#include <reminders/reminders_service.h>
#include <services/timer_source.h>
#include <services_system/stat_service.h>
#include <services_testing/fake_cloud_documents.h>
#include <tazel_storage/preferences_store.h>
#include <tazel_storage/shared_preferences_backend.h>
#include <tazel_storage/tazel_storage.h>

#include "reminder_sheets.h"
#include "reminders_page_state.h"
#include "set_reminder_sheet_state.h"

namespace meridale {
namespace {

// 2027-01-15 09:00 in New York.
constexpr std::int64_t kNow = 1'800'000'000'000 + 6 * 3600'000;

// Signed in from the start and for good: the listener is dropped, so no change of user is ever
// reported, and an anonymous sign-in returns the same user.
class SignedIn final : public AuthSession {
 public:
  std::optional<SessionUser> currentUser() const override { return SessionUser{"u1", false}; }
  cloud::CloudSubscription authStateChanges(StateListener) override { return {}; }
  QCoro::Task<std::optional<SessionUser>> signInAnonymously() override {
    co_return SessionUser{"u1", false};
  }
};

// Claims to be available, so callers take the normal path, but shows nothing. Each notification
// gets id 1, and the listeners are dropped, so no activation or closing is reported.
class Quiet final : public DesktopNotifications {
 public:
  void connect(ActivatedListener, ClosedListener) override {}
  bool isAvailable() override { return true; }
  QCoro::Task<quint32> show(DesktopNotification) override { co_return quint32{1}; }
  QCoro::Task<void> close(quint32) override { co_return; }
};

ZoneLocationPtr zone(const char* name) {
  return WorldMap::getLocation(name);
}

// Day and time are New York wall time in January 2027, turned into an instant: (15, 11, 0) is
// 16:00 UTC.
TimePoint newYork(int day, int hour, int minute) {
  return zone("America/New_York")->toInstant(LocalDateTime{2027, 1, day, hour, minute, 0, 0});
}

Entity entity(const char* id, const char* name, const char* zoneName) {
  Privacy privacy;
  privacy.owner = "u1";
  Entity::Fields fields;
  fields.id = id;
  fields.name = name;
  fields.userLocation = std::make_shared<const TimezoneModel>(zoneName);
  return Entity(std::move(privacy), std::move(fields));
}

// The target's tick count is stored as milliseconds without conversion. A target of 19:30 with a
// lead of 15 fires at 19:15; a lead of 0 leaves leadMinutes unset and fires at the target itself.
Reminder reminder(const char* id, std::optional<std::string> entityId, const char* title,
                  std::optional<std::string> note, TimePoint target, std::int64_t lead,
                  const char* zoneName, bool cloud) {
  Reminder::Fields fields;
  fields.id = id;
  fields.userId = "u1";
  fields.entityId = std::move(entityId);
  fields.title = title;
  fields.note = std::move(note);
  fields.targetAtMs = target.time_since_epoch().count();
  if (lead > 0) fields.leadMinutes = lead;
  fields.fireAtMs = fields.targetAtMs - lead * 60'000;
  fields.displayTimeZone = zoneName;
  fields.cloudEnabled = cloud;
  return Reminder(std::move(fields));
}

}  // namespace

// Members are destroyed in reverse order, so the scheduler and the service are released before the
// boxes and the clock they hold raw pointers to. Keep those two first.
struct RemindersSample::Services {
  FakeClock clock = FakeClock::atMillis(kNow);
  std::unique_ptr<BoxStore> boxes = BoxStore::inMemory();
  std::shared_ptr<cloud::FakeCloudDocuments> cloud = std::make_shared<cloud::FakeCloudDocuments>();
  std::shared_ptr<LocalNotificationScheduler> scheduler;
  std::shared_ptr<RemindersService> service;
};

// galleryViewScope() dereferences a pointer that main sets before it loads any page, so a sample
// must not be made earlier than that.
RemindersSample::RemindersSample(QObject* parent)
    : QObject(parent), services_(std::make_unique<Services>()) {
  StatService::configure({});
  // The storage is shared by the whole process, so a second sample keeps what the first one set
  // up.
  if (!TazelStorage::isInitialized()) {
    TazelStorage::init(std::make_shared<SharedPreferencesBackend>(PreferencesStore::inMemory()));
  }
  WorldMap::setLocalLocation(zone("Europe/Paris"));
  auto& s = *services_;
  LocalNotificationScheduler::Dependencies sdeps;
  sdeps.notifications = std::make_shared<Quiet>();
  sdeps.queue = &s.boxes->openBox(LocalNotificationScheduler::kQueueBox);
  sdeps.timer = std::make_shared<ManualWakeTimer>(s.clock);
  sdeps.clock = &s.clock;
  s.scheduler = std::make_shared<LocalNotificationScheduler>(std::move(sdeps));
  RemindersService::Dependencies deps;
  deps.db = s.cloud;
  deps.auth = std::make_shared<SignedIn>();
  deps.scheduler = s.scheduler;
  deps.timers = std::make_shared<ManualTimerSource>();
  deps.clock = &s.clock;
  deps.reconcileOnResume = false;
  s.service = std::make_shared<RemindersService>(std::move(deps));
  s.cloud->autoAck = true;
  galleryViewScope().provide(RemindersViewServices{.service = s.service,
                                                   .scheduler = s.scheduler,
                                                   .clock = &s.clock,
                                                   .settings = &s.boxes->openBox("settings"),
                                                   .signedIn = [] { return true; }});
}

// Withdrawn while services_ still exists, since the provided services hold raw pointers to its
// clock and settings box.
RemindersSample::~RemindersSample() {
  galleryViewScope().withdraw<RemindersViewServices>();
}

// "details" opens the details sheet and returns. Any other kind opens the set-reminder sheet and
// fills it in; "saved" also saves it.
void RemindersSample::showSheet(QQuickItem* context, const QString& kind) {
  if (kind == u"details"_qs) {
    auto* route = ReminderDetailsBottomSheet::show(
        context, reminder("d", "office", "Stand-up with the Osaka team", "Bring the slides",
                          newYork(15, 18, 30), 15, "Asia/Tokyo", true));
    if (route) route->jumpOpen();
    return;
  }
  auto* route = SetReminderBottomSheet::show(
      context, zone("Europe/Paris"), entity("office", "Osaka office", "Asia/Tokyo"),
      ZonedTime{newYork(15, 8, 0), zone("America/New_York")});
  // The state belongs to the sheet shown last, so it is read right after show().
  auto* state = SetReminderBottomSheet::lastState();
  if (route == nullptr || state == nullptr) return;
  route->jumpOpen();
  state->setLeadTimeIndex(6);  // ten minutes before
  state->setNote(u"Bring the slides"_qs);
  // Saving comes after the lead time and the note are set, so that both are part of what is saved.
  if (kind == u"saved"_qs) state->save();
}

void RemindersSample::fillPage(RemindersPageState* page, bool empty) {
  if (page == nullptr) return;
  if (empty) {
    page->showReminders({}, {}, std::nullopt);
    return;
  }
  // The three cover the cases of an entity link: none, one found in the list below, and "gone",
  // which matches no entity there. Each is shown in its own zone: 19:30 on the 15th in New York is
  // 09:30 on the 16th in Tokyo.
  page->showReminders({reminder("a", std::nullopt, "Water the plants", std::nullopt,
                                newYork(15, 11, 0), 0, "Europe/Paris", false),
                       reminder("b", "office", "Stand-up", "Bring the slides", newYork(15, 19, 30),
                                15, "Asia/Tokyo", true),
                       reminder("c", "gone", "Call the bank", std::nullopt, newYork(16, 3, 0), 60,
                                "America/Argentina/Buenos_Aires", true)},
                      {entity("office", "Osaka office", "Asia/Tokyo")},
                      entity("me", "Ana", "Europe/Paris"));
}

}  // namespace meridale
