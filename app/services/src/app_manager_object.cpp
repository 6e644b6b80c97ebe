/*
 * Presents the app's state to QML as properties with change signals, and its writes as tasks that
 * a view can await. Reads go through state(), which picks the store's state or, with no store, an
 * empty state owned by this object. attach ties the signals to whichever state is current, and
 * setStore swaps the store, attaches again and signals only what differs. Records from views
 * arrive as QVariant and pass through recordOf or jsonOf before the store sees them; an unreadable
 * one is answered with a failure value instead of an exception.
 */
#include "services/app_manager_object.h"

#include <QMetaProperty>

#include <set>
#include <stdexcept>

#include <tazel_logger/tazel_logger.h>

#include "services/app_manager.h"
#include "services/qml_values.h"

namespace meridale {

namespace {

// An absent value becomes a null QString, which QML shows as an empty string, so a view cannot
// tell absent from empty.
QString text(const std::optional<std::string>& value) {
  return value ? QString::fromStdString(*value) : QString();
}

std::vector<std::string> strings(const QStringList& list) {
  std::vector<std::string> out;
  out.reserve(list.size());
  for (const auto& item : list) out.push_back(item.toStdString());
  return out;
}

// A record handed in by a view: a shared record from the properties, or a JSON map.
std::optional<Json> jsonOf(const QVariant& value) {
  // Shared records are recognised by their exact meta type and converted without unwrapping.
  if (value.metaType() == QMetaType::fromType<EntityPtr>() ||
      value.metaType() == QMetaType::fromType<AccountPtr>())
    return jsonFromQml(value);
  const QVariant plain = unwrapQml(value);
  // After unwrapping, only a map counts as a record. A string, number or list gives nullopt, which
  // recordOf then reports as not being a record.
  if (plain.metaType() != QMetaType::fromType<QVariantMap>()) return std::nullopt;
  return jsonFromQml(plain);
}

// Takes the direct route first: a non-null shared pointer of the requested type is simply copied.
// Everything else goes through JSON and Record::fromJson, including a shared record of the other
// type. Both kinds of failure are logged with the calling method's name and come back as nullopt,
// so callers need only one check.
template <typename Record>
std::optional<Record> recordOf(const QVariant& value, const char* method) {
  if constexpr (std::is_same_v<Record, Entity>) {
    if (value.metaType() == QMetaType::fromType<EntityPtr>()) {
      if (const auto entity = value.value<EntityPtr>()) return *entity;
    }
  } else {
    if (value.metaType() == QMetaType::fromType<AccountPtr>()) {
      if (const auto account = value.value<AccountPtr>()) return *account;
    }
  }
  try {
    if (const auto json = jsonOf(value)) return Record::fromJson(*json);
  } catch (const std::exception& e) {
    TazelLogger::error<AppManager>("A view handed in a record that cannot be read",
                                   {.error = LogError::of(e), .method = method});
    return std::nullopt;
  }
  // Reached when jsonOf found nothing to convert. typeName() is null for an invalid QVariant, so
  // the fallback keeps a null pointer out of the JSON string.
  TazelLogger::error<AppManager>(
      "A view handed in something that is not a record",
      {.data = Json{{"type", value.typeName() ? value.typeName() : ""}}, .method = method});
  return std::nullopt;
}

// A coroutine that finishes with a fixed value, so a method can leave early and still return the
// kind of task its normal path returns.
QCoro::Task<bool> answer(bool value) {
  co_return value;
}

QCoro::Task<int> answerInt(int value) {
  co_return value;
}

// A QVariant holding nullptr reaches QML as null, while an invalid QVariant would arrive as
// undefined.
QCoro::Task<QVariant> answerNull() {
  co_return QVariant::fromValue(nullptr);
}

// Translates the store's result into the enum declared for views, passed as an int. The task is
// taken by value so that the coroutine frame owns it while it is suspended. tagsFailed leaves the
// switch and shares the final return.
QCoro::Task<int> saveResultOf(QCoro::Task<EntitySaveResult> task) {
  const EntitySaveResult result = co_await std::move(task);
  switch (result) {
    case EntitySaveResult::saved:
      co_return static_cast<int>(AppManagerObject::SaveResult::Saved);
    case EntitySaveResult::entityFailed:
      co_return static_cast<int>(AppManagerObject::SaveResult::EntityFailed);
    case EntitySaveResult::tagsFailed:
      break;
  }
  co_return static_cast<int>(AppManagerObject::SaveResult::TagsFailed);
}

// Turns a failed lookup into a logged warning and a null result, so a view tests for null and
// needs no error handling. A found entity is moved into a shared const record, the form that
// recordOf accepts back without JSON.
QCoro::Task<QVariant> entityOrNull(QCoro::Task<Entity> task) {
  try {
    Entity entity = co_await std::move(task);
    co_return QVariant::fromValue(EntityPtr(std::make_shared<const Entity>(std::move(entity))));
  } catch (const std::exception& e) {
    TazelLogger::warning<AppManager>(
        "An entity asked for by a view is not available",
        {.data = Json{{"error", LogError::of(e).message}}, .method = "getEntityById"});
    co_return QVariant::fromValue(nullptr);
  }
}

// Gives a task without a result the value true once it has finished. If the task throws, the
// exception passes on and no value is produced.
QCoro::Task<bool> done(QCoro::Task<void> task) {
  co_await std::move(task);
  co_return true;
}

}  // namespace

// The notifier must be kept: destroying it ends the subscription. That is why attach can drop all
// the old subscriptions by clearing notifiers_.
template <typename T>
void AppManagerObject::follow(QBindable<T> bindable, void (AppManagerObject::*signal)()) {
  // Atoms notify only when their value differs, derived values only when their result does.
  notifiers_.push_back(bindable.addNotifier([this, signal] { (this->*signal)(); }));
}

AppManagerObject::AppManagerObject(std::shared_ptr<AppManager> store, QObject* parent)
    : QObject(parent), store_(std::move(store)) {
  // This must come before attach, because state() dereferences initial_ whenever there is no
  // store.
  if (!store_) initial_ = std::make_unique<AppManagerState>();
  attach();
}

AppManagerObject::~AppManagerObject() = default;

// Created without a store, so views read the empty state and writes are declined until setStore is
// called.
AppManagerObject* AppManagerObject::instance() {
  static AppManagerObject* object = new AppManagerObject();  // lives as long as the process
  return object;
}

// Relies on initial_ being set whenever store_ is null, a rule that the constructor and setStore
// both keep.
const AppManagerState& AppManagerObject::state() const {
  return store_ ? store_->state() : *initial_;
}

// Replaces both shared records with fresh copies of the current state, or with null where there is
// no value. Views still holding an older record keep it unchanged, since the new copy is a
// separate object.
void AppManagerObject::keepRecords() {
  const auto& account = state().account.value();
  account_ = account ? std::make_shared<const Account>(*account) : nullptr;
  const auto user = state().userView.value();
  user_ = user ? std::make_shared<const Entity>(*user) : nullptr;
}

// Clearing comes first because the old notifiers belong to the previous state. The records are
// then refreshed so that they match the new state before any of its signals can fire.
void AppManagerObject::attach() {
  notifiers_.clear();
  keepRecords();
  // The cast is needed to reach the bindables for subscribing; no value is assigned through it
  // here.
  auto& state = const_cast<AppManagerState&>(this->state());
  follow(state.uid.bindable(), &AppManagerObject::uidChanged);
  follow(state.initialized.bindable(), &AppManagerObject::initializedChanged);
  follow(state.syncingUser.bindable(), &AppManagerObject::syncingUserChanged);
  follow(state.syncingAccount.bindable(), &AppManagerObject::syncingAccountChanged);
  follow(state.syncingEntities.bindable(), &AppManagerObject::syncingEntitiesChanged);
  follow(state.sessionRestorePending.bindable(), &AppManagerObject::sessionRestorePendingChanged);
  follow(state.sessionRestoreFailed.bindable(), &AppManagerObject::sessionRestoreFailedChanged);
  follow(state.useSystemTimezone.bindable(), &AppManagerObject::useSystemTimezoneChanged);
  follow(state.autoDetectedTimezone.bindable(), &AppManagerObject::autoDetectedTimezoneChanged);
  follow(state.autoDetectedTimezoneFailure.bindable(),
         &AppManagerObject::autoDetectedTimezoneFailureChanged);
  follow(state.minAppVersion.bindable(), &AppManagerObject::minAppVersionChanged);
  follow(state.latestAppVersion.bindable(), &AppManagerObject::latestAppVersionChanged);
  follow(state.recoverySignOutPending.bindable(), &AppManagerObject::recoverySignOutPendingChanged);
  follow(state.hasUser.bindable(), &AppManagerObject::hasUserChanged);
  follow(state.hasAccount.bindable(), &AppManagerObject::hasAccountChanged);
  follow(state.notOnboarded.bindable(), &AppManagerObject::notOnboardedChanged);
  follow(state.onboarded.bindable(), &AppManagerObject::onboardedChanged);
  follow(state.syncing.bindable(), &AppManagerObject::syncingChanged);
  follow(state.isAuthenticated.bindable(), &AppManagerObject::isAuthenticatedChanged);
  follow(state.entities.bindable(), &AppManagerObject::entitiesChanged);
  // The records are copied once per change into shared values, then handed out as they are.
  notifiers_.push_back(state.account.bindable().addNotifier([this] {
    // The copy is replaced before the signal, because a handler may read the record as soon as it
    // runs.
    keepRecords();
    emit accountChanged();
  }));
  // userView is derived, so this also runs when the detected timezone or the follow setting
  // changes the user that is shown, even if the stored user stays the same.
  notifiers_.push_back(state.userView.bindable().addNotifier([this] {
    keepRecords();
    emit userChanged();
  }));
}

// Swaps the store in a fixed order: read all the old values, replace the store, attach, then
// compare and signal. Passing the current store again does nothing. Passing null returns the
// object to an empty state.
void AppManagerObject::setStore(std::shared_ptr<AppManager> store) {
  if (store == store_) return;
  // Each property's value before and after: only those that differ are signalled.
  const QMetaObject* meta = metaObject();
  std::vector<QVariant> before;
  // Starting at propertyOffset skips what QObject itself declares, namely objectName. With an
  // offset of 1, property 1 is stored in before[0], which is why the later loop subtracts the
  // offset.
  for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
    before.push_back(meta->property(i).read(this));
  }
  store_ = std::move(store);
  initial_ = store_ ? nullptr : std::make_unique<AppManagerState>();
  attach();
  // A set, because properties may share one notify signal, which should then fire once.
  std::set<int> changed;
  for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
    const QMetaProperty property = meta->property(i);
    if (property.read(this) != before[i - meta->propertyOffset()]) {
      changed.insert(property.notifySignalIndex());
    }
  }
  // Signals fire only after every property has been compared, and directly, so handlers run before
  // setStore returns and already read from the new state.
  for (int index : changed) meta->method(index).invoke(this, Qt::DirectConnection);
}

QString AppManagerObject::uid() const {
  return text(state().uid.value());
}
// The stored value is a pointer; null means that no zone has been detected and gives a null
// string.
QString AppManagerObject::autoDetectedTimezone() const {
  const auto& zone = state().autoDetectedTimezone.value();
  return zone ? QString::fromStdString(zone->timezone()) : QString();
}
QString AppManagerObject::autoDetectedTimezoneFailure() const {
  const auto& failure = state().autoDetectedTimezoneFailure.value();
  return failure ? QString::fromStdString(failure->errorDescription()) : QString();
}
QString AppManagerObject::minAppVersion() const {
  return text(state().minAppVersion.value());
}
QString AppManagerObject::latestAppVersion() const {
  return text(state().latestAppVersion.value());
}
// Asked of the store itself and not of the state, so without a store the answer is false.
bool AppManagerObject::isAnonymous() const {
  return store_ && store_->isAnonymous();
}
// The ids come in the order of entities(), so position i here matches entityAt(i) as long as the
// list has not changed in between.
QStringList AppManagerObject::entityIds() const {
  QStringList ids;
  const auto list = entities();
  ids.reserve(static_cast<qsizetype>(list.size()));
  for (const auto& entity : list) ids.push_back(QString::fromStdString(entity.id()));
  return ids;
}

// An index outside the list gives an invalid QVariant, which is undefined in QML. With three
// entities, 0 to 2 are valid, while -1 and 3 are not. Each call makes a new shared copy.
QVariant AppManagerObject::entityAt(int index) const {
  const auto list = entities();
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return QVariant();
  return QVariant::fromValue(EntityPtr(std::make_shared<const Entity>(list[index])));
}

// Converts only shared records. Anything else, including a plain map, gives an empty map.
QVariantMap AppManagerObject::toMap(const QVariant& record) const {
  std::optional<Json> json;
  if (record.metaType() == QMetaType::fromType<EntityPtr>() ||
      record.metaType() == QMetaType::fromType<AccountPtr>()) {
    json = jsonOf(record);
  }
  if (!json) return {};
  return qmlFromJson(*json).toMap();
}

// The record is read before the store is checked, so an unreadable one is logged even when there
// is no store. Both cases answer false, and the store is not called.
QCoro::QmlTask AppManagerObject::updateAccount(const QVariant& account, bool waitForServer) {
  auto record = recordOf<Account>(account, "updateAccount");
  if (!store_ || !record) return answer(false);
  return store_->updateAccount(std::move(*record), waitForServer);
}

QCoro::QmlTask AppManagerObject::updateEntity(const QVariant& entity, bool waitForServer) {
  auto record = recordOf<Entity>(entity, "updateEntity");
  if (!store_ || !record) return answer(false);
  return store_->updateEntity(std::move(*record), waitForServer);
}

// Answers with a SaveResult as an int. When the record cannot be read or there is no store, the
// answer is EntityFailed and neither the entity nor its tags are sent.
QCoro::QmlTask AppManagerObject::saveEntityThenTags(const QVariant& entity, const QVariant& tags) {
  auto record = recordOf<Entity>(entity, "saveEntityThenTags");
  if (!store_ || !record) {
    return answerInt(static_cast<int>(SaveResult::EntityFailed));
  }
  std::optional<std::vector<std::string>> tagList;
  const QVariant plain = unwrapQml(tags);
  // An invalid or null value leaves tagList unset, while an empty list gives a vector with no
  // elements. The store receives these as two different arguments.
  if (plain.isValid() && !plain.isNull()) tagList = strings(plain.toStringList());
  return saveResultOf(store_->saveEntityThenTags(std::move(*record), std::move(tagList)));
}

QCoro::QmlTask AppManagerObject::setTagsForEntity(const QString& entityId,
                                                  const QStringList& tags) {
  if (!store_) return answer(false);
  return store_->setTagsForEntity(entityId.toStdString(), strings(tags));
}

QCoro::QmlTask AppManagerObject::addEntityIdToAccount(const QString& entityId) {
  if (!store_) return answer(false);
  return store_->addEntityIdToAccount(entityId.toStdString());
}

QCoro::QmlTask AppManagerObject::removeEntityIdFromAccount(const QString& entityId) {
  if (!store_) return answer(false);
  return store_->removeEntityIdFromAccount(entityId.toStdString());
}

QCoro::QmlTask AppManagerObject::setEntityIdsOrder(const QStringList& order) {
  if (!store_) return answer(false);
  return store_->setEntityIdsOrder(strings(order));
}

// Accepts either an entity id or a record.
QCoro::QmlTask AppManagerObject::deleteEntity(const QVariant& entity, bool waitForServer) {
  if (!store_) return answer(false);
  std::optional<Entity> record;
  // An id is looked up among the entities currently listed. An id that is not there leaves record
  // empty, so the answer is false without a log entry.
  if (entity.metaType() == QMetaType::fromType<QString>()) {
    const std::string id = entity.toString().toStdString();
    for (const auto& known : entities()) {
      if (known.id() == id) record = known;
    }
  } else {
    record = recordOf<Entity>(entity, "deleteEntity");
  }
  if (!record) return answer(false);
  return store_->deleteEntity(std::move(*record), waitForServer);
}

// The user is kept as an Entity, so it is read the same way as any other entity.
QCoro::QmlTask AppManagerObject::updateUser(const QVariant& user, bool waitForServer) {
  auto record = recordOf<Entity>(user, "updateUser");
  if (!store_ || !record) return answer(false);
  return store_->updateUser(std::move(*record), waitForServer);
}

// The model stays null both when the value is not a map or record and when parsing throws; only
// the second case is logged. Either way the answer is false.
QCoro::QmlTask AppManagerObject::updateManualUserLocation(const QVariant& location) {
  if (!store_) return answer(false);
  LocationModelPtr model;
  try {
    if (const auto json = jsonOf(location)) model = LocationModel::fromJson(*json);
  } catch (const std::exception& e) {
    TazelLogger::error<AppManager>(
        "A view handed in a location that cannot be read",
        {.error = LogError::of(e), .method = "updateManualUserLocation"});
  }
  if (!model) return answer(false);
  return store_->updateManualUserLocation(std::move(model));
}

QCoro::QmlTask AppManagerObject::setUseSystemTimezone(bool value) {
  if (!store_) return answer(false);
  // The store's task has no result, so done supplies true once the setting has been applied.
  return done(store_->setUseSystemTimezone(value));
}

// A missing store and a failed lookup look the same to the view: both give null.
QCoro::QmlTask AppManagerObject::getEntityById(const QString& id) {
  if (!store_) return answerNull();
  return entityOrNull(store_->getEntityById(id.toStdString()));
}

void AppManagerObject::dismissSessionRestoreNotice() {
  if (store_) store_->dismissSessionRestoreNotice();
}

}  // namespace meridale
