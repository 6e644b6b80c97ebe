#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace meridale::testing {

// A desktop keyring whose prompt is answered late: it holds every call until answer() (the user
// typed the keyring's password) or refuse() (the user dismissed the prompt), then serves the
// keyring protocol's plain sessions from memory, with one unlocked collection and its items.
// Register it at "/" (sub-paths included) on a connection that owns org.freedesktop.secrets.
class LateKeyring : public QDBusVirtualObject {
 public:
  LateKeyring();

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override;

  void answer() { release(false); }
  void refuse() { release(true); }

  // The value kept for the entry named `key`, if any: the keyring's own record.
  std::optional<QByteArray> valueOf(const QString& key) const;
  // Calls answered so far.
  int served() const { return served_; }

 private:
  struct Item {
    QMap<QString, QString> attributes;
    QByteArray value;
  };

  void release(bool refusing);
  void serve(const QDBusMessage& message, const QDBusConnection& bus);

  bool held_ = true;
  bool refusing_ = false;
  int served_ = 0;
  int made_ = 0;
  std::vector<std::pair<QDBusMessage, QDBusConnection>> waiting_;
  QMap<QString, Item> items_;
};

// The desktop's secret-service library keeps its connection to the keyring, and the session it
// opened there, for the whole process: forgotten, the next call finds the keyring running now.
void forgetKeyringConnection();

}  // namespace meridale::testing
