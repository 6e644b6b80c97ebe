#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QPropertyNotifier>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <core/model/account.h>
#include <core/model/entity.h>
#include <records/clock.h>
#include <state/action.h>
#include <state/atom.h>
#include <state/computed.h>
#include <state/reaction.h>
#include <state/shared_list.h>
#include <views/time_controls.h>

#include "home/home_sort.h"

namespace meridale {

class AppManager;
class Box;

// What a home visit reads of the application core. The readers are observable: read inside a
// computed value or a reaction, they are tracked.
struct HomeStoreSource {
  std::function<std::optional<Entity>()> user;
  std::function<std::optional<Account>()> account;
  std::function<SharedList<Entity>()> entities;
  std::function<bool()> syncing;
  // Answers true when the new order was stored.
  std::function<QCoro::Task<bool>(std::vector<std::string>)> setEntityIdsOrder;
  // The box "settings" (its "use_fake_people" changes are followed); may be null.
  Box* settings = nullptr;
  // "Now" of the time-from-me order.
  const Clock* clock = &Clock::system();

  // The signed-in user's store.
  static HomeStoreSource of(const std::shared_ptr<AppManager>& appManager, Box* settings);
};

// The observable state of one home visit: a mirror of the user's data in the application core,
// plus what only the home screen has (sort, search mode, reorder mode, tag filter). It keeps the
// visit's time controls anchored at the user's zone. UI thread only.
class HomeStore : public QObject {
  Q_OBJECT
  Q_PROPERTY(
      bool showSearchView READ showSearchView WRITE setShowSearchView NOTIFY showSearchViewChanged)
  Q_PROPERTY(int sortBy READ sortByValue WRITE setSortByValue NOTIFY sortByChanged)
  Q_PROPERTY(
      bool isReorderable READ isReorderable WRITE setIsReorderable NOTIFY isReorderableChanged)
  Q_PROPERTY(bool syncing READ syncing NOTIFY syncingChanged)
  Q_PROPERTY(int entityCount READ entityCount NOTIFY entitiesChanged)
  Q_PROPERTY(bool tagged READ tagged NOTIFY taggedChanged)
  Q_PROPERTY(QStringList selectedTags READ selectedTagList NOTIFY selectedTagsChanged)
  Q_PROPERTY(QStringList liveTags READ liveTagList NOTIFY liveTagsChanged)
  // How many entities of the list carry each tag in use; told whenever a count changes, also
  // when only the account's tags did.
  Q_PROPERTY(QVariantMap tagCounts READ tagCountMap NOTIFY tagCountsChanged)
  Q_PROPERTY(meridale::TimeControlsStore* timeControls READ timeControls CONSTANT)
  // The user's own entity as its stored JSON map (null without one).
  Q_PROPERTY(QVariant me READ meJson NOTIFY meChanged)
  // The entities in display order and the account's tags per entity id, as JSON for the
  // tag-group cards (read only while a group card is shown).
  Q_PROPERTY(QVariantList sortedEntityList READ sortedEntityList NOTIFY sortedEntitiesChanged)
  Q_PROPERTY(QVariantMap accountTags READ accountTags NOTIFY accountChanged)

 public:
  enum SortByValue { Custom, Name, LocationName, TimeFromMe };
  Q_ENUM(SortByValue)

  HomeStore(TimeControlsStore* timeControls, HomeStoreSource source, QObject* parent = nullptr);
  ~HomeStore() override;

  // ---- observables ----
  const std::optional<Entity>& me() const { return me_.value(); }
  bool showSearchView() const { return showSearchView_.value(); }
  void setShowSearchView(bool value);
  SortBy sortBy() const { return sortBy_.value(); }
  void setSortBy(SortBy value);
  const SharedList<Entity>& entities() const { return entities_.value(); }
  bool syncing() const { return syncing_.value(); }
  const std::optional<std::string>& currentPhotoUrl() const { return currentPhotoUrl_.value(); }
  int photoCacheVersion() const { return photoCacheVersion_.value(); }
  const std::optional<Account>& account() const { return account_.value(); }
  bool isReorderable() const { return isReorderable_.value(); }
  void setIsReorderable(bool value);
  // In the order the tags were added.
  const std::vector<std::string>& selectedTags() const { return selectedTags_.value(); }
  void addSelectedTag(const std::string& tag);
  void removeSelectedTag(const std::string& tag);

  // ---- computed ----
  SharedList<Entity> sortedEntities() const { return sortedEntities_.value(); }
  ZoneLocationPtr myLocation() const { return myLocation_.value(); }
  std::vector<std::string> liveTags() const { return liveTags_.value(); }
  std::map<std::string, int> tagCounts() const { return tagCounts_.value(); }
  // Whether any entity of the list carries a tag.
  bool tagged() const { return tagged_.value(); }

  TimeControlsStore* timeControls() const { return timeControls_; }

  // ---- actions ----
  void onUserEntityChanged();
  // The sort becomes custom (a drag to reorder starts).
  Q_INVOKABLE void setSortBy() { setSortBy(SortBy::custom); }
  Q_INVOKABLE void clearSelectedTags();
  // Shows `order` at once and stores it; a refused write puts the core's order back.
  QCoro::Task<void> updateSortedEntities(std::vector<Entity> order);
  // Ends the mirror: later changes of the core no longer reach the store.
  void dispose();

  std::string toString() const;

  // ---- for views ----
  QVariant meJson() const;
  QVariantList sortedEntityList() const;
  QVariantMap accountTags() const;
  int sortByValue() const { return static_cast<int>(sortBy()); }
  void setSortByValue(int value);
  int entityCount() const { return static_cast<int>(entities().size()); }
  QStringList selectedTagList() const;
  QStringList liveTagList() const;
  QVariantMap tagCountMap() const;
  Q_INVOKABLE bool isTagSelected(const QString& tag) const;
  // Adds or removes the tag; answers whether it is selected now. The reorder mode ends.
  Q_INVOKABLE bool toggleTag(const QString& tag);
  Q_INVOKABLE void selectTag(const QString& tag);
  // How many entities of the list carry `tag`.
  Q_INVOKABLE int tagCount(const QString& tag) const;
  // Whether the tag filter shows the entity: with no selected tag in use every entity, else
  // those that carry any of the selected tags in use.
  Q_INVOKABLE bool isEntityShown(const QString& entityId) const;
  bool isEntityShown(const std::string& entityId) const;
  // The tags in use that the search text finds.
  Q_INVOKABLE QStringList matchingTags(const QString& searchText) const;
  // Moves the row at `from` of the shown order to `to` and stores the new order.
  Q_INVOKABLE void moveEntity(int from, int to);

 signals:
  void showSearchViewChanged();
  void sortByChanged();
  void isReorderableChanged();
  void syncingChanged();
  void entitiesChanged();
  void accountChanged();
  void meChanged();
  void taggedChanged();
  void selectedTagsChanged();
  void liveTagsChanged();
  void tagCountsChanged();
  void sortedEntitiesChanged();

 private:
  void init();
  void setEntitiesFromSource();

  QPointer<TimeControlsStore> timeControls_;
  HomeStoreSource source_;

  Atom<std::optional<Entity>> me_;
  Atom<bool> showSearchView_{"HomeStoreBase.showSearchView", false};
  Atom<SortBy> sortBy_{"HomeStoreBase.sortBy", SortBy::custom};
  Atom<SharedList<Entity>> entities_{"HomeStoreBase.entities"};
  Atom<bool> syncing_{"HomeStoreBase.syncing", false};
  Atom<std::optional<std::string>> currentPhotoUrl_;
  Atom<int> photoCacheVersion_{"HomeStoreBase.photoCacheVersion", 0};
  Atom<std::optional<Account>> account_;
  Atom<bool> isReorderable_{"HomeStoreBase.isReorderable", false};
  Atom<std::vector<std::string>> selectedTags_{"HomeStoreBase.selectedTags"};

  Computed<SharedList<Entity>> sortedEntities_;
  Computed<ZoneLocationPtr> myLocation_;
  Computed<std::vector<std::string>> liveTags_;
  Computed<std::map<std::string, int>> tagCounts_;
  Computed<bool> tagged_;

  Action initAction_{"HomeStoreBase.init"};
  Action onUserEntityChangedAction_{"HomeStoreBase.onUserEntityChanged"};
  Action setSortByAction_{"HomeStoreBase.setSortBy"};
  Action clearSelectedTagsAction_{"HomeStoreBase.clearSelectedTags"};
  Action updateSortedEntitiesAction_{"HomeStoreBase.updateSortedEntities"};

  std::vector<std::unique_ptr<Reaction>> reactions_;
  std::vector<QMetaObject::Connection> subscriptions_;
  std::vector<QPropertyNotifier> notifiers_;
};

}  // namespace meridale
