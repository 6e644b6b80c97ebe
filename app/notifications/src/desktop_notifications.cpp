#include "notifications/desktop_notifications.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QVariantMap>

#include <QCoroSignal>

#include <memory>

namespace meridale {
namespace {

QCoro::Task<QDBusMessage> call(QDBusConnection bus, QDBusMessage message) {
  auto watcher = std::make_unique<QDBusPendingCallWatcher>(
      bus.asyncCall(message, FreedesktopNotifications::kCallTimeoutMs));
  if (!watcher->isFinished()) co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
  const QDBusMessage reply = watcher->reply();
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

bool FreedesktopNotifications::isAvailable() {
  if (!bus_.isConnected() || bus_.interface() == nullptr) return false;
  if (bus_.interface()->isServiceRegistered(kService).value()) return true;
  // A service the bus starts on the first call counts as there.
  const QDBusReply<QStringList> activatable = bus_.interface()->activatableServiceNames();
  return activatable.isValid() && activatable.value().contains(kService);
}

QCoro::Task<quint32> FreedesktopNotifications::show(DesktopNotification notification) {
  QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
  QVariantMap hints;
  hints.insert("urgency", QVariant::fromValue(static_cast<uchar>(2)));
  hints.insert("category", QStringLiteral("x-meridale.reminder"));
  message << QStringLiteral("Meridale") << quint32(0) << QString() << notification.title
          << notification.body.value_or(QString())
          << QStringList{QStringLiteral("default"), QStringLiteral("Open")} << hints << qint32(-1);
  const QDBusMessage reply = co_await call(bus_, message);
  const QList<QVariant> args = reply.arguments();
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

void FreedesktopNotifications::notificationClosed(quint32 id, quint32 /*reason*/) {
  if (onClosed_) onClosed_(id);
}

}  // namespace meridale
