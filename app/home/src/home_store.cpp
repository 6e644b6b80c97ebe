/*
 * Holds the state of one home visit: a copy of the signed-in user's data plus the visit's own
 * choices of sort order, tag filter, search and reordering. The source functions are read once at
 * the start and then tracked by reactions, which write each later change into the store's
 * properties. Sorted entities, live tags and tag counts are computed from those properties, and
 * notifiers turn property changes into signals for the views. A new order goes the other way: it
 * is shown at once, then written through the source, and undone if refused. dispose() ends the
 * mirroring.
 */
#include "home/home_store.h"

#include <algorithm>
#include <set>
#include <unordered_set>
#include <utility>

#include <box_store/box.h>
#include <core/location/location_model.h>
#include <services/app_manager.h>
#include <services/detached_task.h>
#include <services/qml_values.h>

#include "home/home_search.h"

namespace meridale {

// The functions hold the app manager weakly, so a home store doesn't keep it alive. Once it is
// gone, or if it was null from the start, they answer with no user, no account, an empty list, not
// syncing and a refused write.
HomeStoreSource HomeStoreSource::of(const std::shared_ptr<AppManager>& appManager, Box* settings) {
  HomeStoreSource source;
  std::weak_ptr<AppManager> weak = appManager;
  source.user = [weak]() -> std::optional<Entity> {
    auto store = weak.lock();
    return store ? store->user() : std::nullopt;
  };
  source.account = [weak]() -> std::optional<Account> {
    auto store = weak.lock();
    return store ? store->account() : std::nullopt;
  };
  source.entities = [weak]() -> SharedList<Entity> {
    auto store = weak.lock();
    return store ? store->entities() : SharedList<Entity>();
  };
  source.syncing = [weak] {
    auto store = weak.lock();
    return store ? store->syncing() : false;
  };
  source.setEntityIdsOrder = [weak](std::vector<std::string> ids) -> QCoro::Task<bool> {
    // Locked before the first suspension; the strong pointer then stays in the coroutine's frame
    // and keeps the manager alive until the write has finished.
    auto store = weak.lock();
    if (!store) co_return false;
    const bool stored = co_await store->setEntityIdsOrder(std::move(ids));
    co_return stored;
  };
  source.settings = settings;
  return source;
}

namespace {

ZoneLocationPtr locationOf(const std::optional<Entity>& entity) {
  if (!entity || !entity->userLocation()) return nullptr;
  return entity->userLocation()->locationOr();
}

// Collects the account's tags that belong to at least one listed entity, without duplicates and in
// the order they are first met. Tags of entities that are no longer in the list are left out;
// without an account there are none.
std::vector<std::string> liveTagsOf(const SharedList<Entity>& entities,
                                    const std::optional<Account>& account) {
  if (!account) return {};
  std::unordered_set<std::string_view> ids;
  ids.reserve(entities.size());
  for (const auto& entity : entities) ids.insert(entity.id());
  std::vector<std::string> tags;
  std::unordered_set<std::string> seen;
  for (const auto& [id, list] : account->tags()) {
    if (!ids.contains(id)) continue;
    for (const auto& tag : list) {
      if (seen.insert(tag).second) tags.push_back(tag);
    }
  }
  return tags;
}

std::string text(const std::optional<Entity>& entity) {
  return entity ? "Entity(" + entity->id() + ")" : "null";
}

std::string text(const SharedList<Entity>& entities) {
  std::string out = "[";
  for (std::size_t i = 0; i < entities.size(); ++i) {
    if (i > 0) out += ", ";
    out += text(std::optional<Entity>(entities[i]));
  }
  return out + "]";
}

std::string text(const std::vector<std::string>& tags) {
  std::string out = "{";
  for (std::size_t i = 0; i < tags.size(); ++i) out += (i > 0 ? ", " : "") + tags[i];
  return out + "}";
}

const char* text(SortBy sortBy) {
  switch (sortBy) {
    case SortBy::custom:
      return "SortBy.custom";
    case SortBy::name:
      return "SortBy.name";
    case SortBy::locationName:
      return "SortBy.locationName";
    case SortBy::timeFromMe:
      return "SortBy.timeFromMe";
  }
  return "";
}

// A reaction that, like the store's own, stays quiet for the value it starts with.
template <typename V>
std::unique_ptr<Reaction> laterReaction(std::string name, std::function<V()> track,
                                        std::function<void(const V&)> effect) {
  // Shared rather than captured by value, because the effect is stored as a constant callable and
  // may be copied; all copies must see the same flag.
  auto started = std::make_shared<bool>(false);
  return Reaction::make<V>(std::move(name), std::move(track),
                           [started, effect = std::move(effect)](const V& value) {
                             // The first call brings the starting value, which the store has
                             // already read for itself.
                             if (!*started) {
                               *started = true;
                               return;
                             }
                             effect(value);
                           });
}

}  // namespace

HomeStore::HomeStore(TimeControlsStore* timeControls, HomeStoreSource source, QObject* parent)
    : QObject(parent),
      timeControls_(timeControls),
      source_(std::move(source)),
      me_("HomeStoreBase.me", source_.user ? source_.user() : std::nullopt),
      currentPhotoUrl_("HomeStoreBase.currentPhotoUrl",
                       me_.value() ? me_.value()->photoUrl() : std::nullopt),
      account_("HomeStoreBase.account", source_.account ? source_.account() : std::nullopt),
      sortedEntities_("HomeStoreBase.sortedEntities",
                      [this] {
                        const SortBy sortBy = sortBy_.value();
                        const auto& list = entities_.value();
                        // The custom order is the entities' own order, so the list is passed on
                        // without sorting.
                        if (sortBy == SortBy::custom) return list;
                        // The location is read for the one order that needs it, so a move of the
                        // user doesn't make the other orders depend on it.
                        const auto mine =
                            sortBy == SortBy::timeFromMe ? myLocation_.value() : ZoneLocationPtr();
                        return SharedList<Entity>(
                            sortEntities(list.items(), sortBy, mine.get(), source_.clock->now()));
                      }),
      myLocation_("HomeStoreBase.myLocation", [this] { return locationOf(me_.value()); }),
      liveTags_("HomeStoreBase.liveTags",
                [this] { return liveTagsOf(entities_.value(), account_.value()); }),
      tagCounts_("HomeStoreBase.tagCounts",
                 [this] {
                   // Counts entities per tag, looking just at those in the list. With one entity
                   // tagged a, a and another tagged a, b, the result is a: 2, b: 1.
                   std::map<std::string, int> counts;
                   const auto& account = account_.value();
                   if (!account) return counts;
                   for (const auto& entity : entities_.value()) {
                     const auto* list = account->tags().find(entity.id());
                     if (!list) continue;
                     // A tag listed twice on one entity counts that entity once.
                     const std::set<std::string> own(list->begin(), list->end());
                     for (const auto& tag : own) ++counts[tag];
                   }
                   return counts;
                 }),
      tagged_("HomeStoreBase.tagged", [this] {
        const auto& account = account_.value();
        if (!account) return false;
        const auto& entities = entities_.value();
        return std::any_of(entities.begin(), entities.end(), [&](const Entity& entity) {
          return account->entityHasTags(entity.id());
        });
      }) {
  // Ties a property to its change signal. The handles are kept in `notifiers_` so that they last
  // as long as the store. The helper takes its argument by non-const reference, which is why each
  // bindable below is first put in a local variable.
  const auto notify = [this](auto& bindable, void (HomeStore::*signal)()) {
    notifiers_.push_back(bindable.addNotifier([this, signal] { emit(this->*signal)(); }));
  };
  auto showSearch = showSearchView_.bindable();
  notify(showSearch, &HomeStore::showSearchViewChanged);
  auto sortBy = sortBy_.bindable();
  notify(sortBy, &HomeStore::sortByChanged);
  auto reorderable = isReorderable_.bindable();
  notify(reorderable, &HomeStore::isReorderableChanged);
  auto syncing = syncing_.bindable();
  notify(syncing, &HomeStore::syncingChanged);
  auto entities = entities_.bindable();
  notify(entities, &HomeStore::entitiesChanged);
  auto account = account_.bindable();
  notify(account, &HomeStore::accountChanged);
  auto me = me_.bindable();
  notify(me, &HomeStore::meChanged);
  auto selected = selectedTags_.bindable();
  notify(selected, &HomeStore::selectedTagsChanged);
  auto live = liveTags_.bindable();
  notify(live, &HomeStore::liveTagsChanged);
  auto counts = tagCounts_.bindable();
  notify(counts, &HomeStore::tagCountsChanged);
  auto tagged = tagged_.bindable();
  notify(tagged, &HomeStore::taggedChanged);
  auto sorted = sortedEntities_.bindable();
  notify(sorted, &HomeStore::sortedEntitiesChanged);
  // Comes last, when all properties and notifiers are in place.
  init();
}

HomeStore::~HomeStore() {
  dispose();
}

// Fills the store from the source, then sets up the reactions that keep it current. The filling is
// done first so that the live-tag reaction starts from the real list and not from an empty one.
// Parts of the source that are not set are skipped, and get no reaction.
void HomeStore::init() {
  initAction_.run([this] {
    setEntitiesFromSource();
    // A visit always starts at the live time.
    if (timeControls_) {
      timeControls_->setCustomDateTimeValue(std::nullopt);
      timeControls_->setFocalEntity(std::nullopt);
    }
    // Reads the user's location afresh; without one the time controls keep the location they were
    // made with.
    if (const auto user = source_.user ? source_.user() : std::nullopt) {
      if (const auto location = locationOf(user); location && timeControls_)
        timeControls_->setMyLocation(location);
    }
  });
  if (source_.syncing) {
    reactions_.push_back(laterReaction<bool>("HomeStoreBase.syncing", source_.syncing,
                                             [this](const bool& value) { syncing_.set(value); }));
  }
  if (source_.user) {
    reactions_.push_back(laterReaction<std::optional<Entity>>(
        "HomeStoreBase.user", source_.user,
        [this](const std::optional<Entity>&) { onUserEntityChanged(); }));
  }
  if (source_.account) {
    reactions_.push_back(laterReaction<std::optional<Account>>(
        "HomeStoreBase.account", source_.account,
        [this](const std::optional<Account>&) { onUserEntityChanged(); }));
  }
  if (source_.entities) {
    reactions_.push_back(laterReaction<SharedList<Entity>>(
        "HomeStoreBase.entitiesMirror", source_.entities,
        [this](const SharedList<Entity>& list) { entities_.set(list); }));
  }
  // Compared as sets: the same tags in another order change nothing.
  reactions_.push_back(laterReaction<std::set<std::string>>(
      "HomeStoreBase.liveTags",
      [this] {
        const auto tags = liveTags_.value();
        return std::set<std::string>(tags.begin(), tags.end());
      },
      [this](const std::set<std::string>& live) {
        auto selected = selectedTags_.value();
        // Drops selected tags that no listed entity carries any more, for instance after the last
        // entity with that tag was removed. Otherwise they would stay selected with nothing in the
        // list to match them.
        std::erase_if(selected, [&](const std::string& tag) { return !live.contains(tag); });
        selectedTags_.set(std::move(selected));
      }));
  if (source_.settings) {
    // A change of this one setting makes the store read user, account and entities again, as a
    // change of user does.
    subscriptions_.push_back(
        source_.settings->listen(this, [this](const QString&) { onUserEntityChanged(); },
                                 {QStringLiteral("use_fake_people")}));
  }
}

// Can be called more than once: the lists are empty after the first call. The visit item calls it
// before the destructor does. The properties keep their last values, they just stop following the
// source.
void HomeStore::dispose() {
  for (auto& reaction : reactions_) reaction->dispose();
  reactions_.clear();
  for (auto& subscription : subscriptions_) QObject::disconnect(subscription);
  subscriptions_.clear();
}

void HomeStore::setEntitiesFromSource() {
  if (source_.entities) entities_.set(source_.entities());
}

// Brings user, account, entities, syncing and location up to date within one action.
void HomeStore::onUserEntityChanged() {
  onUserEntityChangedAction_.run([this] {
    const auto user = source_.user ? source_.user() : std::nullopt;
    const auto account = source_.account ? source_.account() : std::nullopt;
    // With either of the two missing, as after signing out, the store keeps what it last showed
    // instead of mixing a new user with an old account.
    if (!user || !account) return;
    me_.set(user);
    account_.set(account);
    setEntitiesFromSource();
    if (source_.syncing) syncing_.set(source_.syncing());
    if (const auto location = locationOf(user); location && timeControls_)
      timeControls_->setMyLocation(location);
    if (currentPhotoUrl_.value() != user->photoUrl()) {
      currentPhotoUrl_.set(user->photoUrl());
      // The version moves on only with a different photo address, so other changes to the user
      // leave it alone.
      photoCacheVersion_.set(photoCacheVersion_.value() + 1);
    }
  });
}

void HomeStore::setShowSearchView(bool value) {
  Action("HomeStoreBase.showSearchView").run([&] { showSearchView_.set(value); });
}

void HomeStore::setSortBy(SortBy value) {
  setSortByAction_.run([&] { sortBy_.set(value); });
}

void HomeStore::setSortByValue(int value) {
  // Numbers from QML outside the enum's range are ignored; timeFromMe is taken as its highest
  // value.
  if (value < 0 || value > static_cast<int>(SortBy::timeFromMe)) return;
  setSortBy(static_cast<SortBy>(value));
}

void HomeStore::setIsReorderable(bool value) {
  Action("HomeStoreBase.isReorderable").run([&] { isReorderable_.set(value); });
}

void HomeStore::addSelectedTag(const std::string& tag) {
  auto tags = selectedTags_.value();
  // A tag is selected at most once, and the list keeps the order in which tags were chosen.
  if (std::find(tags.begin(), tags.end(), tag) != tags.end()) return;
  tags.push_back(tag);
  Action("HomeStoreBase.selectedTags").run([&] { selectedTags_.set(std::move(tags)); });
}

void HomeStore::removeSelectedTag(const std::string& tag) {
  auto tags = selectedTags_.value();
  std::erase(tags, tag);
  Action("HomeStoreBase.selectedTags").run([&] { selectedTags_.set(std::move(tags)); });
}

void HomeStore::clearSelectedTags() {
  clearSelectedTagsAction_.run([this] { selectedTags_.set({}); });
}

// Shows the new order at once, then has the source store it. If the source refuses, the list is
// taken from the source again, which brings back the order it holds. Without a write function the
// new order simply stays.
QCoro::Task<void> HomeStore::updateSortedEntities(std::vector<Entity> order) {
  std::vector<std::string> ids;
  ids.reserve(order.size());
  // The ids are collected before the list is moved into the property below.
  for (const auto& entity : order) ids.push_back(entity.id());
  updateSortedEntitiesAction_.run([&] { entities_.set(SharedList<Entity>(std::move(order))); });
  if (!source_.setEntityIdsOrder) co_return;
  // The visit can end while the write is under way, so the store is looked at again only through
  // this guarded pointer.
  QPointer<HomeStore> self(this);
  auto write = source_.setEntityIdsOrder(std::move(ids));
  const bool stored = co_await std::move(write);
  if (!self || stored) co_return;
  updateSortedEntitiesAction_.run([this] { setEntitiesFromSource(); });
}

QVariant HomeStore::meJson() const {
  if (!me()) return {};
  return qmlFromJson(me()->toJson());
}

QVariantList HomeStore::sortedEntityList() const {
  QVariantList out;
  for (const Entity& entity : sortedEntities()) out.push_back(qmlFromJson(entity.toJson()));
  return out;
}

QVariantMap HomeStore::accountTags() const {
  QVariantMap out;
  if (!account()) return out;
  for (const auto& [id, tags] : account()->tags()) {
    QStringList list;
    for (const auto& tag : tags) list.push_back(QString::fromStdString(tag));
    out.insert(QString::fromStdString(id), list);
  }
  return out;
}

QStringList HomeStore::selectedTagList() const {
  QStringList out;
  for (const auto& tag : selectedTags()) out.push_back(QString::fromStdString(tag));
  return out;
}

QStringList HomeStore::liveTagList() const {
  QStringList out;
  for (const auto& tag : liveTags()) out.push_back(QString::fromStdString(tag));
  return out;
}

bool HomeStore::isTagSelected(const QString& tag) const {
  const auto& tags = selectedTags();
  return std::find(tags.begin(), tags.end(), tag.toStdString()) != tags.end();
}

bool HomeStore::toggleTag(const QString& tag) {
  // Decided before the change, as it is both the direction of the toggle and the answer: true when
  // the tag is now selected.
  const bool select = !isTagSelected(tag);
  if (select)
    addSelectedTag(tag.toStdString());
  else
    removeSelectedTag(tag.toStdString());
  // Changing the filter leaves reorder mode; selectTag() does not.
  setIsReorderable(false);
  return select;
}

void HomeStore::selectTag(const QString& tag) {
  addSelectedTag(tag.toStdString());
}

int HomeStore::tagCount(const QString& tag) const {
  const auto counts = tagCounts();
  const auto found = counts.find(tag.toStdString());
  // A tag that no listed entity has counts as zero.
  return found == counts.end() ? 0 : found->second;
}

QVariantMap HomeStore::tagCountMap() const {
  QVariantMap out;
  for (const auto& [tag, count] : tagCounts()) out.insert(QString::fromStdString(tag), count);
  return out;
}

bool HomeStore::isEntityShown(const QString& entityId) const {
  return isEntityShown(entityId.toStdString());
}

// An entity is shown when it has at least one of the selected tags, not necessarily all of them.
// With no tag selected every entity is shown.
bool HomeStore::isEntityShown(const std::string& entityId) const {
  const auto& selected = selectedTags();
  if (selected.empty()) return true;
  const auto live = liveTags();
  std::vector<std::string> active;
  for (const auto& tag : selected) {
    // Only selected tags that are still live count. With "work" and "gym" selected and just "work"
    // live, the filter is "work"; if neither is live, everything is shown rather than an empty
    // list.
    if (std::find(live.begin(), live.end(), tag) != live.end()) active.push_back(tag);
  }
  if (active.empty()) return true;
  const auto& account = this->account();
  const auto* tags = account ? account->tags().find(entityId) : nullptr;
  // With a filter active, an entity without a tag entry in the account is hidden, and so is every
  // entity when there is no account.
  if (!tags) return false;
  return std::any_of(active.begin(), active.end(), [&](const std::string& tag) {
    return std::find(tags->begin(), tags->end(), tag) != tags->end();
  });
}

QStringList HomeStore::matchingTags(const QString& searchText) const {
  QStringList out;
  for (const auto& tag : searchTags(liveTags(), homeSearchQuery(searchText)))
    out.push_back(QString::fromStdString(tag));
  return out;
}

// Moves one row of the displayed list; indexes outside it and a move onto itself are ignored.
void HomeStore::moveEntity(int from, int to) {
  auto order = sortedEntities().items();
  const int size = static_cast<int>(order.size());
  if (from < 0 || from >= size || to < 0 || to >= size || from == to) return;
  Entity moved = order[static_cast<std::size_t>(from)];
  order.erase(order.begin() + from);
  // `to` is the row's final place, counted after the removal: in [A, B, C, D], moving 0 to 2
  // leaves [B, C, D] and then gives [B, C, A, D]. The last index becomes an insert at the end.
  order.insert(order.begin() + to, std::move(moved));
  // Nobody waits for the answer: a refusal restores the order by itself.
  [](QCoro::Task<void> task) -> QCoro::Task<void> {
    try {
      co_await std::move(task);
    } catch (...) {
      logDetachedTaskFailure("HomeStoreBase.updateSortedEntities", std::current_exception());
    }
  }(updateSortedEntities(std::move(order)));
}

std::string HomeStore::toString() const {
  const auto location = myLocation();
  const auto& account = this->account();
  // Builds a readable dump of the state. The sort order and the selected entity are fixed texts,
  // not values read from the store.
  return "me: " + text(me()) + ",\nshowSearchView: " + (showSearchView() ? "true" : "false") +
         ",\nsortBy: " + text(sortBy()) + ",\nsortOrder: SortOrder.ascending" +
         ",\nentities: " + text(entities()) + ",\nsyncing: " + (syncing() ? "true" : "false") +
         ",\ncurrentPhotoUrl: " + currentPhotoUrl().value_or("null") +
         ",\nphotoCacheVersion: " + std::to_string(photoCacheVersion()) +
         ",\naccount: " + (account ? "Account(" + account->id() + ")" : std::string("null")) +
         ",\nselectedEntity: null" + ",\nisReorderable: " + (isReorderable() ? "true" : "false") +
         ",\nselectedTags: " + text(selectedTags()) +
         ",\nmyLocation: " + (location ? location->name() : std::string("null")) +
         ",\nliveTags: " + text(liveTags()) + ",\nsortedEntities: " + text(sortedEntities()) +
         "\n    ";
}

}  // namespace meridale
