#include "box_store/box_store.h"

#include "box_database.h"

namespace meridale {

std::unique_ptr<BoxStore> BoxStore::open(const QString& path) {
  if (path.isEmpty()) throw BoxStoreError("box store: empty path");
  // A first start has no data folder yet: the database makes it, private to the user.
  std::optional<std::string> damaged;
  auto database = BoxDatabase::openRecovering(path.toStdString(), damaged);
  std::unique_ptr<BoxStore> store(new BoxStore(std::move(database)));
  if (damaged) store->damagedCopy_ = QString::fromStdString(*damaged);
  return store;
}

std::unique_ptr<BoxStore> BoxStore::inMemory() {
  return std::unique_ptr<BoxStore>(new BoxStore(std::make_shared<BoxDatabase>(":memory:")));
}

BoxStore::BoxStore(std::shared_ptr<BoxDatabase> database) : database_(std::move(database)) {}

BoxStore::~BoxStore() = default;

Box& BoxStore::openBox(std::string_view name) {
  if (name.empty()) throw BoxStoreError("box store: a box needs a name");
  if (auto it = boxes_.find(name); it != boxes_.end()) return *it->second;
  std::unique_ptr<Box> box(new Box(std::string(name), database_, database_->load(name)));
  return *boxes_.emplace(std::string(name), std::move(box)).first->second;
}

bool BoxStore::isBoxOpen(std::string_view name) const {
  return boxes_.contains(name);
}

Box* BoxStore::box(std::string_view name) const {
  auto it = boxes_.find(name);
  return it == boxes_.end() ? nullptr : it->second.get();
}

void BoxStore::deleteBox(std::string_view name) {
  // An open box stays valid for its holders; it is emptied through its own clear().
  if (Box* open = box(name)) open->clear();
  database_->removeBox(name);
}

}  // namespace meridale
