#include "tazel_storage/storage_container.h"

#include <QString>

#include <regex>

#include "tazel_storage/storage_errors.h"

namespace meridale {

namespace {

const std::regex& allowedDelimiterRegex() {
  static const std::regex pattern("^[-_/,=+|*&^%$#@!]+$");
  return pattern;
}

bool isBlank(const std::string& text) {
  return QString::fromStdString(text).trimmed().isEmpty();
}

void validateDelimiter(const std::string& delimiter) {
  if (isBlank(delimiter)) throw ArgumentError("Delimiter cannot be only whitespace");
  if (!std::regex_match(delimiter, allowedDelimiterRegex())) {
    throw ArgumentError("Delimiter contains invalid characters: " + delimiter +
                        ". Allowed characters are: - _ / , = + | * & ^ % $ # @ !");
  }
}

}  // namespace

StorageContainer::StorageContainer(std::shared_ptr<StorageBackend> backend, std::string name)
    : BaseStorage(std::move(backend)), name_(std::move(name)), delimiter_(kDelimiter) {
  validateDelimiter(delimiter_);
  if (name_.empty()) throw ArgumentError("Container name cannot be empty");
  if (isBlank(name_)) throw ArgumentError("Container name cannot be only whitespace");
  if (name_.find(delimiter_) != std::string::npos) {
    throw ArgumentError("Container name cannot contain delimiter \"" + delimiter_ + "\": " + name_);
  }
  prefix_ = name_ + delimiter_;
}

void StorageContainer::validateKey(const std::string& key) const {
  if (key.empty()) throw ArgumentError("Key cannot be empty");
  if (isBlank(key)) throw ArgumentError("Key cannot be only whitespace");
  if (key.find(delimiter_) != std::string::npos) {
    throw ArgumentError("Key cannot contain delimiter \"" + delimiter_ + "\": " + key);
  }
  // A leading delimiter character would make "x" + "___" + "_k" the same stored key as
  // "x_" + "___" + "k".
  if (key.front() == delimiter_.front()) {
    throw ArgumentError("Key cannot start with \"" + std::string(1, delimiter_.front()) +
                        "\": " + key);
  }
}

void StorageContainer::validateKeys(const std::vector<std::string>& keys) const {
  for (const auto& key : keys) validateKey(key);
}

std::string StorageContainer::encodeKey(const std::string& key) const {
  validateKey(key);
  return prefix_ + key;
}

bool StorageContainer::isAssociatedKey(const std::string& storedKey) const {
  return storedKey.size() > prefix_.size() && storedKey.starts_with(prefix_) &&
         storedKey[prefix_.size()] != delimiter_.front();
}

std::string StorageContainer::decodeKey(const std::string& storedKey) const {
  return isAssociatedKey(storedKey) ? storedKey.substr(prefix_.size()) : storedKey;
}

std::string StorageContainer::listenerKey(const std::string& key) const {
  return isAssociatedKey(key) ? key : prefix_ + key;
}

OrderedSet<std::string> StorageContainer::getEncodedKeys() {
  OrderedSet<std::string> keys;
  for (const auto& key : backend().getKeys())
    if (isAssociatedKey(key)) keys.insert(key);
  return keys;
}

OrderedSet<std::string> StorageContainer::getDecodedKeys() {
  OrderedSet<std::string> keys;
  for (const auto& key : getEncodedKeys()) keys.insert(decodeKey(key));
  return keys;
}

std::vector<std::pair<std::string, StoredValue>> StorageContainer::readEntries() {
  auto entries = backend().getAllWithPrefix(prefix_);
  std::erase_if(entries, [&](const auto& entry) { return !isAssociatedKey(entry.first); });
  for (auto& entry : entries) entry.first.erase(0, prefix_.size());
  return entries;
}

bool StorageContainer::containsKey(const std::string& key) {
  return backend().containsKey(encodeKey(key));
}

bool StorageContainer::isNotEmpty() {
  return !getEncodedKeys().empty();
}

void StorageContainer::remove(const std::string& key) {
  backend().remove(encodeKey(key));
  notifyListeners(key);
}

void StorageContainer::clear() {
  const OrderedSet<std::string> keys = getEncodedKeys();
  backend().removeAll(keys);
  for (const auto& key : keys) notifyKeyListeners(decodeKey(key));
  notifyListeners();
  removeAllListeners();
}

}  // namespace meridale
