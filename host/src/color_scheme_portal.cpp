/*
 * Asks the desktop portal over the session bus for its colour-scheme setting and listens for later
 * changes, without waiting for the answer. The first answer and each change signal end in the same
 * function, which unwraps the value, reduces it to dark or not dark, and emits only when that
 * differs from what is stored.
 */
#include "host/color_scheme_portal.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace meridale {

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

// Read answers a variant that holds the value's variant; unwrap every layer.
QVariant unwrap(QVariant value) {
  while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
    value = qvariant_cast<QDBusVariant>(value).variant();
  }
  // A value still in its marshalled form is read out only when it holds a variant, and that
  // variant may be wrapped again, hence the recursion.
  if (value.userType() == qMetaTypeId<QDBusArgument>()) {
    const auto argument = qvariant_cast<QDBusArgument>(value);
    if (argument.currentType() == QDBusArgument::VariantType) {
      return unwrap(argument.asVariant());
    }
  }
  return value;
}
}  // namespace

ColorSchemePortal::ColorSchemePortal(QObject* parent) : QObject(parent) {
  // Without a session bus there is no portal; asking would make libdbus try to launch a bus.
  if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) {
    return;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    return;
  }
  // Subscribed before the read is sent, so a change made while the answer is under way is not
  // missed.
  bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
              SLOT(onSettingChanged(QString, QString, QDBusVariant)));
  QDBusMessage read =
      QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
  read << kGroup << kKey;
  // As a child of this object the watcher goes with it when no answer has come by then. Otherwise
  // it is deleted later, not at once, because it is still emitting when the lambda runs.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
    call->deleteLater();
    const QDBusPendingReply<QDBusVariant> reply = *call;
    // No portal, or one without the setting: the frame keeps its default look.
    if (!reply.isError()) {
      take(reply.value().variant());
    }
  });
}

void ColorSchemePortal::onSettingChanged(const QString& group, const QString& key,
                                         const QDBusVariant& value) {
  if (group == kGroup && key == kKey) {
    take(value.variant());
  }
}

void ColorSchemePortal::take(const QVariant& value) {
  bool ok = false;
  const uint scheme = unwrap(value).toUInt(&ok);
  if (!ok) {
    return;
  }
  // Only 1 is dark; every other number counts as not dark. The empty optional differs from both
  // values, so the first answer emits even when it is false, while a later step from 2 to 0 emits
  // nothing.
  const bool dark = scheme == 1;
  if (prefersDark_ != dark) {
    prefersDark_ = dark;
    emit changed(dark);
  }
}

}  // namespace meridale
