/*
 * Feeds the reminders page with one row per upcoming reminder and carries out the page's edit and
 * cancel actions. Data flows one way: reload copies the service's reminders and the store's
 * entities and user into source_, entities_ and user_, and rebuild filters source_ into rows_,
 * which the row methods read by index. componentComplete starts this flow by resolving the
 * formats, subscribing to changes and loading once. showReminders replaces the inputs with given
 * ones and switches following off for good, after which reload does nothing.
 */
#include "reminders_page_state.h"

#include <state/view_scope.h>

#include <card/avatar_look.h>
#include <core/time/world_map.h>
#include <services/app_manager_object.h>
#include <services/detached_task.h>
#include <services_system/stat_service.h>
#include <utils/utils.h>

#include "reminder_sheets.h"

namespace meridale {

RemindersPageState::RemindersPageState(QObject* parent)
    : QAbstractListModel(parent),
      services_(viewServices<RemindersViewServices>("RemindersPageState")) {}

// The connections are cut while the members still exist; the QObject base would cut them only
// after rows_ and entities_ are destroyed. A handle that was never connected is simply ignored.
RemindersPageState::~RemindersPageState() {
  QObject::disconnect(entitiesConnection_);
  QObject::disconnect(userConnection_);
}

void RemindersPageState::componentComplete() {
  // The formats must be set before textsChanged goes out, because texts answers with an empty map
  // until formats_ has a value.
  formats_ = services_.formatsFor(this);
  emit textsChanged();
  StatService::postInBackground(StatService::logScreenView("RemindersSettingsPage", "Reminders"));
  // showReminders came before completion: its data is kept, and neither the service nor the store
  // is listened to.
  if (!following_) {
    rebuild();
    return;
  }
  if (auto service = services_.service.lock()) {
    // The listener holds a guarded pointer, so a publish that arrives after the page is destroyed
    // does nothing. The revision number itself is unused, since reload reads everything again.
    QPointer<RemindersPageState> self(this);
    revision_ = service->listenRevision([self](int) {
      if (self) self->reload();
    });
  }
  auto* store = AppManagerObject::instance();
  entitiesConnection_ =
      connect(store, &AppManagerObject::entitiesChanged, this, &RemindersPageState::reload);
  userConnection_ =
      connect(store, &AppManagerObject::userChanged, this, &RemindersPageState::reload);
  // The first load comes after the subscriptions, so no change can fall unnoticed between reading
  // and listening.
  reload();
}

void RemindersPageState::reload() {
  if (!following_) return;
  const auto service = services_.service.lock();
  // When the service is gone the list becomes empty instead of keeping old rows.
  source_ = service ? service->reminders() : std::vector<Reminder>{};
  entities_.clear();
  auto* store = AppManagerObject::instance();
  for (const auto& entity : store->entities()) entities_.insert_or_assign(entity.id(), entity);
  user_.reset();
  if (const auto user = store->user()) user_ = *user;
  rebuild();
}

void RemindersPageState::showReminders(std::vector<Reminder> reminders,
                                       std::vector<Entity> entities, std::optional<Entity> user) {
  following_ = false;
  source_ = std::move(reminders);
  entities_.clear();
  for (auto& entity : entities) entities_.insert_or_assign(entity.id(), std::move(entity));
  user_ = std::move(user);
  rebuild();
}

// Replaces all rows in one model reset. The clock is consulted here and not in data, so a reminder
// whose time passes leaves the list at the next rebuild. countChanged follows only a different
// size: three rows becoming two announce it, two rows swapped for two others only reset the model.
void RemindersPageState::rebuild() {
  const int before = count();
  beginResetModel();
  rows_ = upcomingReminders(source_, *services_.clock);
  endResetModel();
  if (count() != before) emit countChanged();
}

// The pointer leads into entities_ and is valid until reload or showReminders clears that map.
// Null has two causes, a reminder without an entity id and an id the map does not hold; callers
// tell them apart through entityId.
const Entity* RemindersPageState::entityOf(const Reminder& reminder) const {
  if (!reminder.entityId()) return nullptr;
  const auto found = entities_.find(*reminder.entityId());
  return found == entities_.end() ? nullptr : &found->second;
}

ReminderTextFormats RemindersPageState::formats() const {
  return formats_ ? *formats_ : services_.formatsFor(this);
}

QVariantMap RemindersPageState::texts() const {
  // Before it is complete the page may not hang in its scope yet: nothing to show.
  if (!formats_) return {};
  const auto& l10n = formats_->l10n;
  return {
      {"pageTitle", l10n.settingsRemindersTitle()},
      {"emptyTitle", l10n.remindersEmptyTitle()},
      {"emptyDescription", l10n.remindersEmptyDescription()},
      {"scheduledFor", l10n.remindersScheduledForLabel()},
      {"titleLabel", l10n.remindersCardTitleLabel().toUpper()},
      {"bodyLabel", l10n.remindersCardBodyLabel().toUpper()},
      {"edit", l10n.entityEditTitle()},
      {"delete", l10n.entityDeleteButton()},
      {"deleteTitle", l10n.remindersDeleteConfirmTitle()},
      {"cancel", l10n.homeCancelAction()},
  };
}

int RemindersPageState::rowCount(const QModelIndex& parent) const {
  // A flat list: rows have no children, so a valid parent counts none.
  return parent.isValid() ? 0 : count();
}

QVariant RemindersPageState::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
  const Reminder& reminder = rows_[static_cast<std::size_t>(index.row())];
  const auto formats = this->formats();
  const Entity* entity = entityOf(reminder);
  // A lambda, so that the zone conversion runs just for the roles that show a time. It reads the
  // moment the reminder fires, not its target, in the device's own zone.
  const auto fire = [&] { return WorldMap::localLocation()->at(reminder.fireAt()); };
  switch (role) {
    case ReminderIdRole:
      return QString::fromStdString(reminder.id());
    case NameRole:
      return reminderEntityName(reminder, entity, formats);
    case TargetLineRole:
      return reminderTargetLine(reminder, entity, formats);
    case CloudEnabledRole:
      return reminder.cloudEnabled();
    case DeliveryLabelRole:
      return reminder.cloudEnabled() ? formats.l10n.servicesUiAllDevices()
                                     : formats.l10n.remindersDeliveryLocalBadge();
    // Differs from the label only for a reminder kept on this device, where the badge text gives
    // way to another wording.
    case DeliveryTooltipRole:
      return reminder.cloudEnabled() ? formats.l10n.servicesUiAllDevices()
                                     : formats.l10n.servicesUiThisDeviceOnly();
    case TitleRole:
      return QString::fromStdString(reminder.title());
    case NoteRole:
      return reminder.note() ? QString::fromStdString(*reminder.note()) : QString();
    case FireHourRole: {
      const auto local = fire().local;
      // The hour as a fraction, seconds dropped: 14:45 gives 14 + 45 / 60.0 = 14.75. The divisor
      // must stay a floating-point number, or the minutes would be lost.
      return local.hour + local.minute / 60.0;
    }
    case ClockTextRole:
      return formats.dates.timeWithoutDayPeriod(fire());
    case ClockSuffixRole:
      return formats.dates.dayPeriodSuffix(fire());
    case AvatarKindRole:
      // Without an entity id the reminder belongs to the user; with one, a "pin" stands for an
      // entity that is no longer found in entities_.
      return !reminder.entityId() ? u"user"_qs : entity ? u"entity"_qs : u"pin"_qs;
    case AvatarRole: {
      // Follows the same split as the avatar kind, so a "pin" row, or a "user" row while no user
      // is known, gets the empty map.
      const Entity* shown = !reminder.entityId() ? (user_ ? &*user_ : nullptr) : entity;
      if (shown == nullptr) return QVariantMap{};
      const AvatarLook look = avatarLook(*shown);
      return QVariantMap{{"photoUrl", look.photoUrl.value_or(QString())},
                         {"glyph", look.glyph},
                         {"iconColor", look.iconColor},
                         {"discTop", look.gradientTop},
                         {"discBottom", look.gradientBottom}};
    }
    default:
      return {};
  }
}

QHash<int, QByteArray> RemindersPageState::roleNames() const {
  return {{ReminderIdRole, "reminderId"},
          {NameRole, "name"},
          {TargetLineRole, "targetLine"},
          {CloudEnabledRole, "cloudEnabled"},
          {DeliveryLabelRole, "deliveryLabel"},
          {DeliveryTooltipRole, "deliveryTooltip"},
          {TitleRole, "title"},
          {NoteRole, "note"},
          {FireHourRole, "fireHour"},
          {ClockTextRole, "clockText"},
          {ClockSuffixRole, "clockSuffix"},
          {AvatarKindRole, "avatarKind"},
          {AvatarRole, "avatar"}};
}

void RemindersPageState::edit(QQuickItem* context, int row) {
  if (row < 0 || row >= count()) return;
  // Reminder and entity are copied before the sheet opens, because a reload replaces rows_ and
  // entities_ and would leave references dangling.
  const Reminder reminder = rows_[static_cast<std::size_t>(row)];
  ZoneLocationPtr viewer;
  if (user_) {
    try {
      viewer = user_->location();
    } catch (const std::exception&) {
      // An own place that no longer resolves: the system zone below.
    }
  }
  // Reached without a user, after a failed lookup, and when the user's location is null.
  if (!viewer) viewer = getSystemTimezoneLocation(*services_.clock);
  std::optional<Entity> entity;
  if (const Entity* found = entityOf(reminder)) entity = *found;
  SetReminderBottomSheet::edit(context, std::move(entity), std::move(viewer), reminder);
}

QString RemindersPageState::deleteMessage(int row) const {
  if (row < 0 || row >= count()) return {};
  const auto formats = this->formats();
  return formats.l10n.remindersDeleteConfirmMessage(
      QString::fromStdString(rows_[static_cast<std::size_t>(row)].title()));
}

// Takes the id and not the row, as rows may shift while the user confirms. Nothing is removed from
// rows_ here: the card goes when a later reload no longer finds the reminder upcoming. The task is
// detached, so the page does not wait for its result.
void RemindersPageState::cancelReminder(const QString& reminderId) {
  auto service = services_.service.lock();
  if (!service) return;
  detachTask(std::weak_ptr<RemindersService>(service), "RemindersPageState.cancelReminder",
             service->cancelReminder(reminderId.toStdString()));
}

}  // namespace meridale
