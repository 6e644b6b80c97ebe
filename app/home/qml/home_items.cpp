/*
 * Connects the home screen's QML to the program. The visit item builds the time controls and the
 * home store, the list model turns that store's entities into rows, and the actions object reaches
 * haptics, statistics, page routing and the reminder. Store changes reach the model as signals: a
 * changed list patches or resets its rows, while a changed tag filter only has their visibility
 * read again. Entities go to QML as JSON maps and are parsed again when a view hands one back.
 * Tasks started from the actions are not awaited by QML, so their exceptions end in the
 * detached-task log.
 */
#include "home_items.h"

#include <exception>
#include <string>
#include <utility>

#include <core/location/location_model.h>
#include <l10n/app_localizations.h>
#include <l10n/locale_lookup.h>
#include <l10n/localization_scope.h>
#include <services/app_manager.h>
#include <services/app_manager_object.h>
#include <services/detached_task.h>
#include <services/qml_values.h>
#include <services_system/events_recorder.h>
#include <services_system/haptics.h>
#include <services_system/stat_service.h>
#include <shell/page_args.h>
#include <tazel_logger/tazel_logger.h>
#include <utils/utils.h>

#include "app_router.h"
#include "home/home_search.h"
#include "home/home_view_services.h"
#include "state/view_scope.h"

namespace meridale {

namespace {

QVariantMap toMap(const Entity& entity) {
  return qmlFromJson(entity.toJson()).toMap();
}

// Runs a task that nobody waits for. Label and task are parameters of the inner coroutine rather
// than captures, because the lambda object dies at the end of this statement while the coroutine
// may still be suspended; parameters live on in its frame.
void detach(std::string label, QCoro::Task<bool> task) {
  [](std::string label, QCoro::Task<bool> task) -> QCoro::Task<void> {
    try {
      co_await std::move(task);
    } catch (...) {
      logDetachedTaskFailure(label, std::current_exception());
    }
  }(std::move(label), std::move(task));
}

// An entity handed in from a view: its stored JSON map, or null.
std::optional<Entity> readEntity(const QVariant& given) {
  return entityFromQml(given, "Home");
}

// Counts nothing until the recorder has been initialized, so home actions also work in a run
// without one.
void countEvent(const std::string& name) {
  if (EventsRecorder::isInitialized()) EventsRecorder::instance().recordEvent(name);
}

}  // namespace

// ---- HomeVisitItem ----

HomeVisitItem::HomeVisitItem(QQuickItem* parent) : QQuickItem(parent) {
  HomeStoreSource source = viewServices<HomeViewServices>("HomeVisit").source();
  ZoneLocationPtr seed;
  // The starting zone is the user's focal location. Without a user source, or when that yields no
  // location, the system's time zone steps in.
  if (source.user) seed = TimeControls::focalLocationOf(source.user());
  if (!seed) seed = getSystemTimezoneLocation();
  // A direct child: cards below find it as their nearest store.
  timeControls_ = new TimeControlsStore({seed, std::nullopt, std::nullopt}, this);
  // Made after the time controls, which its constructor takes and resets. `source` is given away
  // here, so the seed has to be worked out before this line.
  homeStore_ = new HomeStore(timeControls_, std::move(source), this);
}

HomeVisitItem::~HomeVisitItem() {
  // Both stores are child objects that Qt deletes after this body. Ending the reactions and
  // subscriptions first keeps them from firing while the visit is being torn down.
  homeStore_->dispose();
}

// ---- HomeEntitiesModel ----

HomeEntitiesModel::HomeEntitiesModel(QObject* parent) : QAbstractListModel(parent) {}

void HomeEntitiesModel::setStore(HomeStore* store) {
  if (store_ == store) return;
  // The old store's connections go first, otherwise it would go on refreshing a model that now
  // shows another store.
  for (auto& connection : connections_) disconnect(connection);
  connections_.clear();
  store_ = store;
  if (store) {
    connections_.push_back(
        connect(store, &HomeStore::sortedEntitiesChanged, this, &HomeEntitiesModel::refresh));
    connections_.push_back(
        connect(store, &HomeStore::entitiesChanged, this, &HomeEntitiesModel::refresh));
    // These three change which rows the tag filter lets through, not which rows exist, so the list
    // is not read again for them.
    for (auto signal : {&HomeStore::selectedTagsChanged, &HomeStore::liveTagsChanged,
                        &HomeStore::accountChanged}) {
      connections_.push_back(connect(store, signal, this, &HomeEntitiesModel::refreshShown));
    }
  }
  refresh();
  emit storeChanged();
}

void HomeEntitiesModel::setSearching(bool searching) {
  if (searching_ == searching) return;
  searching_ = searching;
  // Rows are replaced before the signal goes out, so a handler of searchingChanged already finds
  // the new list.
  refresh();
  emit searchingChanged();
}

void HomeEntitiesModel::setSearchText(const QString& text) {
  if (searchText_ == text) return;
  searchText_ = text;
  // Outside search the text is merely kept; setSearching(true) reads it when it refreshes.
  if (searching_) refresh();
  emit searchTextChanged();
}

// Works out the wanted rows and applies the smallest change. With rows [a, b], a new version of b
// gives one dataChanged for row 1; the order [b, a] or an added entity gives a full reset.
void HomeEntitiesModel::refresh() {
  std::vector<Entity> rows;
  if (store_) {
    // Search goes through the entities in their stored order and over all tags' entities alike;
    // the chosen sort order applies to the normal list alone. The current moment matters because a
    // zone's abbreviation can change with summer time.
    rows = searching_ ? searchEntities(store_->entities().items(), homeSearchQuery(searchText_),
                                       Clock::system().now())
                      : store_->sortedEntities().items();
  }
  // The size test comes first: std::equal walks `rows_` for as long as `rows` lasts and would run
  // past a shorter list.
  const bool sameIds =
      rows.size() == rows_.size() &&
      std::equal(rows.begin(), rows.end(), rows_.begin(),
                 [](const Entity& a, const Entity& b) { return a.id() == b.id(); });
  if (sameIds) {
    // Rows keep their delegates; only the changed entities are read again.
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i] == rows_[i]) continue;
      rows_[i] = rows[i];
      const QModelIndex at = index(static_cast<int>(i));
      emit dataChanged(at, at, {EntityRole, ShownRole});
    }
    return;
  }
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
  // Sent after each reset, so also for a plain reorder that leaves the number as it was.
  emit countChanged();
}

void HomeEntitiesModel::refreshShown() {
  // An empty list has no first or last index to announce.
  if (rows_.empty()) return;
  emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1), {ShownRole});
}

int HomeEntitiesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

QVariant HomeEntitiesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const Entity& entity = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case EntityIdRole:
      return QString::fromStdString(entity.id());
    case EntityRole:
      return toMap(entity);
    case ShownRole:
      // `store_` turns null when the store is destroyed; rows left over then count as shown.
      return store_ ? store_->isEntityShown(entity.id()) : true;
    default:
      return {};
  }
}

QHash<int, QByteArray> HomeEntitiesModel::roleNames() const {
  return {{EntityIdRole, "entityId"}, {EntityRole, "entity"}, {ShownRole, "shown"}};
}

QVariant HomeEntitiesModel::entityAt(int row) const {
  if (row < 0 || row >= count()) return {};
  return toMap(rows_[static_cast<std::size_t>(row)]);
}

// ---- HomeActionsObject ----

void HomeActionsObject::click() const {
  feedback(HapticFeedbackType::click);
}

// Starts the statistic and counts the usage event for one known action name. A name that matches
// none of the branches does nothing, so a new action needs its own branch here.
void HomeActionsObject::record(const QString& action) const {
  if (action == u"mySliderSlid") {
    detach("StatService.logMySliderSlid", StatService::logMySliderSlid());
    countEvent("event_slider_slid");
  } else if (action == u"otherSliderSlid") {
    detach("StatService.logOtherSliderSlid", StatService::logOtherSliderSlid());
    countEvent("event_other_slider_slid");
  } else if (action == u"myCustomTimePicked") {
    detach("StatService.logMyCustomTimePicked", StatService::logMyCustomTimePicked());
    countEvent("event_my_custom_time_picked");
  } else if (action == u"otherCustomTimePicked") {
    detach("StatService.logOtherCustomTimePicked", StatService::logOtherCustomTimePicked());
    countEvent("event_other_custom_time_picked");
  } else if (action == u"entityReordered") {
    detach("StatService.logEntityReordered", StatService::logEntityReordered());
    countEvent("event_entity_reordered");
  } else if (action == u"tagsFiltered") {
    detach("StatService.logTagsFiltered", StatService::logTagsFiltered());
    countEvent("event_tags_filtered");
  }
}

void HomeActionsObject::screenView(const QString& screenClass, const QString& screenName) const {
  detach("StatService.logScreenView",
         StatService::logScreenView(screenClass.toStdString(), screenName.toStdString()));
}

QVariantMap HomeActionsObject::texts(QObject* context) const {
  // Asked again when the language changes, also by views being taken out of their list (which
  // hang nowhere then): they get nothing.
  if (LocalizationScope::of(context) == nullptr) {
    qWarning("HomeActions.texts: no localisation scope above the view");
    return {};
  }
  const AppLocalizations& t = AppLocalizations::of(context);
  return QVariantMap{
      {"commonSearch", t.commonSearch()},
      {"entityUiReset", t.entityUiReset()},
      {"entityUiSetReminder", t.entityUiSetReminder()},
      {"homeAddNewTooltip", t.homeAddNewTooltip()},
      {"homeAddPersonPlaceDescription", t.homeAddPersonPlaceDescription()},
      {"homeAddPersonPlaceTitle", t.homeAddPersonPlaceTitle()},
      {"homeCancelAction", t.homeCancelAction()},
      {"homeEmptyState", t.homeEmptyState()},
      {"homeNoSearchResults", t.homeNoSearchResults()},
      {"homeReorderTooltip", t.homeReorderTooltip()},
      {"homeSystemTitle", t.homeSystemTitle()},
      {"homeTimeSliderDescription", t.homeTimeSliderDescription()},
      {"homeTimeSliderTitle", t.homeTimeSliderTitle()},
      {"homeSortCustom", t.homeSortCustom()},
      {"homeSortName", t.homeSortName()},
      {"homeSortLocationName", t.homeSortLocationName()},
      {"homeSortTimeFromMe", t.homeSortTimeFromMe()},
      {"homeSortTooltip", t.homeSortTooltip()},
      {"settingsSystemTitle", t.settingsSystemTitle()},
  };
}

// Uses the same trimming as the search itself, so text counts as blank exactly when searchEntities
// would return the whole list.
bool HomeActionsObject::isBlank(const QString& text) const {
  return homeSearchQuery(text).isEmpty();
}

// Does nothing when the view hands in no readable entity. The id travels twice, inside the page
// arguments and as a route parameter. Outside a language scope texts() is empty, which leaves the
// page title empty too.
void HomeActionsObject::viewDetails(QObject* context, const QVariant& entity, bool isMe) const {
  const auto read = readEntity(entity);
  if (!read) return;
  EntityPageArgs args;
  args.id = read->id();
  args.entity = std::make_shared<const Entity>(*read);
  args.isMe = isMe;
  AppRouter::instance()->pushTitleNamed(
      QStringLiteral("/entity"), texts(context).value("homeSystemTitle").toString(),
      QVariant::fromValue(args), {{QStringLiteral("id"), QString::fromStdString(args.id)}});
}

// Goes on only when the app manager's store exists and says that onboarding was already done at
// launch; otherwise the skip is logged.
void HomeActionsObject::checkAppVersion() const {
  auto store = AppManagerObject::instance()->store();
  if (!store || !store->wasOnboardedAtLaunch) {
    TazelLogger::info("Onboarding run, skipping the app version check.");
    return;
  }
  viewServices<HomeViewServices>(this).checkAppVersion();
}

void HomeActionsObject::setReminder(QQuickItem* context, TimeControlsStore* store,
                                    const QVariant& entity) const {
  feedback(HapticFeedbackType::click);
  std::optional<Entity> given = entityFromQml(entity, "TimeControlOverlay");
  // The same pattern as detach(): the task is a parameter, so it outlives this call, and a failure
  // is logged under its own label.
  [](QCoro::Task<bool> task) -> QCoro::Task<void> {
    try {
      co_await std::move(task);
    } catch (...) {
      logDetachedTaskFailure("TimeControlOverlay.setReminder", std::current_exception());
    }
  }(runSetReminder(context, store, std::move(given), viewServices<SetReminderHooks>(this)));
}

}  // namespace meridale
