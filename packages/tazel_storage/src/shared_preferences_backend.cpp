/*
 * Implements the storage backend interface over a shared PreferencesStore, which holds the data;
 * the object itself keeps just a pointer to it, opened as the default store or handed in by the
 * caller. Typed getters go through one template that checks the stored kind, while setters pass
 * their value straight on. Bulk calls convert between the interface's ordered containers and the
 * vectors the store takes. Prefix queries are forwarded, so matching and order are the store's.
 * Once construction is over, errors from the store reach the caller untranslated.
 */
#include "tazel_storage/shared_preferences_backend.h"

#include "tazel_storage/storage_errors.h"

namespace meridale {

namespace {

std::shared_ptr<PreferencesStore> openDefaultPreferences() {
  try {
    return PreferencesStore::openDefault();
  } catch (const PreferencesError& e) {
    // Callers see a StateError whether the default store fails to open or a null one is passed in.
    throw StateError(std::string("No preferences store is available: ") + e.what());
  }
}

}  // namespace

SharedPreferencesBackend::SharedPreferencesBackend() : preferences_(openDefaultPreferences()) {}

SharedPreferencesBackend::SharedPreferencesBackend(std::shared_ptr<PreferencesStore> preferences)
    : preferences_(std::move(preferences)) {
  // Tests the member, because the parameter has already been moved from.
  if (!preferences_) throw StateError("No preferences store is available");
}

// An absent key and a value of another kind both give nullopt, and nothing is converted: an
// integer 5 read through getDouble comes back empty, not as 5.0.
template <typename V>
std::optional<V> SharedPreferencesBackend::read(const std::string& key) {
  auto value = preferences_->get(key);
  if (!value) return std::nullopt;
  if (auto* typed = std::get_if<V>(&*value)) return std::move(*typed);
  return std::nullopt;
}

OrderedSet<std::string> SharedPreferencesBackend::getKeys() {
  auto keys = preferences_->keys();
  return OrderedSet<std::string>(keys.begin(), keys.end());
}

std::optional<std::string> SharedPreferencesBackend::getString(const std::string& key) {
  return read<std::string>(key);
}
std::optional<std::int64_t> SharedPreferencesBackend::getInt(const std::string& key) {
  return read<std::int64_t>(key);
}
std::optional<double> SharedPreferencesBackend::getDouble(const std::string& key) {
  return read<double>(key);
}
std::optional<bool> SharedPreferencesBackend::getBool(const std::string& key) {
  return read<bool>(key);
}

OrderedMap<std::string, StoredValue> SharedPreferencesBackend::getAll(
    const OrderedSet<std::string>& keys) {
  OrderedMap<std::string, StoredValue> out;
  // An empty request is answered without calling the store.
  if (keys.empty()) return out;
  // Keys for which the store returns no entry are simply missing from the result.
  for (auto& [key, value] : preferences_->getAll(keys.values())) out.set(key, std::move(value));
  return out;
}

std::vector<std::pair<std::string, StoredValue>> SharedPreferencesBackend::getAllWithPrefix(
    const std::string& prefix) {
  return preferences_->getAllWithPrefix(prefix);
}

void SharedPreferencesBackend::forEachWithPrefix(const std::string& prefix,
                                                 const EntryVisitor& visit) {
  preferences_->forEachWithPrefix(prefix, visit);
}

bool SharedPreferencesBackend::containsKey(const std::string& key) {
  return preferences_->contains(key);
}

void SharedPreferencesBackend::setString(const std::string& key, const std::string& value) {
  preferences_->set(key, value);
}
void SharedPreferencesBackend::setInt(const std::string& key, std::int64_t value) {
  preferences_->set(key, value);
}
void SharedPreferencesBackend::setDouble(const std::string& key, double value) {
  preferences_->set(key, value);
}
void SharedPreferencesBackend::setBool(const std::string& key, bool value) {
  preferences_->set(key, value);
}
void SharedPreferencesBackend::remove(const std::string& key) {
  preferences_->remove(key);
}
void SharedPreferencesBackend::removeAll(const OrderedSet<std::string>& keys) {
  preferences_->removeAll(keys.values());
}
void SharedPreferencesBackend::clear() {
  preferences_->clear();
}

void SharedPreferencesBackend::writeAll(const OrderedMap<std::string, StoredValue>& values) {
  // Copied in the map's order and handed over as one batch, not as one write per key.
  std::vector<std::pair<std::string, StoredValue>> entries(values.begin(), values.end());
  preferences_->setAll(entries);
}

}  // namespace meridale
