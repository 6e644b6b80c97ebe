#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>

#include <functional>
#include <vector>

#include "home/home_store.h"
#include "home/time_control_reminder.h"

namespace meridale {

struct HomeStoreForeign {
  Q_GADGET
  QML_FOREIGN(meridale::HomeStore)
  QML_NAMED_ELEMENT(HomeStore)
  QML_UNCREATABLE("A home visit makes its store")
};

// One visit of the home screen: makes the visit's time controls (for every card below it) and
// its HomeStore over the signed-in user's data, and ends the store's mirror when it goes.
class HomeVisitItem : public QQuickItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(HomeVisit)
  Q_PROPERTY(meridale::HomeStore* homeStore READ homeStore CONSTANT)
  Q_PROPERTY(meridale::TimeControlsStore* timeControls READ timeControls CONSTANT)

 public:
  explicit HomeVisitItem(QQuickItem* parent = nullptr);
  ~HomeVisitItem() override;

  HomeStore* homeStore() const { return homeStore_; }
  TimeControlsStore* timeControls() const { return timeControls_; }

 private:
  TimeControlsStore* timeControls_ = nullptr;
  HomeStore* homeStore_ = nullptr;
};

// The rows of the home list (the store's display order) or, while `searching`, the entities
// that the search text finds. Only the rows in view are built by the list that shows them.
class HomeEntitiesModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(meridale::HomeStore* store READ store WRITE setStore NOTIFY storeChanged)
  Q_PROPERTY(bool searching READ searching WRITE setSearching NOTIFY searchingChanged)
  Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role { EntityIdRole = Qt::UserRole + 1, EntityRole, ShownRole };

  explicit HomeEntitiesModel(QObject* parent = nullptr);

  HomeStore* store() const { return store_; }
  void setStore(HomeStore* store);
  bool searching() const { return searching_; }
  void setSearching(bool searching);
  QString searchText() const { return searchText_; }
  void setSearchText(const QString& text);
  int count() const { return static_cast<int>(rows_.size()); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // The entity of a row as its stored JSON map (null outside the list).
  Q_INVOKABLE QVariant entityAt(int row) const;

 signals:
  void storeChanged();
  void searchingChanged();
  void searchTextChanged();
  void countChanged();

 private:
  void refresh();
  void refreshShown();

  QPointer<HomeStore> store_;
  bool searching_ = false;
  QString searchText_;
  std::vector<Entity> rows_;
  std::vector<QMetaObject::Connection> connections_;
};

// What home views call of the system: haptics, statistics and usage events, the reminder of the
// time-control bar.
class HomeActionsObject : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(HomeActions)
  QML_SINGLETON

 public:
  using QObject::QObject;

  Q_INVOKABLE void click() const;
  // Posts the statistic and counts the usage event of a home action: "mySliderSlid",
  // "otherSliderSlid", "myCustomTimePicked", "otherCustomTimePicked", "entityReordered",
  // "tagsFiltered".
  Q_INVOKABLE void record(const QString& action) const;
  Q_INVOKABLE void screenView(const QString& screenClass, const QString& screenName) const;
  // The home screen's texts in the language of `context` (English outside a language scope).
  Q_INVOKABLE QVariantMap texts(QObject* context) const;
  // Opens the details page of `entity` (a stored JSON map), as the user's own when `isMe`.
  Q_INVOKABLE void viewDetails(QObject* context, const QVariant& entity, bool isMe) const;
  // The minimum-version check of a home visit, skipped on a launch that went through
  // onboarding.
  Q_INVOKABLE void checkAppVersion() const;
  // The blank test of the search field.
  Q_INVOKABLE bool isBlank(const QString& text) const;
  // "Set Reminder" of the time-control bar; `entity` is a stored JSON map or null.
  Q_INVOKABLE void setReminder(QQuickItem* context, meridale::TimeControlsStore* store,
                               const QVariant& entity) const;
};

}  // namespace meridale
