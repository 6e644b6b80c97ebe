/*
 * Connects the set-reminder form to SetReminderSheetLogic, which holds the time, lead time and
 * delivery choice, while this object holds the texts, the save flags and the time controls.
 * Setters and timeChanged pass input to the logic and emit changed, upon which the views read the
 * derived times again. save starts runSave, which asks for permission, builds the request, awaits
 * the service and publishes the outcome. Since the sheet can close during each wait, attach gives
 * it the route that mounted checks before state is touched again.
 */
#include "set_reminder_sheet_state.h"

#include <QFile>

#include <services/qml_values.h>
#include <services/text_bounds.h>
#include <sheets/bottom_sheet_route.h>
#include <tazel_logger/tazel_logger.h>
#include <utils/enum_labels.h>

namespace meridale {

QVariant entityToVariant(const std::optional<Entity>& entity) {
  if (!entity) return QVariant();
  return qmlFromJson(entity->toJson());
}

SetReminderSheetState::SetReminderSheetState(SetReminderSheetLogic logic,
                                             RemindersViewServices services, QObject* parent)
    : QObject(parent), logic_(std::move(logic)), services_(std::move(services)) {
  // From here on logic_ and services_ must be read, as the parameters were moved from. The store
  // is a child of this object and is destroyed with it.
  controls_ = new TimeControlsStore(logic_.initialControls(), this);
  entity_ = entityToVariant(logic_.args().entity);
  user_ = entityToVariant(logic_.user());
  title_ = logic_.initialTitle();
  note_ = logic_.initialNote();
  const auto& formats = logic_.formats();
  // The labels keep the order of values(), because setLeadTimeIndex uses the chosen position as an
  // index into that same list.
  for (ReminderLeadTime lead : ReminderLeadTime::values()) {
    leadTimeLabels_ << localizedLabel(lead, formats.l10n, formats.numbers);
  }
  const auto& l10n = formats.l10n;
  texts_ = {
      {"rolloverTitle", l10n.remindersRolloverTitle()},
      {"rolloverMessage", l10n.remindersRolloverMessage()},
      {"titleLabel", l10n.remindersCardTitleLabel()},
      {"titleHint", l10n.remindersTitleFieldHint()},
      {"messageLabel", l10n.remindersMessageFieldLabel()},
      {"messageHint", l10n.remindersMessageFieldHint()},
      {"leadLabel", l10n.remindersLeadTimeLabel()},
      {"sendTitle", l10n.remindersSendToAllDevicesTitle()},
      {"sendDescription", l10n.remindersSendToAllDevicesDescription()},
      {"cancel", l10n.homeCancelAction()},
      {"save", l10n.remindersSaveButton()},
      {"done", l10n.remindersDoneButton()},
      {"viewAll", l10n.remindersViewAllButton()},
      {"attentionTitle", l10n.remindersAttentionTitle()},
      {"fanOutNotice", l10n.remindersFanOutNotice()},
      {"you", l10n.remindersYouLabel()},
      {"titleLimit", text_bounds::kReminderTitle},
      {"titleLimitReached",
       l10n.commonTextLimitReached(QString::number(text_bounds::kReminderTitle))},
      {"noteLimit", text_bounds::kReminderNote},
      {"noteLimitReached",
       l10n.commonTextLimitReached(QString::number(text_bounds::kReminderNote))},
  };
  // Every 15 seconds changed is emitted although no field was written: the getters for the derived
  // times ask the clock anew whenever they are read.
  refresh_.setInterval(15000);
  connect(&refresh_, &QTimer::timeout, this, &SetReminderSheetState::changed);
  refresh_.start();
}

SetReminderSheetState::~SetReminderSheetState() = default;

void SetReminderSheetState::attach(BottomSheetRoute* route, QQuickItem* context) {
  route_ = route;
  context_ = context;
  attached_ = true;
}

// attached_ separates a state that never had a route, which counts as mounted, from one whose
// route has been destroyed and left route_ null, which does not.
bool SetReminderSheetState::mounted() const {
  if (!attached_) return true;
  return route_ && !route_->closing();
}

// The resource is looked up as ":/qt/..." but loaded as "qrc:/qt/...", so the same path is checked
// as it stands and then prefixed with "qrc".
QUrl SetReminderSheetState::cardView() {
  static const QString path = u":/qt/qml/Meridale/EntityCard.qml"_qs;
  return QFile::exists(path) ? QUrl(u"qrc"_qs + path) : QUrl();
}

QString SetReminderSheetState::headerTitle() const {
  const auto& l10n = logic_.formats().l10n;
  return isEdit() ? l10n.remindersEditTitle() : l10n.entityUiSetReminder();
}

// The equality check stops a two-way binding from echoing the same text back. The title has a
// signal of its own, so a change here does not make the views read the derived times again.
void SetReminderSheetState::setTitle(const QString& value) {
  if (title_ == value) return;
  title_ = value;
  emit titleChanged();
}

void SetReminderSheetState::setNote(const QString& value) {
  if (note_ == value) return;
  note_ = value;
  emit changed();
}

int SetReminderSheetState::leadTimeIndex() const {
  // Uses the enum's numeric value as the position, so these values must count from 0 in the order
  // of values().
  return static_cast<int>(logic_.leadTime().value());
}

void SetReminderSheetState::setLeadTimeIndex(int index) {
  const auto& values = ReminderLeadTime::values();
  // An index outside the list, such as -1 for no selection, chooses the exact time.
  const ReminderLeadTime lead = index >= 0 && index < static_cast<int>(values.size())
                                    ? values[static_cast<std::size_t>(index)]
                                    : ReminderLeadTime::exact;
  if (lead == logic_.leadTime()) return;
  logic_.setLeadTime(lead);
  emit changed();
}

void SetReminderSheetState::setSendToAllDevices(bool value) {
  if (value == logic_.sendToAllDevices()) return;
  logic_.setSendToAllDevices(value);
  emit changed();
}

QString SetReminderSheetState::firesAtText() const {
  return logic_.formats().l10n.remindersFiresAt(logic_.fireAtText());
}

QString SetReminderSheetState::successTitle() const {
  const auto& l10n = logic_.formats().l10n;
  return isEdit() ? l10n.remindersUpdatedTitle() : l10n.remindersCreatedTitle();
}

QString SetReminderSheetState::successMessage() const {
  // The time the saved reminder really fires, in the viewer's zone.
  QString time = logic_.fireAtText();
  const auto& viewer = logic_.args().viewerLocation;
  // Until a reminder is saved the time computed from the form is used instead.
  if (savedReminder_ && viewer)
    time = logic_.formats().dates.time(viewer->at(savedReminder_->fireAt()));
  return logic_.formats().l10n.remindersCreatedMessage(time);
}

// Hands the controls' new instant to the logic, with the current title so that it can tell a
// default title from a typed one. A cleared instant comes back as restore, which puts the last
// pinned time into the controls again. The title goes through setTitle so that its own signal is
// sent.
void SetReminderSheetState::timeChanged() {
  const auto change =
      logic_.onTimeChanged(controls_->customDateTime(), controls_->focalEntity(), title_);
  if (change.restore) controls_->setCustomDateTime(change.restore->first, change.restore->second);
  if (change.refreshedTitle) setTitle(*change.refreshedTitle);
  emit changed();
}

void SetReminderSheetState::save() {
  if (saving_) return;
  // The pointer is passed as a parameter because a coroutine keeps its parameters in its frame,
  // whereas a capture would die with the temporary lambda at the first suspension. Nobody awaits
  // this task, so exceptions have to be caught inside it; resetting saving_ then lets the user try
  // again.
  [](QPointer<SetReminderSheetState> self) -> QCoro::Task<void> {
    try {
      if (self) co_await self->runSave();
    } catch (const std::exception& e) {
      TazelLogger::error<SetReminderSheetState>("Saving the reminder failed",
                                                {.error = LogError::of(e)});
      if (self) {
        self->saving_ = false;
        self->errorText_ = self->logic_.messageFor(ReminderSaveOutcome::failed);
        emit self->changed();
      }
    }
  }(QPointer<SetReminderSheetState>(this));
}

QCoro::Task<void> SetReminderSheetState::runSave() {
  // Checked here too, since runSave can be called without save.
  if (saving_) co_return;
  QPointer<SetReminderSheetState> self(this);
  saving_ = true;
  errorText_.clear();
  emit changed();

  // Nothing is saved without the permission to notify.
  if (auto scheduler = services_.scheduler.lock()) {
    bool allowed = co_await scheduler->hasPermission();
    // After each wait self is tested first, because mounted reads members that are gone if the
    // object was destroyed.
    if (!self || !mounted()) co_return;
    if (!allowed) {
      QPointer<QQuickItem> context = context_;
      allowed = co_await scheduler->ensurePermission(context);
      if (!self || !mounted()) co_return;
    }
    // A refusal ends the save without an error text; the form stays open and can be saved again.
    if (!allowed) {
      saving_ = false;
      emit changed();
      co_return;
    }
  }

  // Built after the permission waits, so title, note and target are those of this moment. It is
  // empty when no target can still ring, which saveReminderThrough reports as noUpcomingTime.
  auto request = logic_.saveRequest(title_, note_);
  // The services are copied into the callback because it runs after the service has answered, when
  // this object may already be destroyed.
  const RemindersViewServices services = services_;
  std::function<bool()> signedIn = [services] { return services.isSignedIn(); };
  auto saving = saveReminderThrough(services_.service.lock(), logic_.args().existing,
                                    std::move(request), std::move(signedIn));
  const ReminderSaveResult result = co_await std::move(saving);
  if (!self || !mounted()) co_return;
  saving_ = false;
  saved_ = result.reminder.has_value();
  savedReminder_ = result.reminder;
  fanOut_ = result.reminder && result.reminder->cloudEnabled();
  // Empty after a successful save, so an earlier error is not shown again.
  errorText_ = logic_.messageFor(result.outcome);
  emit changed();
}

void SetReminderSheetState::close(const QVariant& result) {
  if (route_) route_->close(result);
}

}  // namespace meridale
