/*
 * Opens the set-reminder and reminder-details sheets over a QML view and supplies the hooks
 * through which the time-control bar uses them. An edit, a hook call and a view's own request each
 * settle a moment, a zone and an entity, then meet in one show call that builds the sheet's logic
 * and state and loads its QML component. Until a sheet has a route, its component belongs to a
 * temporary owner that is deleted if opening fails; after that the route becomes the parent.
 * Services are looked up through the view on each call, so a later call finds those of the user
 * signed in by then.
 */
#include "reminder_sheets.h"

#include <qcorofuture.h>
#include <QFuture>
#include <QJsonDocument>
#include <QPointer>
#include <QPromise>
#include <QQmlComponent>
#include <QQmlEngine>

#include <core/time/world_map.h>
#include <services/app_manager_object.h>
#include <sheets/bottom_sheet_host.h>
#include <sheets/sheets.h>
#include <state/view_scope.h>
#include <tazel_logger/tazel_logger.h>

#include "set_reminder_sheet_state.h"

namespace meridale {
namespace {

// The QPointer turns null by itself when the state dies with its route, so a closed sheet leaves
// no dangling pointer here. A newer sheet replaces the entry even while an older one is still
// open.
QPointer<SetReminderSheetState>& lastShown() {
  static QPointer<SetReminderSheetState> state;
  return state;
}

// The sheets take the look of the host they are shown in.
int themeModeFor(QQuickItem* context) {
  const BottomSheetHost* host = BottomSheetHost::nearest(context);
  return host ? static_cast<int>(host->themeMode()) : 0;
}

// Null when the context is null or belongs to no QML engine. The component is a child of `owner`,
// so callers free it by deleting the owner and never on its own.
QQmlComponent* componentFor(QQuickItem* context, const char* file, QObject* owner) {
  QQmlEngine* engine = context ? qmlEngine(context) : nullptr;
  if (engine == nullptr) return nullptr;
  return new QQmlComponent(engine, QUrl(QStringLiteral("qrc:/qt/qml/Meridale/") + file), owner);
}

}  // namespace

// A null shared record gives none. A map goes through JSON text, so it meets the same parser as a
// stored entity; a map that cannot be parsed is logged and also gives none, so callers see no
// exception.
std::optional<Entity> entityFromVariant(const QVariant& value) {
  if (value.metaType() == QMetaType::fromType<EntityPtr>()) {
    if (const auto entity = value.value<EntityPtr>()) return *entity;
    return std::nullopt;
  }
  if (value.metaType().id() != QMetaType::QVariantMap) return std::nullopt;
  try {
    const QByteArray text = QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact);
    return Entity::fromJson(Json::parse(text.toStdString()));
  } catch (const std::exception& e) {
    TazelLogger::warning<Reminders>("A view handed in an entity that cannot be read",
                                    {.data = Json{{"error", e.what()}}});
    return std::nullopt;
  }
}

BottomSheetRoute* SetReminderBottomSheet::show(QQuickItem* context, ZoneLocationPtr viewerLocation,
                                               std::optional<Entity> entity, ZonedTime moment,
                                               std::optional<Reminder> existing) {
  const RemindersViewServices& services = viewServices<RemindersViewServices>(context);
  std::optional<Entity> user;
  if (const auto shared = AppManagerObject::instance()->user()) user = *shared;
  SetReminderArgs args{std::move(moment), std::move(viewerLocation), std::move(entity),
                       std::move(existing)};
  SetReminderSheetLogic logic(std::move(args), std::move(user), services.formatsFor(context),
                              services.cloudNotificationsDefault(), *services.clock);
  auto* state = new SetReminderSheetState(std::move(logic), services);
  // The state has no parent until the route exists, so ownership is fixed on the C++ side to keep
  // the QML garbage collector from deleting it.
  QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
  QQmlComponent* component = componentFor(context, "SetReminderBottomSheet.qml", state);
  BottomSheetOptions options;
  options.originateAboveBottomViewInset = true;
  BottomSheetRoute* route = component
                                ? showStupidBottomSheet(context, component, options,
                                                        {{"sheetState", QVariant::fromValue(state)},
                                                         {"themeMode", themeModeFor(context)}})
                                : nullptr;
  if (route == nullptr) {
    // Takes the component along, as it is the state's child.
    delete state;
    return nullptr;
  }
  // From here the state and its component live exactly as long as the route, so neither may be
  // deleted by hand.
  state->setParent(route);
  state->attach(route, context);
  lastShown() = state;
  return route;
}

// The reminder's target and zone come from forEdit, and the reminder travels on in `existing`,
// which is what makes the sheet's logic an edit instead of a new reminder.
BottomSheetRoute* SetReminderBottomSheet::edit(QQuickItem* context, std::optional<Entity> entity,
                                               ZoneLocationPtr location, const Reminder& reminder) {
  SetReminderArgs args = SetReminderArgs::forEdit(reminder, std::move(entity), std::move(location));
  return show(context, std::move(args.viewerLocation), std::move(args.entity),
              std::move(args.moment), std::move(args.existing));
}

SetReminderSheetState* SetReminderBottomSheet::lastState() {
  return lastShown();
}

const QuickReminderSheetViews& QuickReminderSheetViews::instance() {
  static const QuickReminderSheetViews views;
  return views;
}

SetReminderHooks setReminderSheetHooks() {
  SetReminderHooks hooks;
  hooks.ensurePermission = [](QPointer<QQuickItem> context) -> QCoro::Task<bool> {
    // The locked pointer is held across the await below, so the scheduler survives a sign-out
    // while the permission question is open.
    const auto scheduler = viewServices<RemindersViewServices>(context.data()).scheduler.lock();
    if (!scheduler) co_return true;
    const bool allowed = co_await scheduler->ensurePermission(context);
    co_return allowed;
  };
  hooks.showSheet = [](SetReminderRequest request) -> QCoro::Task<void> {
    if (!request.context) co_return;
    // The zone falls back from the entity's place to the user's own and then to the device's. It
    // is read before `request.entity` is moved into the sheet.
    ZoneLocationPtr zone = TimeControls::focalLocationOf(request.entity);
    if (!zone) zone = request.myLocation;
    if (!zone) zone = WorldMap::localLocation();
    ZoneLocationPtr viewer = request.myLocation ? request.myLocation : WorldMap::localLocation();
    QPointer<BottomSheetRoute> route =
        SetReminderBottomSheet::show(request.context, std::move(viewer), std::move(request.entity),
                                     ZonedTime{request.dateTime.instant, std::move(zone)});
    // The wait below needs a signal that is still to come, so a sheet that failed to open or has
    // already finished ends the hook here.
    if (!route || route->isFinished()) co_return;
    // Done when the sheet closes, or when its host goes with it still open.
    QPromise<void> closed;
    QFuture<void> whenClosed = closed.future();
    closed.start();
    // Declared after the promise and so destroyed before it: its end cuts both connections, and
    // `finish` can't run on a promise that is gone.
    QObject connections;
    const auto finish = [&closed] {
      // One sheet can send both signals, first finished and then destroyed; the second leaves the
      // promise as it is.
      if (!closed.future().isFinished()) closed.finish();
    };
    QObject::connect(route.data(), &BottomSheetRoute::finished, &connections, finish);
    QObject::connect(route.data(), &QObject::destroyed, &connections, finish);
    co_await whenClosed;
  };
  hooks.myEntityId = []() -> std::optional<std::string> {
    if (const auto user = AppManagerObject::instance()->user()) return user->id();
    return std::nullopt;
  };
  return hooks;
}

QVariantMap ReminderDetailsBottomSheet::contentFor(const Reminder& reminder,
                                                   const QObject* context) {
  const auto formats = viewServices<RemindersViewServices>(context).formatsFor(context);
  QVariantList rows;
  for (const auto& row : reminderDetailRows(reminder, *WorldMap::localLocation(), formats)) {
    rows.append(
        QVariantMap{{"label", row.label}, {"value", row.value}, {"highlight", row.highlight}});
  }
  return {
      {"reminderTitle", QString::fromStdString(reminder.title())},
      {"note", reminder.note() ? QString::fromStdString(*reminder.note()) : QString()},
      {"rows", rows},
      {"headerTitle", formats.l10n.servicesUiReminder()},
      {"dismissLabel", formats.l10n.servicesUiDismiss()},
  };
}

BottomSheetRoute* ReminderDetailsBottomSheet::show(QQuickItem* context, const Reminder& reminder) {
  // Holds the component until there is a route to hang it on, the part the sheet state plays for
  // the set-reminder sheet.
  auto* owner = new QObject;
  QQmlComponent* component = componentFor(context, "ReminderDetailsBottomSheet.qml", owner);
  QVariantMap properties = contentFor(reminder, context);
  properties.insert("themeMode", themeModeFor(context));
  BottomSheetRoute* route =
      component ? showStupidBottomSheet(context, component, {}, properties) : nullptr;
  if (route == nullptr) {
    delete owner;
    return nullptr;
  }
  owner->setParent(route);
  return route;
}

BottomSheetRoute* Reminders::openSetReminder(QQuickItem* context, TimeControlsStore* store) {
  if (store == nullptr) return nullptr;
  const RemindersViewServices& services = viewServices<RemindersViewServices>(context);
  std::optional<Entity> focal = store->focalEntity();
  const auto user = AppManagerObject::instance()->user();
  // The user's own entity counts as no entity, so the reminder is saved as the user's own. The
  // zone below still comes from the store and is not affected.
  if (focal && user && focal->id() == user->id()) focal.reset();
  ZoneLocationPtr zone = store->focalLocation();
  if (!zone) zone = store->myLocation();
  if (!zone) zone = WorldMap::localLocation();
  const auto custom = store->customDateTime();
  // Only the instant is taken from the pinned time; the zone chosen above decides how it reads. An
  // instant of 12:30 UTC with a focal zone at UTC+2 and a viewer at UTC-5 opens as 14:30 there and
  // 07:30 for the viewer.
  const TimePoint instant = custom ? custom->instant : services.clock->now();
  ZoneLocationPtr viewer = store->myLocation() ? store->myLocation() : WorldMap::localLocation();
  return SetReminderBottomSheet::show(context, std::move(viewer), std::move(focal),
                                      ZonedTime{instant, zone});
}

QVariantMap Reminders::cloudTileTexts(QObject* context) const {
  const auto formats = viewServices<RemindersViewServices>(context).formatsFor(context);
  return {{"title", formats.l10n.settingsSyncRemindersTitle()},
          {"subtitle", formats.l10n.settingsSyncRemindersDescription()}};
}

}  // namespace meridale
