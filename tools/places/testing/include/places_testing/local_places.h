#pragma once

#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace meridale::testing {

// A local place-search backend started with tools/places/places in a temporary folder on free
// loopback ports: PostgreSQL with the migrations of database/ and the sample of the GeoNames
// places (or all of them), and the REST front with a key of its own. Stopped when destroyed.
class LocalPlaces {
 public:
  enum class Data { sample, all };

  explicit LocalPlaces(Data data = Data::sample);
  // On a folder of its own that is kept, so its data is loaded only by the first start.
  LocalPlaces(Data data, QString keptFolder);
  ~LocalPlaces();
  LocalPlaces(const LocalPlaces&) = delete;
  LocalPlaces& operator=(const LocalPlaces&) = delete;

  // Throws std::runtime_error with the script's output when the instance does not start.
  void start();
  void stop();
  // Stops and starts again on the same folder; gives the start's output.
  QString restart();

  // "http://127.0.0.1:port", the base URL of the REST front.
  std::string restUrl() const;
  const std::string& anonKey() const { return anonKey_; }

  // A libpq connection string of the database's superuser.
  std::string conninfo() const;

  // Runs one statement as the database's superuser and gives its rows as texts (null: none).
  // Throws std::runtime_error on failure.
  using Row = std::vector<std::optional<std::string>>;
  std::vector<Row> query(const std::string& sql, const std::vector<std::string>& params = {}) const;

 private:
  QString run(const QStringList& arguments) const;
  QStringList startArguments() const;

  Data data_;
  QString folderPath() const;

  std::unique_ptr<QTemporaryDir> folder_;
  QString keptFolder_;
  std::string anonKey_;
  quint16 restPort_ = 0;
  quint16 dbPort_ = 0;
  bool running_ = false;
};

}  // namespace meridale::testing
