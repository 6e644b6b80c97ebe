/*
 * Plays the desktop's notification daemon on its own connection to the session bus, with fixed
 * replies and no display. start() has to succeed before calls can arrive; from then on each Notify
 * call is appended to sent_, and invoke() sends the signals a click would cause. Nothing leaves
 * sent_, so an id taken from its size stays unique.
 */
#include "notification_recorder.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QDateTime>

namespace meridale::process {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

}  // namespace

QString NotificationRecorder::Sent::actionLabel(const QString& key) const {
  // With {"default", "Öffnen"} the key matches at 0 and entry 1 is returned. The bound i + 1 skips
  // a last key without a label.
  for (qsizetype i = 0; i + 1 < actions.size(); i += 2) {
    if (actions[i] == key) return actions[i + 1];
  }
  return {};
}

QVariant NotificationRecorder::Sent::hint(const QString& name) const {
  // An unknown name gives an invalid QVariant, which reads as 0 or an empty string.
  QVariant value = hints.value(name);
  if (value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>())
    value = value.value<QDBusVariant>().variant();
  return value;
}

NotificationRecorder::NotificationRecorder()
    : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                         QStringLiteral("notification-recorder"))) {}

NotificationRecorder::~NotificationRecorder() {
  if (registered_) {
    bus_.unregisterService(QString::fromLatin1(kService));
    bus_.unregisterObject(QString::fromLatin1(kPath));
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("notification-recorder"));
}

bool NotificationRecorder::start() {
  if (!bus_.isConnected()) return false;
  // The object comes before the name, so a caller that sees the name owned finds it answering.
  if (!bus_.registerObject(QString::fromLatin1(kPath), this,
                           QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals))
    return false;
  registered_ = bus_.registerService(QString::fromLatin1(kService));
  return registered_;
}

void NotificationRecorder::invoke(uint id, const QString& key) {
  emit ActionInvoked(id, key);
  // A daemon closes a notification once its action was chosen.
  emit NotificationClosed(id, 2);
}

uint NotificationRecorder::Notify(const QString& app, uint replaces, const QString& icon,
                                  const QString& summary, const QString& body,
                                  const QStringList& actions, const QVariantMap& hints,
                                  int timeout) {
  // The first id is 1, as 0 is not a valid notification id. A call that replaces an earlier
  // notification still gets an entry and id of its own.
  Sent sent{static_cast<uint>(sent_.size() + 1),
            app,
            replaces,
            icon,
            summary,
            body,
            actions,
            hints,
            timeout,
            QDateTime::currentMSecsSinceEpoch()};
  sent_.push_back(std::move(sent));
  return sent_.back().id;
}

void NotificationRecorder::CloseNotification(uint id) {
  emit NotificationClosed(id, 3);
}

QStringList NotificationRecorder::GetCapabilities() {
  return {QStringLiteral("actions"), QStringLiteral("body")};
}

// Qt sends the return value first and the reference parameters after it, in the same reply.
QString NotificationRecorder::GetServerInformation(QString& vendor, QString& version,
                                                   QString& specVersion) {
  vendor = QStringLiteral("Meridale tests");
  version = QStringLiteral("1");
  specVersion = QStringLiteral("1.2");
  return QStringLiteral("notification-recorder");
}

}  // namespace meridale::process
