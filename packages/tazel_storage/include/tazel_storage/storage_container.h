#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <records/ordered_set.h>

#include "tazel_storage/base_storage.h"

namespace meridale {

// A named key space inside the store: an entry with key K of container N is stored under
// N + "___" + K. Any non-blank text is a key: one that begins with "_" or holds "___" is stored
// as "!___" + K instead, a form no plainly stored key can take, so keys stored before this
// escape read as they always did. A stored key belongs to the container when it begins with the
// name and the delimiter and what follows is a key the container could have written; since that
// never begins with "_", a container never sees, reads or clears the entries of another whose
// name merely begins with its own ("x" and "x_").
class StorageContainer : public BaseStorage {
 public:
  static constexpr const char* kDelimiter = "___";
  static constexpr char kEscape = '!';

  // Throws ArgumentError for a bad name or delimiter.
  StorageContainer(std::shared_ptr<StorageBackend> backend, std::string name);

  const std::string& name() const { return name_; }
  const std::string& delimiter() const { return delimiter_; }
  // The class name with its element type, for messages.
  virtual std::string runtimeTypeName() const = 0;

  void validateKey(const std::string& key) const;
  void validateKeys(const std::vector<std::string>& keys) const;
  std::string encodeKey(const std::string& key) const;
  // The key within the container, or the stored key unchanged when it is not the container's.
  // Keys are told apart from stored keys by `isAssociatedKey`.
  std::string decodeKey(const std::string& storedKey) const;
  bool isAssociatedKey(const std::string& storedKey) const;

  OrderedSet<std::string> getEncodedKeys();
  OrderedSet<std::string> getDecodedKeys();
  bool containsKey(const std::string& key);
  bool isNotEmpty();
  // Nothing tests whether the key existed; listeners hear of it either way.
  void remove(const std::string& key);
  // Removes the container's entries, tells their listeners and the global ones, then drops
  // every listener of the container.
  void clear();
  // After the store removed `storedKeys`: tells the listeners of those that were the
  // container's and its global ones, then drops every listener of the container.
  void notifyCleared(const OrderedSet<std::string>& storedKeys);

 protected:
  // Listeners are kept under the stored key of the key within the container.
  std::string listenerKey(const std::string& key) const override;
  // Each of the container's stored entries under its key within it, in key order, in one read,
  // straight from the backend's buffer (see StorageBackend::forEachWithPrefix).
  void forEachEntry(const StorageBackend::EntryVisitor& visit);
  // Logs an entry that could not be read: the container, the key, the kind of fault and where
  // in the entry it lies, never the stored content (logs may reach crash reporting).
  void logSkippedEntry(const std::string& key, const std::exception& error) const;

 private:
  std::string name_;
  std::string delimiter_;
  bool needsEscape(std::string_view key) const;
  std::string storedForm(const std::string& key) const;
  // How much of a stored form (what follows the prefix) precedes the key, or nothing when the
  // container could not have written it.
  std::optional<std::size_t> escapeLength(std::string_view form) const;
  // Where the key begins in a stored key of the container, or nothing when it is not one.
  std::optional<std::size_t> keyOffset(std::string_view storedKey) const;

  std::string prefix_;
  std::string escapePrefix_;
};

}  // namespace meridale
