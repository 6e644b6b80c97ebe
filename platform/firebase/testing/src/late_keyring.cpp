/*
 * Answers secret-service calls over D-Bus from a map in memory. handleMessage() queues calls while
 * held_ is set; release() clears it and passes the queue to serve(), which answers later calls
 * directly. serve() chooses by member name alone and reads the object path just for Delete.
 * Nothing is locked, so answer(), refuse() and message delivery must share one thread.
 */
#include "firebase_testing/late_keyring.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QLibrary>
#include <QList>
#include <QVariant>

namespace meridale::testing {
namespace {

// A secret as the keyring's protocol carries it: (session, parameters, value, content type).
struct Secret {
  QDBusObjectPath session;
  QByteArray parameters;
  QByteArray value;
  QString contentType;
};

// Field order and types fix the wire signature, (oayays), so the reading operator must use the
// same order.
QDBusArgument& operator<<(QDBusArgument& out, const Secret& secret) {
  out.beginStructure();
  out << secret.session << secret.parameters << secret.value << secret.contentType;
  out.endStructure();
  return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, Secret& secret) {
  in.beginStructure();
  in >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
  in.endStructure();
  return in;
}

const QString kSession = QStringLiteral("/org/freedesktop/secrets/session/s1");
const QString kCollection = QStringLiteral("/org/freedesktop/secrets/collection/login");

}  // namespace
}  // namespace meridale::testing

// Has to stand at global scope, which is why the namespace closes above and opens again below.
Q_DECLARE_METATYPE(meridale::testing::Secret)

namespace meridale::testing {

// GetSecrets needs the D-Bus signature this registers when it opens its map.
LateKeyring::LateKeyring() {
  qDBusRegisterMetaType<Secret>();
}

QString LateKeyring::introspect(const QString& /*path*/) const {
  return {};
}

// Returning true tells QtDBus that the call is taken, so it sends no error of its own; a held
// caller simply waits.
bool LateKeyring::handleMessage(const QDBusMessage& message, const QDBusConnection& bus) {
  if (held_) {
    waiting_.emplace_back(message, bus);
    return true;
  }
  serve(message, bus);
  return true;
}

// Searches in path order, as text: login/10 comes before login/2.
std::optional<QByteArray> LateKeyring::valueOf(const QString& key) const {
  for (const Item& item : items_)
    if (item.attributes.value(QStringLiteral("user")) == key) return item.value;
  return std::nullopt;
}

void LateKeyring::release(bool refusing) {
  // Both flags change before the queue is served, since serve() reads refusing_. Moving the queue
  // out empties it, so a second answer() or refuse() replies to no call twice.
  held_ = false;
  refusing_ = refusing;
  auto waiting = std::move(waiting_);
  for (const auto& [message, bus] : waiting) serve(message, bus);
}

void LateKeyring::serve(const QDBusMessage& message, const QDBusConnection& bus) {
  // Counted first, so refusals and unknown methods count too.
  ++served_;
  if (refusing_) {
    bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                      QStringLiteral("The prompt was dismissed")));
    return;
  }
  const QString member = message.member();
  const QVariantList args = message.arguments();
  const auto path = [](const QString& text) { return QVariant::fromValue(QDBusObjectPath(text)); };
  // In this protocol the path "/" means that no prompt is needed.
  const QString noPrompt = QStringLiteral("/");
  if (member == QLatin1String("GetAll")) {
    bus.send(message.createReply(QVariant(QVariantMap())));
  } else if (member == QLatin1String("OpenSession")) {
    // A plain session carries values unencrypted, so CreateItem can store them as they come.
    if (args.value(0).toString() != QLatin1String("plain")) {
      bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.NotSupported"),
                                        QStringLiteral("plain sessions only")));
      return;
    }
    bus.send(message.createReply({QVariant::fromValue(QDBusVariant(QString())), path(kSession)}));
  } else if (member == QLatin1String("ReadAlias")) {
    bus.send(message.createReply(path(kCollection)));
  } else if (member == QLatin1String("CreateItem")) {
    const auto properties = qdbus_cast<QVariantMap>(args.value(0));
    Item item{qdbus_cast<QMap<QString, QString>>(
                  properties.value(QStringLiteral("org.freedesktop.Secret.Item.Attributes"))),
              qdbus_cast<Secret>(args.value(1)).value};
    // Equal attributes reuse the path and replace the value: the first entry gets login/1, storing
    // it again keeps login/1, and other attributes get login/2. made_ only grows, so a deleted
    // path isn't given out again.
    QString itemPath;
    for (auto it = items_.begin(); it != items_.end(); ++it)
      if (it->attributes == item.attributes) itemPath = it.key();
    if (itemPath.isEmpty()) itemPath = kCollection + QStringLiteral("/") + QString::number(++made_);
    items_[itemPath] = item;
    bus.send(message.createReply({path(itemPath), path(noPrompt)}));
  } else if (member == QLatin1String("SearchItems")) {
    const auto wanted = qdbus_cast<QMap<QString, QString>>(args.value(0));
    QList<QDBusObjectPath> found;
    for (auto it = items_.begin(); it != items_.end(); ++it) {
      // Extra attributes on an entry don't matter, and an empty request matches every entry.
      bool matches = true;
      for (auto want = wanted.begin(); want != wanted.end(); ++want)
        matches = matches && it->attributes.value(want.key()) == want.value();
      if (matches) found << QDBusObjectPath(it.key());
    }
    // The second list is for locked items, of which there are none.
    bus.send(message.createReply(
        {QVariant::fromValue(found), QVariant::fromValue(QList<QDBusObjectPath>())}));
  } else if (member == QLatin1String("GetSecrets")) {
    const auto wanted = qdbus_cast<QList<QDBusObjectPath>>(args.value(0));
    const auto session = qdbus_cast<QDBusObjectPath>(args.value(1));
    // The map's types are given up front, so an empty result still has the right signature.
    QDBusArgument secrets;
    secrets.beginMap(QMetaType::fromType<QDBusObjectPath>(), QMetaType::fromType<Secret>());
    for (const QDBusObjectPath& item : wanted) {
      // Unknown paths are left out; without this check, operator[] would insert empty items.
      if (!items_.contains(item.path())) continue;
      secrets.beginMapEntry();
      secrets << item
              << Secret{session, {}, items_[item.path()].value, QStringLiteral("text/plain")};
      secrets.endMapEntry();
    }
    secrets.endMap();
    bus.send(message.createReply(QVariant::fromValue(secrets)));
  } else if (member == QLatin1String("Delete")) {
    // An unknown path removes nothing and still gets a success reply.
    items_.remove(message.path());
    bus.send(message.createReply(path(noPrompt)));
  } else {
    bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                      member));
  }
}

void forgetKeyringConnection() {
  using Disconnect = void (*)();
  // Resolves to null without the library or the symbol, and then nothing happens.
  if (auto disconnect = reinterpret_cast<Disconnect>(
          QLibrary::resolve(QStringLiteral("secret-1"), 0, "secret_service_disconnect")))
    disconnect();
}

}  // namespace meridale::testing
