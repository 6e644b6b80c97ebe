#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

#include "records/json.h"

namespace meridale {

class BoxDatabase;

// One named box of the box store: a listenable map from key to JSON value. Reads come from
// memory; every write reaches the database before it returns and before listeners hear of it.
class Box : public QObject {
  Q_OBJECT

 public:
  ~Box() override;

  const std::string& name() const { return name_; }

  // The stored value, or `defaultValue` when the key is absent.
  Json get(std::string_view key, Json defaultValue = nullptr) const;
  // Typed reads: the default also stands in for a stored value of another type.
  bool getBool(std::string_view key, bool defaultValue) const;
  double getDouble(std::string_view key, double defaultValue) const;
  std::optional<std::string> getString(std::string_view key) const;

  bool containsKey(std::string_view key) const;
  std::vector<std::string> keys() const;
  std::size_t size() const { return entries_.size(); }

  // Each write is atomic; on a database failure BoxStoreError is thrown and the box keeps its
  // previous contents.
  void put(std::string_view key, const Json& value);
  void putAll(const std::vector<std::pair<std::string, Json>>& entries);
  void remove(std::string_view key);
  void clear();

  // Calls `listener` with the changed key after every change of the box, or only of `keys`
  // when given. The connection ends with `context`.
  QMetaObject::Connection listen(QObject* context, std::function<void(const QString&)> listener,
                                 QStringList keys = {});

 signals:
  // One key was written or removed.
  void changed(const QString& key);

 private:
  friend class BoxStore;
  Box(std::string name, std::shared_ptr<BoxDatabase> database,
      std::map<std::string, Json, std::less<>> entries);

  std::string name_;
  std::shared_ptr<BoxDatabase> database_;
  std::map<std::string, Json, std::less<>> entries_;
};

}  // namespace meridale
