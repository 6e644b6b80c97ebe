/*
 * Holds the process-wide store and its plain, uncontained keys. A single slot owns the instance:
 * init fills it, instance reads it and close empties it, while open builds independent stores that
 * bypass it. Writes and removals follow one path: validate the key, change the backend, then
 * notify that key's listeners. Reads validate too, so an invalid key throws instead of looking
 * absent. Clearing also informs the containers created from this store.
 */
#include "tazel_storage/tazel_storage.h"

#include <QString>

#include <typeinfo>

#include "tazel_storage/json_codec.h"
#include "tazel_storage/storage_errors.h"

namespace meridale {

namespace {

// A function-local static is constructed on first use, so it does not depend on the order in which
// other files' globals are initialised.
std::shared_ptr<TazelStorage>& slot() {
  static std::shared_ptr<TazelStorage> store;
  return store;
}

const std::string kDelimiter = "___";

}  // namespace

TazelStorage::TazelStorage(std::shared_ptr<StorageBackend> backend, Passkey)
    : BaseStorage(std::move(backend)) {}

TazelStorage::~TazelStorage() = default;

std::shared_ptr<TazelStorage> TazelStorage::open(std::shared_ptr<StorageBackend> backend) {
  if (!backend) throw StateError("TazelStorage needs a backend");
  // The backend is initialised before the store exists; if that throws, no store is created.
  backend->init();
  return std::make_shared<TazelStorage>(std::move(backend), Passkey());
}

TazelStorage& TazelStorage::init(std::shared_ptr<StorageBackend> backend) {
  if (!backend) throw StateError("TazelStorage needs a backend");
  auto& store = slot();
  if (!store) {
    // The slot is assigned only after open succeeds, so a failed init can be tried again.
    store = open(std::move(backend));
    return *store;
  }
  const StorageBackend& current = store->backend();
  const StorageBackend& wanted = *backend;
  // Compares the dynamic types. With an equal type the existing store is kept, and the backend
  // passed in is dropped without being initialised.
  if (typeid(current) == typeid(wanted)) return *store;
  throw StateError("TazelStorage already initialized with different backend type: " +
                   backend->runtimeTypeName() +
                   ". Call TazelStorage.close() before reinitializing with a different backend.");
}

TazelStorage& TazelStorage::instance() {
  if (!slot()) throw StateError("TazelStorage not initialized. Call TazelStorage.init() first.");
  return *slot();
}

bool TazelStorage::isInitialized() {
  return slot() != nullptr;
}

void TazelStorage::close() {
  // Gives up the slot's share of ownership. References obtained from init or instance stay valid
  // only while some other shared_ptr keeps the store alive.
  slot().reset();
}

void TazelStorage::validateKey(const std::string& key) const {
  if (key.empty()) throw ArgumentError("Key cannot be empty");
  if (QString::fromStdString(key).trimmed().isEmpty()) {
    throw ArgumentError("Key cannot be only whitespace");
  }
  // Containers build their stored keys with a delimiter, so a plain key such as "box___k" is
  // refused rather than escaped.
  if (key.find(kDelimiter) != std::string::npos) {
    throw ArgumentError("Key cannot contain delimiter \"" + kDelimiter + "\": " + key);
  }
  if (!isValidUtf8(key)) throw ArgumentError("Key is not valid UTF-8 text");
}

void TazelStorage::setString(const std::string& key, const std::string& value) {
  validateKey(key);
  backend().setString(key, value);
  // Reached only if the write did not throw, so listeners are not told of a change that failed.
  notifyListeners(key);
}

void TazelStorage::setInt(const std::string& key, std::int64_t value) {
  validateKey(key);
  backend().setInt(key, value);
  notifyListeners(key);
}

void TazelStorage::setBool(const std::string& key, bool value) {
  validateKey(key);
  backend().setBool(key, value);
  notifyListeners(key);
}

void TazelStorage::setJson(const std::string& key, const Json& value) {
  validateKey(key);
  // Despite its name, setStringList encodes whatever JSON it is given, so objects and lists both
  // go through here.
  backend().setStringList(key, value);
  notifyListeners(key);
}

void TazelStorage::remove(const std::string& key) {
  validateKey(key);
  backend().remove(key);
  notifyListeners(key);
}

std::optional<std::string> TazelStorage::getString(const std::string& key) {
  validateKey(key);
  return backend().getString(key);
}

std::optional<std::int64_t> TazelStorage::getInt(const std::string& key) {
  validateKey(key);
  return backend().getInt(key);
}

std::optional<Json> TazelStorage::getJson(const std::string& key) {
  validateKey(key);
  return backend().getJson(key);
}

std::optional<std::vector<Json>> TazelStorage::getJsonList(const std::string& key) {
  validateKey(key);
  return backend().getJsonList(key);
}

bool TazelStorage::isNotEmpty() {
  return backend().isNotEmpty();
}

void TazelStorage::clear() {
  // Taken before the clear, because the notifications below need the names of the keys that were
  // there.
  const OrderedSet<std::string> keys = backend().getKeys();
  // One removal of every key: a failure leaves everything stored and reaches the caller, so a
  // signed-out user's data is never left half there.
  backend().clear();
  // Containers receive the full key set and pick out their own; the store's own listeners follow.
  for (const auto& [name, container] : jsonContainers_) container->notifyCleared(keys);
  for (const auto& key : keys) notifyKeyListeners(key);
  notifyListeners();
}

}  // namespace meridale
