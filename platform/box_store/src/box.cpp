/*
 * Serves reads from an in-memory map and sends writes through the database shared by the store's
 * boxes. A write goes to the database first, then to the map, and only then to listeners, so a
 * throwing database call leaves the map untouched and nobody notified.
 */
#include "box_store/box.h"

#include "box_database.h"

namespace meridale {

Box::Box(std::string name, std::shared_ptr<BoxDatabase> database,
         std::map<std::string, Json, std::less<>> entries)
    : name_(std::move(name)), database_(std::move(database)), entries_(std::move(entries)) {}

Box::~Box() = default;

Json Box::get(std::string_view key, Json defaultValue) const {
  auto it = entries_.find(key);
  // A stored JSON null counts as present and comes back as null, not as the default.
  return it == entries_.end() ? std::move(defaultValue) : it->second;
}

bool Box::getBool(std::string_view key, bool defaultValue) const {
  auto it = entries_.find(key);
  return it != entries_.end() && it->second.is_boolean() ? it->second.get<bool>() : defaultValue;
}

double Box::getDouble(std::string_view key, double defaultValue) const {
  auto it = entries_.find(key);
  // Integers count as numbers here, so a stored 3 reads as 3.0.
  return it != entries_.end() && it->second.is_number() ? it->second.get<double>() : defaultValue;
}

std::optional<std::string> Box::getString(std::string_view key) const {
  auto it = entries_.find(key);
  if (it == entries_.end() || !it->second.is_string()) return std::nullopt;
  return it->second.get<std::string>();
}

bool Box::containsKey(std::string_view key) const {
  return entries_.contains(key);
}

std::vector<std::string> Box::keys() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& [key, value] : entries_) out.push_back(key);
  return out;
}

void Box::put(std::string_view key, const Json& value) {
  putAll({{std::string(key), value}});
}

void Box::putAll(const std::vector<std::pair<std::string, Json>>& entries) {
  if (entries.empty()) return;
  database_->write(name_, entries, {});
  for (const auto& [key, value] : entries) entries_.insert_or_assign(key, value);
  // Emitted after the whole batch is in the map, so a listener hearing of the first key can
  // already read the last. A key given twice keeps its later value but is announced twice.
  for (const auto& [key, value] : entries) emit changed(QString::fromStdString(key));
}

void Box::remove(std::string_view key) {
  // Runs even when the map lacks the key: a row that load() skipped as unreadable is deleted this
  // way, without a signal.
  database_->write(name_, {}, {std::string(key)});
  auto it = entries_.find(key);
  if (it == entries_.end()) return;
  entries_.erase(it);
  emit changed(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
}

void Box::clear() {
  // The keys are copied first because the delete and the signals after clear() still need them.
  std::vector<std::string> removed = keys();
  if (removed.empty()) return;
  database_->write(name_, {}, removed);
  entries_.clear();
  for (const auto& key : removed) emit changed(QString::fromStdString(key));
}

QMetaObject::Connection Box::listen(QObject* context, std::function<void(const QString&)> listener,
                                    QStringList keys) {
  // With `context` as receiver, Qt drops the connection when that object is destroyed. The key
  // filter runs inside the lambda, and an empty list lets every key through.
  return connect(this, &Box::changed, context,
                 [listener = std::move(listener), keys = std::move(keys)](const QString& key) {
                   if (keys.isEmpty() || keys.contains(key)) listener(key);
                 });
}

}  // namespace meridale
