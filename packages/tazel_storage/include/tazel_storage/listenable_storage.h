#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace meridale {

// A change callback. Callbacks are told apart by identity: the same handle is registered at
// most once, and removing it needs the handle that was added.
using StorageListener = std::shared_ptr<const std::function<void()>>;

inline StorageListener makeStorageListener(std::function<void()> callback) {
  return std::make_shared<const std::function<void()>>(std::move(callback));
}

// Two listener registries: global listeners, called after every change, and listeners per key.
// A callback that throws is skipped; the ones after it still run.
class ListenableStorage {
 public:
  virtual ~ListenableStorage() = default;

  void addListener(const StorageListener& listener);
  void removeListener(const StorageListener& listener);
  void addKeyListener(const std::string& key, const StorageListener& listener);
  void removeKeyListener(const std::string& key, const StorageListener& listener);
  void removeAllListeners();

  // The key's listeners, in the order they were added.
  void notifyKeyListeners(const std::string& key);
  // The key's listeners when a key is given, then every global listener.
  void notifyListeners(const std::optional<std::string>& key = std::nullopt);

  std::size_t listenerCount() const { return globalListeners_.size(); }
  std::size_t keyListenerCount(const std::string& key) const;
  bool hasKeyListenerEntry(const std::string& key) const;

 protected:
  // The key under which listeners of `key` are kept; containers keep them under stored keys.
  virtual std::string listenerKey(const std::string& key) const { return key; }

 private:
  static void callAll(const std::vector<StorageListener>& listeners);

  std::vector<StorageListener> globalListeners_;
  std::map<std::string, std::vector<StorageListener>> keyListeners_;
};

}  // namespace meridale
