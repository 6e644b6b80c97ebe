#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <operations/async_operation_mixin.h>
#include <places/location_manager.h>
#include <places/search_source_mode.h>
#include <utils/wall_clock/wall_clock.h>

#include "search/debouncer.h"
#include "search/local_location_search.h"
#include "search/location_result.h"
#include "search/location_value.h"
#include "search/place_search.h"
#include "search/url_launcher.h"

namespace meridale {

class AppLocalizations;
class AppNumberFormat;
class Box;

// The rows of the results list, top to bottom: each a section kind and, for result rows,
// the tile's LocationResult.
class LocationResultsModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { RowKindRole = Qt::UserRole + 1, ResultRole };
  struct Row {
    QString kind;  // prompt, nothingFound, result, separator, loading, loadMore, contact, error
    LocationResult* result = nullptr;
  };

  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void setRows(QList<Row> rows);
  const QList<Row>& rows() const { return rows_; }

 private:
  QList<Row> rows_;
};

// The state of the full-window location search: local matches at once on every change of the
// query, the online place search once typing pauses, a result limit raised on request, and the
// location chosen (or kept, on going back) reported through `locationSelected`.
class LocationSearchViewState : public QObject,
                                public AsyncOperationMixin<LocationList>,
                                public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  // The choice the view starts from, and a query to start with; read when the view starts.
  // A location value, or anything else for none.
  Q_PROPERTY(QVariant location READ locationValue WRITE setLocationValue NOTIFY locationChanged)
  Q_PROPERTY(QString initialSearchText READ initialSearchText WRITE setInitialSearchText NOTIFY
                 initialSearchTextChanged)
  // The text the search field starts with.
  Q_PROPERTY(QString startText READ startText NOTIFY initialSearchTextChanged)
  Q_PROPERTY(QAbstractItemModel* rows READ rowsItemModel CONSTANT)
  Q_PROPERTY(bool tryingHarder READ tryingHarder NOTIFY stateChanged)
  Q_PROPERTY(int resultLimit READ resultLimit NOTIFY stateChanged)
  // idle, loading, success or error.
  Q_PROPERTY(QString operationName READ operationName NOTIFY stateChanged)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
  // The catalogue's texts of the view, by key ("entityUiSearch", ...).
  Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)

 public:
  static constexpr int kFirstLimit = 20;
  static constexpr int kLimitStep = 20;
  static constexpr int kMaxLimit = 100;
  static constexpr std::chrono::milliseconds kDebounce{200};

  explicit LocationSearchViewState(QObject* parent = nullptr);
  ~LocationSearchViewState() override;

  // What the view works with; without, the program's (SearchViewServices), taken when the view
  // is complete or started. Set before the start.
  void setPlaceSearch(std::shared_ptr<PlaceSearch> search) { placeSearch_ = std::move(search); }
  void setLocationManager(LocationManager* manager) {
    setPlaceSearch(std::make_shared<LocationManagerPlaceSearch>(manager));
  }
  void setDebouncer(std::unique_ptr<Debouncer> debouncer) { debouncer_ = std::move(debouncer); }
  void setStatistic(std::function<void(const std::string&)> logSearch) {
    logSearch_ = std::move(logSearch);
  }
  void setUrlLauncher(std::shared_ptr<UrlLauncher> launcher) { urlLauncher_ = std::move(launcher); }
  // The box "settings" ("show_seconds", "use_24_hour_format", the digits).
  void setSettings(Box* settings);
  // The wall clocks the tiles' clocks follow; none: the clocks stand still.
  void setWallClocks(WallClocks* clocks);

  // The view's start: the first query and its load at once when there is an initial text or
  // location, else idle. Called by QML when the view is complete.
  void start();
  void classBegin() override {}
  void componentComplete() override;

  // Every change of the field's text: the limit goes back to 20, then the search.
  Q_INVOKABLE void textEdited(const QString& text);
  // The clear button: empties the query, limit 20, idle.
  Q_INVOKABLE void clear();
  // Raises the limit by 20 (at most 100) and loads again, keeping the current results shown.
  Q_INVOKABLE void loadMore();
  // Searches the field's current text again.
  Q_INVOKABLE void retry();
  // A tile (and, for a country's zone row, the row) was chosen.
  Q_INVOKABLE void select(QObject* result, int zoneIndex = -1);
  // The back control: reports the current selection (the initial location unless one was chosen).
  Q_INVOKABLE void goBack();
  // The contact block's link: the mail client on the support address.
  Q_INVOKABLE bool sendMessage();

  void search(const QString& text);

  // AsyncOperationMixin
  QCoro::Task<LocationList> fetch() override;
  bool loadOnInit() const override { return false; }

  const LocationValue& location() const { return location_; }
  QVariant locationValue() const { return QVariant::fromValue(location_); }
  void setLocationValue(const QVariant& value) {
    setLocation(value.canConvert<LocationValue>() ? value.value<LocationValue>() : LocationValue());
  }
  void setLocation(const LocationValue& location);
  const QString& initialSearchText() const { return initialSearchText_; }
  void setInitialSearchText(const QString& text);
  QString startText() const;
  LocationResultsModel* rowsModel() { return &rows_; }
  QAbstractItemModel* rowsItemModel() { return &rows_; }
  const LocationList& immediateResults() const { return immediate_; }
  const std::optional<QString>& lastQuery() const { return lastQuery_; }
  bool tryingHarder() const { return tryingHarder_; }
  int resultLimit() const { return limit_; }
  QString operationName() const;
  QString errorMessage() const;
  QVariantMap texts() const { return texts_; }
  const LocationValue& selectedLocation() const { return selected_; }
  // The wall-clock mode of the tiles' clocks.
  WallClockMode clockMode() const;

 signals:
  void locationSelected(meridale::LocationValue location);
  void locationChanged();
  void initialSearchTextChanged();
  void stateChanged();
  void textsChanged();

 private:
  QCoro::Task<GeoNameList> searchPass(QString query, int limit, SearchSourceMode mode,
                                      std::vector<double> coordinates);
  void startLoad(bool cached);
  void setTryingHarder();
  void rebuild();
  void loadTexts();
  void refreshClocks();
  void attachClock();
  void detachClock();
  LocationResult* resultFor(const LocationModelPtr& model);

  LocationValue location_;
  QString initialSearchText_;
  // Fills in what the owner did not give from the program's services, once.
  void takeViewServices();
  bool servicesTaken_ = false;
  std::shared_ptr<PlaceSearch> placeSearch_;
  std::unique_ptr<Debouncer> debouncer_;
  std::function<void(const std::string&)> logSearch_;
  std::shared_ptr<UrlLauncher> urlLauncher_;
  QPointer<Box> settings_;
  WallClocks* clocks_ = nullptr;
  WallClock* clock_ = nullptr;
  WallClock::ListenerId clockListener_ = 0;
  QMetaObject::Connection settingsConnection_;

  LocationValue selected_;
  QString fieldText_;
  std::optional<QString> lastQuery_;
  LocationList immediate_;
  bool tryingHarder_ = false;
  int limit_ = kFirstLimit;
  bool started_ = false;

  // The tiles of the results shown now, by model; kept while their model stays in a list.
  std::vector<std::pair<LocationModelPtr, LocationResult*>> tiles_;
  LocationResultsModel rows_;
  QVariantMap texts_;
  std::unique_ptr<AppLocalizations> catalogue_;
  std::unique_ptr<AppNumberFormat> numbers_;
  QPropertyNotifier operationWatch_;
};

}  // namespace meridale
