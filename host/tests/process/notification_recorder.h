#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace meridale::process {

// A notification daemon of the test's own: owns org.freedesktop.Notifications on the session
// bus, records every Notify call as it was sent and can act as the user choosing one of a
// notification's actions. Calls are answered on the thread that made it, while it runs events.
class NotificationRecorder : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  struct Sent {
    uint id = 0;
    QString app;
    uint replaces = 0;
    QString icon;
    QString summary;
    QString body;
    // Key, label, key, label, ... as sent.
    QStringList actions;
    QVariantMap hints;
    int timeout = 0;
    // When it arrived, by the wall clock.
    qint64 receivedAtMs = 0;

    // The label sent for the action `key`; empty when there is none.
    QString actionLabel(const QString& key) const;
    // The hint `name`, unwrapped from its D-Bus variant.
    QVariant hint(const QString& name) const;
  };

  NotificationRecorder();
  ~NotificationRecorder() override;
  // False when another process owns the name already.
  bool start();

  const std::vector<Sent>& sent() const { return sent_; }
  // As the user choosing the action `key` of the notification `id` (a click is "default").
  void invoke(uint id, const QString& key);

 public Q_SLOTS:
  uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
              const QString& body, const QStringList& actions, const QVariantMap& hints,
              int timeout);
  void CloseNotification(uint id);
  QStringList GetCapabilities();
  QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);

 Q_SIGNALS:
  void ActionInvoked(uint id, const QString& actionKey);
  void NotificationClosed(uint id, uint reason);

 private:
  QDBusConnection bus_;
  bool registered_ = false;
  std::vector<Sent> sent_;
};

}  // namespace meridale::process
