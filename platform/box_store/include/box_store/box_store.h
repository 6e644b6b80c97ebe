#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <QString>

#include "box_store/box.h"
#include "box_store/box_store_error.h"

namespace meridale {

class BoxDatabase;

// The local key-value store of named boxes: one SQLite database file per store, in WAL mode.
// A box is loaded into memory when opened and stays open until the store closes.
class BoxStore {
 public:
  // Opens (creating when needed) the store at `path`; throws BoxStoreError. A damaged file (cut
  // short, not a database, a folder, another program's table) is moved aside, kept for a report
  // (damagedCopy()), and a fresh one holds the entries that could still be read from it.
  static std::unique_ptr<BoxStore> open(const QString& path);
  // A store that lives only in memory, for tests.
  static std::unique_ptr<BoxStore> inMemory();

  ~BoxStore();
  BoxStore(const BoxStore&) = delete;
  BoxStore& operator=(const BoxStore&) = delete;

  // The open box of that name, opening it first when needed. Box names are not empty.
  Box& openBox(std::string_view name);
  bool isBoxOpen(std::string_view name) const;
  // The open box, or nullptr.
  Box* box(std::string_view name) const;
  // Removes all entries of the box from the store; an open box stays open, empty.
  void deleteBox(std::string_view name);
  // Where the damaged file this store replaced at opening was moved; empty when it was sound.
  const QString& damagedCopy() const { return damagedCopy_; }

 private:
  explicit BoxStore(std::shared_ptr<BoxDatabase> database);

  std::shared_ptr<BoxDatabase> database_;
  std::map<std::string, std::unique_ptr<Box>, std::less<>> boxes_;
  QString damagedCopy_;
};

}  // namespace meridale
