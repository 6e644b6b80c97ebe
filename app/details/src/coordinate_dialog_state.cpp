/*
 * Backs the sheet that sets or clears an entity's coordinates. setEntity takes the snapshot to
 * show; save and clear both end in write, which leaves the new pair in members and runs the
 * operation's load, where fetch picks it up and sends the changed entity to the store. The outcome
 * returns through a shared flag for the caller and through the operation's state for writeError.
 */
#include "details/coordinate_dialog_state.h"

#include <QPointer>

#include <l10n/app_locale.h>
#include <l10n/app_localizations.h>
#include <l10n/locale_lookup.h>
#include <l10n/localization_scope.h>
#include <services/app_manager.h>
#include <services/app_manager_object.h>
#include <services/qml_values.h>
#include <settings/app_settings.h>
#include <shell/page_args.h>
#include <tazel_logger/tazel_logger.h>
#include <utils/app_number_format.h>

#include "details/coordinate_validator.h"
#include "details/details_facts.h"

namespace meridale {

CoordinateDialogState::CoordinateDialogState(QObject* parent) : QObject(parent) {
  initState();
  // A change of the operation's state is passed on as changed, so that bindings read busy and
  // writeError again.
  watch_ = operationNotifier().addNotifier([this] { emit changed(); });
}

CoordinateDialogState::~CoordinateDialogState() {
  dispose();
}

// Gives the short localized sentence for a failed write and an empty string otherwise; the
// exception's own text goes to the log only.
QString CoordinateDialogState::writeError() const {
  if (!operation().is<ErrorOperation<bool>>()) return {};
  return texts().value("entityEditSaveErrorShort").toString();
}

// Read once the state hangs under its sheet, which finds the language above it.
QVariantMap CoordinateDialogState::texts() const {
  // Filled on the first read and kept from then on. The cast is needed because a const getter does
  // the filling.
  if (texts_.isEmpty()) const_cast<CoordinateDialogState*>(this)->loadTexts();
  return texts_;
}

void CoordinateDialogState::loadTexts() {
  const AppLocalizations& t = AppLocalizations::of(this);
  texts_ = QVariantMap{
      {"entitySetCoordinatesTitle", t.entitySetCoordinatesTitle()},
      {"entityCoordinatesDescription", t.entityCoordinatesDescription()},
      {"entityCoordinatesHint", t.entityCoordinatesHint()},
      {"entityCoordinateLocationSuggestionPrefix", t.entityCoordinateLocationSuggestionPrefix()},
      {"entityCoordinateLocationSuggestionLink", t.entityCoordinateLocationSuggestionLink()},
      {"homeCancelAction", t.homeCancelAction()},
      {"entitySaveButton", t.entitySaveButton()},
      {"entityCoordinatesHelpTitle", t.entityCoordinatesHelpTitle()},
      {"servicesUiDismiss", t.servicesUiDismiss()},
      {"entityCoordinatesHelpStepOne", t.entityCoordinatesHelpStepOne()},
      {"entityCoordinatesSearchExampleOne", t.entityCoordinatesSearchExampleOne()},
      {"entityCoordinatesHelpOr", t.entityCoordinatesHelpOr()},
      {"entityCoordinatesSearchExampleTwo", t.entityCoordinatesSearchExampleTwo()},
      {"entityCoordinatesHelpSpacing", t.entityCoordinatesHelpSpacing()},
      {"entityCoordinatesHelpStepTwo", t.entityCoordinatesHelpStepTwo()},
      {"entityCoordinatesHelpExtraction", t.entityCoordinatesHelpExtraction()},
      {"entityCoordinatesHelpExample", t.entityCoordinatesHelpExample()},
      {"entityCoordinatesExampleOne", t.entityCoordinatesExampleOne()},
      {"entityCoordinatesHelpOrInline", t.entityCoordinatesHelpOrInline()},
      {"entityCoordinatesExampleTwo", t.entityCoordinatesExampleTwo()},
      {"entityEditSaveErrorShort", t.entityEditSaveErrorShort()},
  };
  // The numbered help steps carry the locale's digits.
  const AppNumberFormat numbers = AppNumberFormat::of(this, AppSettings::instance()->box());
  for (const char* key : {"entityCoordinatesHelpStepOne", "entityCoordinatesHelpStepTwo"})
    texts_[key] = numbers.digits(texts_[key].toString());
}

// A store set on this object wins over the app-wide one. The result can be null, which fetch turns
// into an error.
std::shared_ptr<AppManager> CoordinateDialogState::store() const {
  if (store_) return store_;
  return AppManagerObject::instance()->store();
}

QVariant CoordinateDialogState::entityJson() const {
  if (!entity_) return {};
  return qmlFromJson(entity_->toJson());
}

// A value that cannot be read as an entity empties the state: the field is blank and a write is
// refused.
void CoordinateDialogState::setEntityJson(const QVariant& given) {
  setEntity(entityFromQml(given, "CoordinateInputDialog"));
}

// Takes a copy, so the sheet does not follow later changes of the caller's entity.
void CoordinateDialogState::setEntity(std::optional<Entity> entity) {
  entity_ = std::move(entity);
  // The coordinates the sheet was opened with: the store's echo of a write changes nothing here.
  latitude_ = entity_ ? entity_->userLocation()->latitude() : std::nullopt;
  longitude_ = entity_ ? entity_->userLocation()->longitude() : std::nullopt;
  emit changed();
}

QString CoordinateDialogState::initialText() const {
  return coordinatesFieldText(latitude_, longitude_);
}

// Holds under the same condition that makes initialText non-empty: one coordinate without the
// other counts as none.
bool CoordinateDialogState::showClear() const {
  return latitude_.has_value() && longitude_.has_value();
}

// Arguments for opening the edit page at its location search. The entity is copied into them, so a
// later setEntity does not alter what that page received.
QVariant CoordinateDialogState::editArgs() const {
  if (!entity_) return {};
  EntityPageArgs args;
  args.id = entity_->id();
  args.entity = std::make_shared<const Entity>(*entity_);
  args.openLocationSearch = true;
  args.isMe = false;
  return QVariant::fromValue(args);
}

// An empty result means the text is acceptable; otherwise it is the message to show.
QString CoordinateDialogState::validate(const QString& text) const {
  const auto error = validateCoordinates(text);
  if (!error) return {};
  const AppLocalizations& t = AppLocalizations::of(this);
  Box* box = settings_ ? settings_ : AppSettings::instance()->box();
  return coordinateErrorText(*error, t, AppNumberFormat::of(this, box));
}

QCoro::QmlTask CoordinateDialogState::save(const QString& text) {
  return saveTask(text);
}

QCoro::QmlTask CoordinateDialogState::clear() {
  return clearTask();
}

// Parses the text again instead of relying on an earlier validate call. The text is taken by value
// because the coroutine may still need it after the caller's string is gone.
QCoro::Task<bool> CoordinateDialogState::saveTask(QString text) {
  const auto parsed = parseCoordinates(text);
  if (!parsed) co_return false;
  QCoro::Task<bool> writing = write(parsed->first, parsed->second);
  co_return co_await std::move(writing);
}

// Two empty values stand for removing the coordinates; from here on the path is the same as for a
// save.
QCoro::Task<bool> CoordinateDialogState::clearTask() {
  QCoro::Task<bool> writing = write(std::nullopt, std::nullopt);
  co_return co_await std::move(writing);
}

QCoro::Task<bool> CoordinateDialogState::write(std::optional<double> latitude,
                                               std::optional<double> longitude) {
  // A second write during a running one would overwrite the pair and the flag that fetch has yet
  // to read, so it is turned away with false.
  if (busy() || !entity_) co_return false;
  writeLatitude_ = latitude;
  writeLongitude_ = longitude;
  // Each write has a flag of its own, held here as well as in the member. After the wait only this
  // local pointer is read, not a member that may have changed.
  const auto stored = std::make_shared<bool>(false);
  writeStored_ = stored;
  co_await load(false);
  co_return *stored;
}

QCoro::Task<bool> CoordinateDialogState::fetch() {
  // Copied before the first suspension, so the answer lands in the flag of the write that started
  // it.
  const std::shared_ptr<bool> stored = writeStored_;
  try {
    auto manager = store();
    if (!manager) throw std::runtime_error("No store.");
    Entity::Changes changes;
    changes.userLocation = entity_->userLocation()->copyWithCoords(writeLatitude_, writeLongitude_);
    Entity changed = entity_->copyWith(changes);
    // Waits for the cloud's answer, so that a refusal is not taken for a save.
    QCoro::Task<bool> updating = manager->updateEntity(std::move(changed), true);
    *stored = co_await std::move(updating);
  } catch (const std::exception& error) {
    TazelLogger::error("CoordinateInputDialog: the coordinates could not be written",
                       {.error = LogError::of(error)});
    // Rethrown so that the operation ends in an error, which writeError reports; swallowing it
    // would look like a save.
    throw;
  }
  // A refusal arrives as a plain false, not as an exception, and is turned into one here to reach
  // the same error state.
  if (!*stored) throw std::runtime_error("The coordinates were refused.");
  co_return true;
}

}  // namespace meridale
