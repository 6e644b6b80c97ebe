/*
 * Shows and closes desktop notifications through the freedesktop service on the session bus, and
 * reports clicks and closings to two listeners. Requests go through call(), which suspends until
 * the reply and turns an error reply into a NotificationError. Signals arrive at the two slots
 * that connect() attaches; they carry the id that show() returned, which is how a caller matches
 * them to its notification.
 */
#include "notifications/desktop_notifications.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFileInfo>
#include <QVariantMap>

#include <QCoroSignal>

#include <memory>

namespace meridale {
namespace {

// Takes the bus and the message by value, because the coroutine is suspended while the reply is on
// its way and references could dangle by then.
QCoro::Task<QDBusMessage> call(QDBusConnection bus, QDBusMessage message) {
  auto watcher = std::make_unique<QDBusPendingCallWatcher>(
      bus.asyncCall(message, FreedesktopNotifications::kCallTimeoutMs));
  // A call may have finished at once, for instance on a closed connection; its reply is then read
  // directly.
  if (!watcher->isFinished()) co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
  const QDBusMessage reply = watcher->reply();
  // A timeout also arrives as an error message, so it throws here just like a refusal by the
  // service.
  if (reply.type() == QDBusMessage::ErrorMessage) {
    throw NotificationError(
        ("Notification service: " + reply.errorName() + ": " + reply.errorMessage()).toStdString());
  }
  co_return reply;
}

}  // namespace

FreedesktopNotifications::FreedesktopNotifications(std::optional<QDBusConnection> bus,
                                                   QObject* parent)
    : QObject(parent), bus_(bus ? *bus : QDBusConnection::sessionBus()) {}

FreedesktopNotifications::~FreedesktopNotifications() {
  if (connected_) {
    bus_.disconnect(kService, kPath, kInterface, "ActionInvoked", this,
                    SLOT(actionInvoked(quint32, QString)));
    bus_.disconnect(kService, kPath, kInterface, "NotificationClosed", this,
                    SLOT(notificationClosed(quint32, quint32)));
  }
}

void FreedesktopNotifications::connect(ActivatedListener onActivated, ClosedListener onClosed) {
  // The bus signals are attached only once; a later call just replaces the listeners, so a signal
  // is not delivered twice.
  if (connected_) {
    // A scheduler made again (after a sign-in) shows the notifications from now on: it hears
    // what the user does with them.
    onActivated_ = std::move(onActivated);
    onClosed_ = std::move(onClosed);
    return;
  }
  if (!bus_.isConnected()) {
    throw NotificationError("No session bus: " + bus_.lastError().message().toStdString());
  }
  onActivated_ = std::move(onActivated);
  onClosed_ = std::move(onClosed);
  // Signals of whichever process owns the name, now or later.
  const bool action = bus_.connect(kService, kPath, kInterface, "ActionInvoked", this,
                                   SLOT(actionInvoked(quint32, QString)));
  const bool closed = bus_.connect(kService, kPath, kInterface, "NotificationClosed", this,
                                   SLOT(notificationClosed(quint32, quint32)));
  if (!action || !closed) {
    throw NotificationError("Cannot listen to the notification service: " +
                            bus_.lastError().message().toStdString());
  }
  connected_ = true;
}

// Looks for the icon file once per process and keeps the answer. If none of the three places has
// it, the desktop entry's name is returned instead, which the service can look up as an icon name.
QString FreedesktopNotifications::appIcon() {
  // Rendered at build time beside the program (build folder) or in its installation's data.
  static const QString icon = [] {
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString& candidate :
         {dir + QStringLiteral("/assets/system_tray_icons/meridale_128.png"),
          dir + QStringLiteral("/../assets/system_tray_icons/meridale_128.png"),
          dir + QStringLiteral("/../share/meridale/assets/system_tray_icons/meridale_128.png")}) {
      const QFileInfo file(candidate);
      if (file.isFile()) return file.canonicalFilePath();
    }
    return QString::fromLatin1(kDesktopEntry);
  }();
  return icon;
}

bool FreedesktopNotifications::isAvailable() {
  if (!bus_.isConnected() || bus_.interface() == nullptr) return false;
  // A failed query yields false from value(), so it falls through to the check below.
  if (bus_.interface()->isServiceRegistered(kService).value()) return true;
  // A service the bus starts on the first call counts as there.
  const QDBusReply<QStringList> activatable = bus_.interface()->activatableServiceNames();
  return activatable.isValid() && activatable.value().contains(kService);
}

QCoro::Task<quint32> FreedesktopNotifications::show(DesktopNotification notification) {
  QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
  QVariantMap hints;
  // The service expects a single byte for this hint, hence the cast; a plain int would have the
  // wrong D-Bus type. The value 1 means normal urgency.
  hints.insert("urgency", QVariant::fromValue(static_cast<uchar>(1)));
  hints.insert("category", QStringLiteral("x-meridale.reminder"));
  hints.insert("desktop-entry", QString::fromLatin1(kDesktopEntry));
  // The order and the exact integer types must match the signature of Notify. The 0 asks for a new
  // notification rather than replacing one, and -1 leaves the display time to the service. Actions
  // come as pairs of key and label; "default" is the key that actionInvoked() listens for.
  message << QStringLiteral("Meridale") << quint32(0) << appIcon() << notification.title
          << notification.body.value_or(QString())
          << QStringList{QStringLiteral("default"), notification.actionLabel} << hints
          << qint32(-1);
  const QDBusMessage reply = co_await call(bus_, message);
  const QList<QVariant> args = reply.arguments();
  // Without an id, later signals could not be matched to this notification, so such an answer
  // counts as a failure.
  if (args.isEmpty() || !args.front().canConvert<quint32>()) {
    throw NotificationError("Notification service answered Notify without an id");
  }
  co_return args.front().value<quint32>();
}

QCoro::Task<void> FreedesktopNotifications::close(quint32 id) {
  QDBusMessage message =
      QDBusMessage::createMethodCall(kService, kPath, kInterface, "CloseNotification");
  message << id;
  co_await call(bus_, message);
}

void FreedesktopNotifications::actionInvoked(quint32 id, const QString& actionKey) {
  if (actionKey == QLatin1String("default") && onActivated_) onActivated_(id);
}

// The reason is dropped, so a dismissal, an expiry and a call to close() look the same to the
// listener.
void FreedesktopNotifications::notificationClosed(quint32 id, quint32 /*reason*/) {
  if (onClosed_) onClosed_(id);
}

}  // namespace meridale
