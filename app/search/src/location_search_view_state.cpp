/*
 * Drives the location search view: it holds the query, combines local and online matches into one
 * list of rows and reports the selection. An edit goes through search, which shows the local
 * matches at once and starts the online load after the debounce; fetch produces the online
 * results, and a change of the operation leads to rebuild. Tiles of equal locations survive a
 * rebuild, and the tiles shown are refreshed from one clock. loadTexts has to run before rows can
 * appear, since rebuild returns early without a catalogue.
 */
#include "search/location_search_view_state.h"

#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include <box_store/box.h>
#include <l10n/app_localizations.h>
#include <l10n/locale_lookup.h>
#include <l10n/localization_scope.h>
#include <places/location_manager.h>
#include <search/search_view_services.h>
#include <services/detached_task.h>
#include <services_system/coordinates.h>
#include <services_system/stat_service.h>
#include <state/view_scope.h>
#include <tazel_logger/tazel_logger.h>
#include <utils/app_date_format.h>
#include <utils/app_number_format.h>

namespace meridale {

namespace {

constexpr const char* kShowSecondsKey = "show_seconds";

// Call this inside a catch block: std::current_exception is null elsewhere, and the log entry
// would lose its cause.
void logFailure(std::string_view message) {
  TazelLogger::error(message, {.error = LogError::of(std::current_exception()),
                               .stackTrace = StackTrace::current()});
}

}  // namespace

// ---- rows ----

int LocationResultsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant LocationResultsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const Row& row = rows_[index.row()];
  if (role == RowKindRole) return row.kind;
  // Handed out as QObject*, the type that select takes back. Rows such as "prompt" or "separator"
  // carry no result.
  if (role == ResultRole) return QVariant::fromValue(static_cast<QObject*>(row.result));
  return {};
}

QHash<int, QByteArray> LocationResultsModel::roleNames() const {
  return {{RowKindRole, "rowKind"}, {ResultRole, "result"}};
}

// A reset makes attached views build their items anew, so identical rows are left alone. Rows are
// compared by kind and tile pointer, which works because resultFor returns the same tile for an
// equal location.
void LocationResultsModel::setRows(QList<Row> rows) {
  const bool same = std::equal(
      rows.begin(), rows.end(), rows_.begin(), rows_.end(),
      [](const Row& a, const Row& b) { return a.kind == b.kind && a.result == b.result; });
  if (same) return;
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

// ---- state ----

LocationSearchViewState::LocationSearchViewState(QObject* parent)
    : QObject(parent),
      debouncer_(std::make_unique<TimerDebouncer>(kDebounce)),
      logSearch_([](const std::string& term) {
        std::weak_ptr<bool> none;
        // The term is passed as a coroutine parameter and so lives in the coroutine's frame. A
        // capture would die with the temporary lambda while the task may still be suspended.
        detachTask(none, "logSearch", [](std::string t) -> QCoro::Task<void> {
          co_await StatService::logSearch(std::move(t));
        }(term));
      }),
      urlLauncher_(std::make_shared<DesktopUrlLauncher>()),
      rows_(this) {
  initState();
  // Changes of the operation reach the rows through this notifier, so the code that starts a load
  // need not rebuild when it ends.
  operationWatch_ = operationNotifier().addNotifier([this] { rebuild(); });
  // The texts come from the scope above the view, once it hangs there (componentComplete).
}

LocationSearchViewState::~LocationSearchViewState() {
  // The clock's listener captures this, so it has to be removed before the members go.
  detachClock();
  debouncer_->cancel();
  dispose();
}

void LocationSearchViewState::takeViewServices() {
  // componentComplete and start both come here, and the exchange lets only the first call through.
  // A place search or settings box set beforehand is kept.
  if (std::exchange(servicesTaken_, true)) return;
  const SearchViewServices& services = viewServices<SearchViewServices>(this);
  if (!placeSearch_) placeSearch_ = services.placeSearch;
  if (!settings_) setSettings(services.settings);
}

void LocationSearchViewState::componentComplete() {
  // The order matters: loadTexts builds the number format from settings_, and start computes rows
  // that need the texts.
  takeViewServices();
  if (clocks_ == nullptr) setWallClocks(&WallClocks::shared());
  loadTexts();
  rebuild();
  start();
}

void LocationSearchViewState::start() {
  if (started_) return;
  started_ = true;
  takeViewServices();
  // Started by its owner rather than as a view: the texts come from the scope above it now.
  if (!catalogue_) {
    loadTexts();
    rebuild();
  }
  // Makes goBack report the opening location as long as nothing else is selected.
  selected_ = location_;
  // With neither a text nor a location nothing is loaded, and the view stays at its prompt.
  if (initialSearchText_.isEmpty() && !location_.valid()) return;
  // The opening query is taken as it is, neither trimmed nor lower-cased.
  lastQuery_ = startText();
  immediate_ = computeImmediateResults(*lastQuery_);
  fieldText_ = *lastQuery_;
  rebuild();
  startLoad(true);
}

void LocationSearchViewState::setLocation(const LocationValue& location) {
  if (location == location_) return;
  location_ = location;
  // Before the start the selection follows the location. Later it belongs to the user, and a new
  // location must not overwrite it.
  if (!started_) selected_ = location;
  emit locationChanged();
  // startText falls back to the location's search text, so a new location can change the opening
  // text too.
  emit initialSearchTextChanged();
}

void LocationSearchViewState::setInitialSearchText(const QString& text) {
  if (text == initialSearchText_) return;
  initialSearchText_ = text;
  emit initialSearchTextChanged();
}

QString LocationSearchViewState::startText() const {
  return !initialSearchText_.isEmpty() ? initialSearchText_ : location_.searchText();
}

void LocationSearchViewState::textEdited(const QString& text) {
  fieldText_ = text;
  // A new query begins again at the first page size. This must precede search, whose rebuild
  // already reads limit_.
  limit_ = kFirstLimit;
  search(text);
}

void LocationSearchViewState::clear() {
  fieldText_.clear();
  limit_ = kFirstLimit;
  search(QString());
}

// Trims and lower-cases the text, shows the local matches and schedules the online search. Blank
// text returns the view to idle instead.
void LocationSearchViewState::search(const QString& text) {
  const QString q = text.trimmed().toLower();
  if (q.isEmpty()) {
    immediate_.clear();
    // Without the cancel, a pending run would still load the previous query, which stays in
    // lastQuery_.
    debouncer_->cancel();
    setIdle();
    rebuild();
    return;
  }
  // Set before the debounced run, because fetch reads the query from here and not from an
  // argument.
  lastQuery_ = q;
  immediate_ = computeImmediateResults(q);
  // Typed queries go straight to the full search from now on.
  tryingHarder_ = true;
  rebuild();
  // The callback may run after the view has gone; the QPointer is null by then.
  const QPointer<LocationSearchViewState> self(this);
  debouncer_->run([self] {
    if (self) self->startLoad(false);
  });
}

// Runs the same query again with a larger limit instead of asking for a following page. The limit
// stops at kMaxLimit.
void LocationSearchViewState::loadMore() {
  limit_ = std::min(limit_ + kLimitStep, kMaxLimit);
  rebuild();
  startLoad(true);
}

// Takes the raw field text through search again, debounce included. The limit that loadMore
// reached is kept.
void LocationSearchViewState::retry() {
  search(fieldText_);
}

void LocationSearchViewState::startLoad(bool cached) {
  // load() never throws; its task finishes by itself.
  load(cached);
}

// Objects that are not result tiles are ignored. zoneIndex matters for a country with several
// zones; see LocationResult::choice.
void LocationSearchViewState::select(QObject* result, int zoneIndex) {
  const auto* tile = qobject_cast<LocationResult*>(result);
  if (tile == nullptr) return;
  selected_ = LocationValue(tile->choice(zoneIndex));
  emit locationSelected(selected_);
}

void LocationSearchViewState::goBack() {
  emit locationSelected(selected_);
}

bool LocationSearchViewState::sendMessage() {
  return urlLauncher_ && urlLauncher_->launch(supportMailUrl());
}

// Two or more coordinates take precedence over the text, first latitude, then longitude; the mode
// plays no part in that case. Without a place search the list is empty.
QCoro::Task<GeoNameList> LocationSearchViewState::searchPass(QString query, int limit,
                                                             SearchSourceMode mode,
                                                             std::vector<double> coordinates) {
  // Held for the whole call: the view may go while it runs.
  const std::shared_ptr<PlaceSearch> search = placeSearch_;
  if (!search) co_return GeoNameList{};
  if (coordinates.size() >= 2) {
    const double latitude = coordinates[0];
    const double longitude = coordinates[1];
    GeoNameList places = co_await search->searchByCoordinates(limit, latitude, longitude);
    co_return places;
  }
  std::string text = query.trimmed().toStdString();
  GeoNameList places = co_await search->search(std::move(text), limit, mode);
  co_return places;
}

// Needs lastQuery_ to be set and throws otherwise. Unless a typed query or an earlier failure has
// set tryingHarder_, a lite pass comes first, and the full pass follows when it fails or finds
// nothing.
QCoro::Task<LocationList> LocationSearchViewState::fetch() {
  if (!lastQuery_) throw std::invalid_argument("Query cannot be null on fetch.");
  // Copied before the first suspension, since typing or loadMore may change the members while this
  // call waits.
  const QString query = *lastQuery_;
  const int limit = limit_;
  logSearch_(query.toStdString());
  const std::vector<double> coordinates = extractCoordinates(query);
  // One or two characters, such as "de", are answered by the local matches alone. The query has
  // been logged by then.
  if (query.size() < 3) co_return LocationList{};
  // Offsets ("UTC+5:30", "+5:45") are answered only locally, also when their hours and minutes
  // read as a coordinate pair.
  if (isOffsetQuery(query)) co_return LocationList{};

  // The view may be destroyed during each co_await, so self is checked before a member is touched
  // again.
  const QPointer<LocationSearchViewState> self(this);
  try {
    GeoNameList places;
    if (!tryingHarder_) {
      try {
        places = co_await searchPass(query, limit, SearchSourceMode::lite, coordinates);
      } catch (...) {
        logFailure("Failed to search for locations online (self-hosted full).");
        // Besides showing the new state, this makes later loads skip the lite pass.
        if (self) self->setTryingHarder();
      }
      if (!self) co_return LocationList{};
    }
    // A lite pass that threw has left places empty, so it arrives here just like one without
    // matches.
    if (tryingHarder_ || places.empty()) {
      places = co_await searchPass(query, limit, SearchSourceMode::full, coordinates);
      if (!self) co_return LocationList{};
    }
    LocationList result(places.begin(), places.end());
    sortBySimilarity(query, result);
    co_return result;
  } catch (...) {
    // An exception from either pass does not leave fetch: the lite one is caught above, the full
    // one here, where it ends as an empty list.
    logFailure("Failed to search for locations online.");
  }
  co_return LocationList{};
}

void LocationSearchViewState::setTryingHarder() {
  if (tryingHarder_) return;
  tryingHarder_ = true;
  rebuild();
}

QString LocationSearchViewState::operationName() const {
  const auto& state = operation();
  if (state.is<IdleOperation<LocationList>>()) return QStringLiteral("idle");
  if (state.isLoading()) return QStringLiteral("loading");
  if (state.is<ErrorOperation<LocationList>>()) return QStringLiteral("error");
  return QStringLiteral("success");
}

QString LocationSearchViewState::errorMessage() const {
  const auto* error = operation().as<ErrorOperation<LocationList>>();
  return error ? QString::fromStdString(error->message) : QString();
}

LocationResult* LocationSearchViewState::resultFor(const LocationModelPtr& model) {
  // An equal location keeps its tile, and with it a country's expansion, from one query to
  // the next.
  for (const auto& [known, tile] : tiles_) {
    // The pointer test avoids the value comparison for the same object. Both sides are
    // dereferenced after it, so models must not be null.
    if (known == model || *known == *model) return tile;
  }
  auto* tile = new LocationResult(model, *catalogue_, *numbers_, this);
  // Entered at once, so that an equal location later in the same rebuild, say a local match that
  // is also found online, shares this tile.
  tiles_.emplace_back(model, tile);
  // A new tile gets its time now; the next tick of a minute clock may be almost a minute away.
  // Without clocks, setWallClocks fills it in later.
  if (clocks_ != nullptr) {
    const ZonedDateTime now = clocks_->nowAt(clockMode());
    const AppDateFormat format(
        numbers_->localeTag(),
        settings_ && settings_->getBool(AppDateFormat::kUse24HourFormatKey, false),
        numbers_->numberingSystem());
    tile->refreshClock(now.instant, now.local.day, format, clockMode() == WallClockMode::second);
  }
  return tile;
}

void LocationSearchViewState::rebuild() {
  // Nothing to show before the view knows its language.
  if (!catalogue_) return;
  const auto& state = operation();
  const bool idle = state.is<IdleOperation<LocationList>>();
  const bool active = !idle;
  const LocationList* data = state.data();
  // Counts as loading only while there is no data, so results the operation still holds stay
  // visible during a reload.
  const bool loading = state.isLoading() && data == nullptr;
  const bool error = state.is<ErrorOperation<LocationList>>();
  const LocationList online = (data != nullptr && !error) ? *data : LocationList{};

  QList<LocationResultsModel::Row> rows;
  std::vector<std::pair<LocationModelPtr, LocationResult*>> kept;
  const auto tile = [&](const LocationModelPtr& model) {
    LocationResult* result = resultFor(model);
    kept.emplace_back(model, result);
    rows.push_back({QStringLiteral("result"), result});
  };
  // The rows come in a fixed order: prompt or nothingFound, local matches, separator, then the
  // online part. The separator appears only between local matches and something below them.
  if (idle && immediate_.empty()) rows.push_back({QStringLiteral("prompt")});
  if (immediate_.empty() && active && !loading && online.empty() && !error)
    rows.push_back({QStringLiteral("nothingFound")});
  for (const auto& model : immediate_) tile(model);
  if (active && !immediate_.empty() && (loading || !online.empty() || error))
    rows.push_back({QStringLiteral("separator")});
  if (loading) {
    rows.push_back({QStringLiteral("loading")});
  } else if (error) {
    rows.push_back({QStringLiteral("error")});
  } else if (!online.empty()) {
    for (const auto& model : online) tile(model);
    // A list filled to the limit suggests further matches. With a limit of 20 that is below the
    // maximum, 20 results end in loadMore and 19 in contact.
    const bool more = limit_ < kMaxLimit && static_cast<int>(online.size()) >= limit_;
    rows.push_back({more ? QStringLiteral("loadMore") : QStringLiteral("contact")});
  }

  // Tiles no longer shown go; the ones still shown keep their state (a country's expansion).
  for (auto& [model, result] : tiles_) {
    const bool stays =
        std::ranges::any_of(kept, [&](const auto& entry) { return entry.second == result; });
    // Deleted later and not at once, because the row model still points to these tiles until
    // setRows below.
    if (!stays) result->deleteLater();
  }
  tiles_ = std::move(kept);
  rows_.setRows(std::move(rows));
  emit stateChanged();
}

WallClockMode LocationSearchViewState::clockMode() const {
  const bool seconds = settings_ && settings_->getBool(kShowSecondsKey, false);
  return seconds ? WallClockMode::second : WallClockMode::minute;
}

void LocationSearchViewState::setSettings(Box* settings) {
  // The old box must stop reporting before it is replaced, or its changes would go on triggering
  // refreshes.
  QObject::disconnect(settingsConnection_);
  settings_ = settings;
  if (settings != nullptr) {
    // The handler ignores the key: show_seconds may call for another clock, and the 24-hour
    // setting changes the texts on the same one.
    settingsConnection_ = settings->listen(this, [this](const QString&) {
      attachClock();
      refreshClocks();
    });
  }
  attachClock();
  refreshClocks();
}

void LocationSearchViewState::setWallClocks(WallClocks* clocks) {
  // Comes first because the listener sits on a clock of the old set.
  detachClock();
  clocks_ = clocks;
  attachClock();
  refreshClocks();
}

void LocationSearchViewState::attachClock() {
  if (clocks_ == nullptr) return;
  WallClock& wanted = clocks_->of(clockMode());
  if (clock_ == &wanted) return;
  // clockListener_ holds a single handle, so the old listener is removed before the handle is
  // overwritten.
  detachClock();
  clock_ = &wanted;
  clockListener_ = clock_->addListener([this] { refreshClocks(); });
}

void LocationSearchViewState::detachClock() {
  if (clock_ != nullptr) clock_->removeListener(clockListener_);
  clock_ = nullptr;
}

void LocationSearchViewState::refreshClocks() {
  if (clocks_ == nullptr || !numbers_) return;
  // Read once for the whole loop, so the tiles show the same instant.
  const ZonedDateTime now = clocks_->nowAt(clockMode());
  const AppDateFormat format(
      numbers_->localeTag(),
      settings_ && settings_->getBool(AppDateFormat::kUse24HourFormatKey, false),
      numbers_->numberingSystem());
  for (const auto& [model, tile] : tiles_)
    tile->refreshClock(now.instant, now.local.day, format, clockMode() == WallClockMode::second);
}

// Looks the texts up from this object's place in the scope tree, so it must hang there already.
// The settings should be set before, as the number format is built from them.
void LocationSearchViewState::loadTexts() {
  catalogue_ = std::make_unique<AppLocalizations>(AppLocalizations::of(this));
  numbers_ = std::make_unique<AppNumberFormat>(AppNumberFormat::of(this, settings_.data()));
  const AppLocalizations& t = *catalogue_;
  texts_ = QVariantMap{
      {"entityUiSearch", t.entityUiSearch()},
      {"entityUiSearchPrompt", t.entityUiSearchPrompt()},
      {"entityUiNoLocationsFound", t.entityUiNoLocationsFound()},
      {"entityUiMoreResults", t.entityUiMoreResults()},
      {"entityUiTryingHarder", t.entityUiTryingHarder()},
      {"entityUiMoreResultsPrompt", t.entityUiMoreResultsPrompt()},
      {"entityUiLoadMore", t.entityUiLoadMore()},
      {"entityUiNeedMoreResults", t.entityUiNeedMoreResults()},
      {"entityUiSearchTip", t.entityUiSearchTip()},
      {"entityUiContactSupportPrompt", t.entityUiContactSupportPrompt()},
      {"entityUiSendMessage", t.entityUiSendMessage()},
      {"entityUiRetry", t.entityUiRetry()},
      {"entityUiSeeMore", t.entityUiSeeMore()},
      {"entityUiSeeLess", t.entityUiSeeLess()},
      {"commonGoBack", t.commonGoBack()},
  };
  emit textsChanged();
}

}  // namespace meridale
