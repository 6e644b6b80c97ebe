/*
 * Keeps change callbacks, some for single keys and some global, and runs them when a change is
 * announced. Per-key lists are filed under what listenerKey makes of a key, so adding, removing,
 * notifying and counting agree on one form. Callers announce a change after making it; the key's
 * listeners run first, then the global ones.
 */
#include "tazel_storage/listenable_storage.h"

#include <algorithm>

namespace meridale {

namespace {

// Listeners are compared with ==, so adding the same one twice still means one call per change and
// one removal. Null is refused, which lets callAll dereference without a test.
void addOnce(std::vector<StorageListener>& set, const StorageListener& listener) {
  if (!listener || std::find(set.begin(), set.end(), listener) != set.end()) return;
  set.push_back(listener);
}

}  // namespace

void ListenableStorage::addListener(const StorageListener& listener) {
  addOnce(globalListeners_, listener);
}

void ListenableStorage::removeListener(const StorageListener& listener) {
  std::erase(globalListeners_, listener);
}

void ListenableStorage::addKeyListener(const std::string& key, const StorageListener& listener) {
  addOnce(keyListeners_[listenerKey(key)], listener);
}

void ListenableStorage::removeKeyListener(const std::string& key, const StorageListener& listener) {
  auto found = keyListeners_.find(listenerKey(key));
  if (found == keyListeners_.end()) return;
  std::erase(found->second, listener);
  // Dropping the emptied list makes hasKeyListenerEntry false again and keeps the map from growing
  // with abandoned keys.
  if (found->second.empty()) keyListeners_.erase(found);
}

void ListenableStorage::removeAllListeners() {
  globalListeners_.clear();
  keyListeners_.clear();
}

void ListenableStorage::callAll(const std::vector<StorageListener>& listeners) {
  for (const auto& listener : listeners) {
    try {
      (*listener)();
    } catch (...) {
      // A failing listener must not keep the others from hearing of the change.
    }
  }
}

void ListenableStorage::notifyKeyListeners(const std::string& key) {
  auto found = keyListeners_.find(listenerKey(key));
  if (found == keyListeners_.end()) return;
  // A copy: a callback may add or remove listeners while we call them.
  const auto listeners = found->second;
  callAll(listeners);
}

void ListenableStorage::notifyListeners(const std::optional<std::string>& key) {
  if (key) notifyKeyListeners(*key);
  // Copied only now, so a global listener added by one of the key's listeners already hears of
  // this change.
  const auto listeners = globalListeners_;
  callAll(listeners);
}

std::size_t ListenableStorage::keyListenerCount(const std::string& key) const {
  auto found = keyListeners_.find(listenerKey(key));
  return found == keyListeners_.end() ? 0 : found->second.size();
}

bool ListenableStorage::hasKeyListenerEntry(const std::string& key) const {
  return keyListeners_.count(listenerKey(key)) > 0;
}

}  // namespace meridale
