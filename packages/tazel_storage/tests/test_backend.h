/*
 * Test double for storage code: every operation except init is passed on to a real preferences
 * backend held in memory. Each changing call first goes through one shared gate that may throw, so
 * a refused write never reaches the store. Reads skip the gate and keep working while writes fail,
 * which lets a test inspect what was stored before the failure.
 */
#pragma once

#include <memory>
#include <stdexcept>

#include <tazel_storage/shared_preferences_backend.h>

namespace meridale::testing {

// A backend over an in-memory preferences store that counts calls and can be made to fail.
class ProbeBackend final : public StorageBackend {
 public:
  ProbeBackend() : inner_(PreferencesStore::inMemory()) {}

  int initCalls = 0;
  int getAllCalls = 0;
  bool failWrites = false;
  // When not negative: how many writes succeed before every later one fails.
  int writesBeforeFailure = -1;

  // Counts only; the call is not passed on to inner_.
  void init() override { ++initCalls; }
  OrderedSet<std::string> getKeys() override { return inner_.getKeys(); }
  std::optional<std::string> getString(const std::string& key) override {
    return inner_.getString(key);
  }
  std::optional<std::int64_t> getInt(const std::string& key) override { return inner_.getInt(key); }
  std::optional<double> getDouble(const std::string& key) override { return inner_.getDouble(key); }
  std::optional<bool> getBool(const std::string& key) override { return inner_.getBool(key); }
  OrderedMap<std::string, StoredValue> getAll(const OrderedSet<std::string>& keys) override {
    // getAllWithPrefix and the single-key getters leave this count alone.
    ++getAllCalls;
    return inner_.getAll(keys);
  }
  std::vector<std::pair<std::string, StoredValue>> getAllWithPrefix(
      const std::string& prefix) override {
    return inner_.getAllWithPrefix(prefix);
  }
  bool containsKey(const std::string& key) override { return inner_.containsKey(key); }
  void setString(const std::string& key, const std::string& value) override {
    check();
    inner_.setString(key, value);
  }
  void setInt(const std::string& key, std::int64_t value) override {
    check();
    inner_.setInt(key, value);
  }
  void setDouble(const std::string& key, double value) override {
    check();
    inner_.setDouble(key, value);
  }
  void setBool(const std::string& key, bool value) override {
    check();
    inner_.setBool(key, value);
  }
  void remove(const std::string& key) override {
    check();
    inner_.remove(key);
  }
  void removeAll(const OrderedSet<std::string>& keys) override {
    check();
    inner_.removeAll(keys);
  }
  void clear() override {
    check();
    inner_.clear();
  }
  void writeAll(const OrderedMap<std::string, StoredValue>& values) override {
    // One check for the whole map: a batch uses up one write however many values it holds, and a
    // refused batch stores none.
    check();
    inner_.writeAll(values);
  }

 private:
  void check() {
    // With writesBeforeFailure at 2, two writes pass (2 to 1 to 0) and the third throws; the count
    // stays at 0, so later ones throw too until a test resets it. Writes refused through
    // failWrites don't use up the allowance.
    if (failWrites || writesBeforeFailure == 0) throw std::runtime_error("disk full");
    if (writesBeforeFailure > 0) --writesBeforeFailure;
  }
  SharedPreferencesBackend inner_;
};

}  // namespace meridale::testing
