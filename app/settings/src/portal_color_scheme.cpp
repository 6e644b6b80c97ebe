/*
 * Follows the dark or light preference of the desktop through the settings portal on the D-Bus
 * session bus. After start, the first value comes from an asynchronous Read and later ones from
 * the SettingChanged signal; both end in take, which announces real changes only.
 */
#include "settings/portal_color_scheme.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

namespace meridale {

namespace {

constexpr char kService[] = "org.freedesktop.portal.Desktop";
constexpr char kPath[] = "/org/freedesktop/portal/desktop";
constexpr char kInterface[] = "org.freedesktop.portal.Settings";
constexpr char kGroup[] = "org.freedesktop.appearance";
constexpr char kKey[] = "color-scheme";

}  // namespace

PortalColorScheme::PortalColorScheme(QObject* parent) : QObject(parent) {}

// Peels one wrapper per round, at most four, whether Qt has already unpacked it or still holds it
// as a raw argument. A variant in a variant around 1 takes two rounds and gives true; 0 and 2 give
// false. A value that is not a number gives nullopt, which take ignores.
std::optional<bool> PortalColorScheme::prefersDarkFrom(const QVariant& value) {
  QVariant inner = value;
  // Read answers a variant inside a variant.
  for (int depth = 0; depth < 4; ++depth) {
    if (inner.canConvert<QDBusVariant>() &&
        inner.metaType() == QMetaType::fromType<QDBusVariant>()) {
      inner = inner.value<QDBusVariant>().variant();
    } else if (inner.metaType() == QMetaType::fromType<QDBusArgument>()) {
      QDBusVariant nested;
      inner.value<QDBusArgument>() >> nested;
      inner = nested.variant();
    } else {
      break;
    }
  }
  bool ok = false;
  const uint scheme = inner.toUInt(&ok);
  if (!ok) return std::nullopt;
  return scheme == 1;
}

// True means that the portal is registered and the question was sent, not that an answer has come.
bool PortalColorScheme::start() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface() ||
      !bus.interface()->isServiceRegistered(QString::fromLatin1(kService))) {
    return false;
  }
  // Subscribing before the Read call leaves no gap in which a change could be missed. The text in
  // SLOT has to match the slot's signature, since it is looked up at run time.
  bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
              QString::fromLatin1(kInterface), QStringLiteral("SettingChanged"), this,
              SLOT(onSettingChanged(QString, QString, QDBusVariant)));
  QDBusMessage call =
      QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                     QString::fromLatin1(kInterface), QStringLiteral("Read"));
  call << QString::fromLatin1(kGroup) << QString::fromLatin1(kKey);
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    const QDBusMessage reply = w->reply();
    // After an error or the timeout of 2000 ms, prefersDark_ keeps its value.
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
      take(reply.arguments().constFirst());
    }
    w->deleteLater();
  });
  return true;
}

void PortalColorScheme::onSettingChanged(const QString& group, const QString& key,
                                         const QDBusVariant& value) {
  if (group == QLatin1String(kGroup) && key == QLatin1String(kKey)) take(value.variant());
}

void PortalColorScheme::take(const QVariant& value) {
  const auto dark = prefersDarkFrom(value);
  if (!dark || *dark == prefersDark_) return;
  prefersDark_ = *dark;
  emit prefersDarkChanged(prefersDark_);
}

}  // namespace meridale
