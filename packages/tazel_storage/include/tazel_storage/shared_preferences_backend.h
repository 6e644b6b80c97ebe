#pragma once

#include <memory>

#include "tazel_storage/preferences_store.h"
#include "tazel_storage/storage_backend.h"

namespace meridale {

// The backend over the preferences store. Reading a key with the getter of another kind than
// the one it was stored with yields nothing.
class SharedPreferencesBackend final : public StorageBackend {
 public:
  // Over the application's own preferences file; throws StateError when it cannot be opened.
  SharedPreferencesBackend();
  explicit SharedPreferencesBackend(std::shared_ptr<PreferencesStore> preferences);

  const std::shared_ptr<PreferencesStore>& preferences() const { return preferences_; }

  OrderedSet<std::string> getKeys() override;
  std::optional<std::string> getString(const std::string& key) override;
  std::optional<std::int64_t> getInt(const std::string& key) override;
  std::optional<double> getDouble(const std::string& key) override;
  std::optional<bool> getBool(const std::string& key) override;
  OrderedMap<std::string, StoredValue> getAll(const OrderedSet<std::string>& keys) override;
  std::vector<std::pair<std::string, StoredValue>> getAllWithPrefix(
      const std::string& prefix) override;
  void forEachWithPrefix(const std::string& prefix, const EntryVisitor& visit) override;
  bool containsKey(const std::string& key) override;
  void setString(const std::string& key, const std::string& value) override;
  void setInt(const std::string& key, std::int64_t value) override;
  void setDouble(const std::string& key, double value) override;
  void setBool(const std::string& key, bool value) override;
  void remove(const std::string& key) override;
  void removeAll(const OrderedSet<std::string>& keys) override;
  void clear() override;
  void writeAll(const OrderedMap<std::string, StoredValue>& values) override;

 private:
  template <typename V>
  std::optional<V> read(const std::string& key);

  std::shared_ptr<PreferencesStore> preferences_;
};

}  // namespace meridale
