/*
 * Plays a user at the real program, which runs inside the test process: it sets up a fresh home,
 * keyring, notification service and cloud emulators, starts the program through Host, and then
 * finds items in its window and sends them mouse, wheel and key events. The surroundings come
 * first, because the program and the keyring daemon take them from the environment; the cloud's
 * documents are seeded next, then the program starts and the page helpers walk through it. Helpers
 * that wait turn the event loop, since the program under test lives on it. Failures are Google
 * Test's: a fatal one ends just the function it happens in, so callers check HasFatalFailure() or
 * a null result before going on.
 */
#include "journey.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLibrary>
#include <QPointer>
#include <QProcessEnvironment>
#include <QQmlContext>
#include <QRegularExpression>
#include <QTest>
#include <QUuid>
#include <QWheelEvent>

#include <core/location/timezone_model.h>
#include <core/model/account.h>
#include <core/model/entity.h>
#include <firebase_testing/rest_values.h>
#include <test_support/process_threads.h>

#include "host/host.h"

namespace meridale::journeys {

using testing::httpRequest;

namespace {

// The Firebase emulators take this bearer value as an administrator's, so seeding and reading
// documents go past the security rules that bind the signed-in program.
const QList<std::pair<QByteArray, QByteArray>> kOwner{{"Authorization", "Bearer owner"}};

// The path is a document ("accounts/u1") or a bare collection ("entities"). Both arguments go in
// through one arg call, so a percent sign with a digit in the path is not taken for a placeholder.
QUrl documentsUrl(const QString& path) {
  return LocalCloud::shared().firestore.url(
      QStringLiteral("/v1/projects/%1/databases/(default)/documents/%2")
          .arg(testing::kEmulatorProjectId, path));
}

// With exceptions switched off, a malformed body gives a discarded value instead of a throw;
// is_object() is false for it, which is what the document readers test before using it.
Json parse(const QByteArray& body) {
  return Json::parse(body.toStdString(), nullptr, false);
}

// Asks the bus itself who holds the name, so it sees services of other processes, such as the
// keyring daemon, as well as the ones registered here.
bool serviceRegistered(const QString& name) {
  return QDBusConnection::sessionBus().interface()->isServiceRegistered(name);
}

// The desktop's secret-service library keeps one connection to the keyring daemon for the whole
// process, with the session it opened there. Each journey runs a daemon of its own, so the next
// journey's program would talk to the daemon that has gone: every read and write of the signed-in
// session would fail, the session would live in memory only and a restart would find none.
// Dropped once the daemon has gone, as a new process starts without one.
void forgetKeyringConnection() {
  using Disconnect = void (*)();
  // Resolved at run time from version 0 of the library, so the tests need not link against it.
  // Where the library or the function is not found the pointer is null and there is no connection
  // to drop.
  if (auto disconnect = reinterpret_cast<Disconnect>(
          QLibrary::resolve(QStringLiteral("secret-1"), 0, "secret_service_disconnect")))
    disconnect();
}

// A card's sharing as its creator's alone: owner and only admin.
Privacy ownedBy(const std::string& uid) {
  Privacy privacy;
  privacy.owner = uid;
  privacy.users.insert(uid);
  privacy.roles.set(uid, Role::admin);
  return privacy;
}

QString cloudScript() {
  return testing::sourceDir() + QStringLiteral("/tools/cloud/emulators");
}

}  // namespace

// Adds up how far testing::qtPoolWork() grows between the start and the end of a frame's
// rendering, leaving out what happens between frames. Readings of 40 at the start and 43 at the
// end add 3 to handed_ and 1 to frames_. The connections are direct so that the readings are taken
// at the moment of the signal, on the thread that renders; a queued call would read the count
// later, with other work in it.
RenderedPoolWork::RenderedPoolWork(QQuickWindow* window) {
  starts_ = QObject::connect(
      window, &QQuickWindow::beforeRendering, window, [this] { atStart_ = testing::qtPoolWork(); },
      Qt::DirectConnection);
  ends_ = QObject::connect(
      window, &QQuickWindow::afterRendering, window,
      [this] {
        handed_ += testing::qtPoolWork() - atStart_;
        ++frames_;
      },
      Qt::DirectConnection);
}

// The connections belong to the window, which may outlive this object, and their lambdas hold
// this: left connected, the next frame would write into a destroyed object.
RenderedPoolWork::~RenderedPoolWork() {
  QObject::disconnect(starts_);
  QObject::disconnect(ends_);
}

QString lookName(Look look) {
  switch (look) {
    case Look::dark:
      return QStringLiteral("dark");
    case Look::light:
      return QStringLiteral("light");
    case Look::arabic:
      return QStringLiteral("arabic");
  }
  // Reached just for a value that is none of the enumerators. The switch has no default, so a
  // compiler that checks for it can warn when a look is added and not named here.
  return {};
}

// ---------------------------------------------------------------- the local cloud

LocalCloud& LocalCloud::shared() {
  // Made on first use and kept on the heap without being deleted, so the exit handler below can
  // still reach it through shared() whatever order other statics are destroyed in. The emulators
  // are started once and serve the journeys of the whole process, which is why SetUp empties them.
  static LocalCloud* cloud = [] {
    auto* made = new LocalCloud;
    made->firestore.start(testing::sourceDir() + QStringLiteral("/firestore.rules"));
    made->auth.start();
    made->storage.start();
    made->places.start();
    // Stopped by their own process groups when the program ends.
    std::atexit([] {
      // Stopped in the reverse order of the starts. The handler runs long after the initialiser
      // has returned, so shared() here gives the finished object.
      LocalCloud& c = shared();
      c.places.stop();
      c.storage.stop();
      c.auth.stop();
      c.firestore.stop();
    });
    return made;
  }();
  return *cloud;
}

// ---------------------------------------------------------------- notifications

FakeNotifications::FakeNotifications()
    : connectionName_(QStringLiteral("journey-notifications-") +
                      QUuid::createUuid().toString(QUuid::WithoutBraces)),
      bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_)) {}

// The connection has a name of its own for each instance, so closing it by name leaves the
// process's shared session connection alone. Qt really closes it once the last QDBusConnection
// that refers to it, here bus_, has gone too.
FakeNotifications::~FakeNotifications() {
  bus_.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
  bus_.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
  QDBusConnection::disconnectFromBus(connectionName_);
}

// The object is put on the connection before the name is claimed, so a client that sees the name
// appear finds the object ready to answer. The result is false without a bus, or when another
// process holds the name.
bool FakeNotifications::registerService() {
  return bus_.isConnected() &&
         bus_.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                             QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
         bus_.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

// The reverse of registerService(): the name goes first, so nobody is led by it to an object that
// is no longer there. It lets a journey take the service away while the program runs.
void FakeNotifications::unregisterService() {
  bus_.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
  bus_.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
}

// Stands for the user clicking the notification: its default action, then its closing with reason
// 2, which the desktop notification specification gives to a dismissal by the user. The action
// comes first, as a client may forget the id once it hears of the closing.
void FakeNotifications::activate(uint id) {
  emit ActionInvoked(id, QStringLiteral("default"));
  emit NotificationClosed(id, 2);
}

uint FakeNotifications::Notify(const QString& app, uint /*replaces*/, const QString& /*icon*/,
                               const QString& summary, const QString& body,
                               const QStringList& actions, const QVariantMap& hints,
                               int /*timeout*/) {
  // Ids count from 1, because the specification keeps 0 from being an id: with two entries in
  // shown_ the next is 3.
  const uint id = static_cast<uint>(shown_.size()) + 1;
  shown_.push_back({id, app, summary, body, actions, hints});
  return id;
}

// Noted in closed_ for the journey to check, while the entry in shown_ stays. Reason 3 is the
// specification's for a closing asked for by this very call.
void FakeNotifications::CloseNotification(uint id) {
  closed_.push_back(id);
  emit NotificationClosed(id, 3);
}

// A client may ask for these before it sends and leave out what is not supported, so "actions" has
// to be named for a clickable notification to arrive with its action.
QStringList FakeNotifications::GetCapabilities() {
  return {QStringLiteral("actions"), QStringLiteral("body")};
}

// QtDBus sends the return value and then the reference parameters as the reply, which makes the
// four strings the call is specified to give: name, vendor, version and specification version.
QString FakeNotifications::GetServerInformation(QString& vendor, QString& version,
                                                QString& specVersion) {
  vendor = QStringLiteral("Meridale journeys");
  version = QStringLiteral("1");
  specVersion = QStringLiteral("1.2");
  return QStringLiteral("journey-notifications");
}

// ---------------------------------------------------------------- the fixture

Journey::Journey() = default;
Journey::~Journey() = default;

// Prepares the surroundings but does not start the program, so a journey can still seed the cloud
// first. An ASSERT that fails here keeps the test's body from running; TearDown still runs and has
// to cope with members that were not set.
void Journey::SetUp() {
  LocalCloud& c = cloud();
  // The emulators outlive a journey, so documents and accounts of the one before would still be
  // there.
  c.firestore.reset();
  c.auth.resetAccounts();
  ASSERT_TRUE(home_.isValid());
  // A new home: nothing saved by an earlier run.
  qputenv("HOME", home_.path().toUtf8());
  // These variables take precedence over HOME. Unset, the folders fall back to .local/share,
  // .config and .cache under the new home, which is also where the keyring daemon looks for the
  // files written below.
  qunsetenv("XDG_DATA_HOME");
  qunsetenv("XDG_CONFIG_HOME");
  qunsetenv("XDG_CACHE_HOME");
  qputenv("MERIDALE_AUTH_EMULATOR_HOST", QByteArray::fromStdString(c.auth.host()));
  // Set anew for each journey, which matters when the one before pointed the program elsewhere, as
  // the journey with the cloud out of reach does.
  qputenv("MERIDALE_FIRESTORE_EMULATOR_HOST", QByteArray::fromStdString(c.firestore.host()));
  qputenv("MERIDALE_STORAGE_EMULATOR_HOST", QByteArray::fromStdString(c.storage.host()));
  QCoreApplication::setApplicationName(QStringLiteral("Meridale"));

  // The desktop's keyring with a login keyring kept as plain text and made the default one, so
  // that keeping the session asks nobody for a password.
  const QString keyrings = home_.filePath(QStringLiteral(".local/share/keyrings"));
  ASSERT_TRUE(QDir().mkpath(keyrings));
  QFile login(keyrings + QStringLiteral("/login.keyring"));
  ASSERT_TRUE(login.open(QIODevice::WriteOnly));
  login.write(
      "[keyring]\ndisplay-name=login\nctime=0\nmtime=0\nlock-on-idle=false\nlock-after=false\n");
  // Closing writes the file out. Both files must be complete before the daemon starts, because it
  // reads the folder to learn its keyrings and which one is the default.
  login.close();
  QFile alias(keyrings + QStringLiteral("/default"));
  ASSERT_TRUE(alias.open(QIODevice::WriteOnly));
  // The file named "default" holds the default keyring's name, which is the file name above
  // without its ending.
  alias.write("login");
  alias.close();
  // The one of an earlier journey must have left the bus first.
  ASSERT_TRUE(
      waitFor([] { return !serviceRegistered(QStringLiteral("org.freedesktop.secrets")); }, 20000));
  keyring_.start(QStringLiteral("gnome-keyring-daemon"),
                 {QStringLiteral("--foreground"), QStringLiteral("--components=secrets")});
  ASSERT_TRUE(keyring_.waitForStarted());
  // The daemon's standard input ends here rather than staying an open pipe that nothing will write
  // to.
  keyring_.closeWriteChannel();
  // A started process has not necessarily claimed its bus name yet. Without this wait the program
  // could look for the keyring before it can be found.
  ASSERT_TRUE(
      waitFor([] { return serviceRegistered(QStringLiteral("org.freedesktop.secrets")); }, 20000));

  notifications_ = std::make_unique<FakeNotifications>();
  // An earlier holder may leave the bus a little late, and registerService() does not wait for the
  // name: it would fail at once.
  ASSERT_TRUE(waitFor(
      [] { return !serviceRegistered(QStringLiteral("org.freedesktop.Notifications")); }, 20000));
  ASSERT_TRUE(notifications_->registerService()) << "the notification service's name is taken";

  shots_ = qEnvironmentVariable("MERIDALE_SCREENSHOT_DIR", QDir::currentPath()) +
           QStringLiteral("/journeys");
  QDir().mkpath(shots_);
}

// The order matters: the picture needs the window, the program must go while its notification
// service and keyring are still there, and the daemon must have ended before the library's
// connection to it is dropped. The checks on host_ and window() cover a journey that failed before
// its program ran.
void Journey::TearDown() {
  if (HasFailure() && host_ && window()) shot(QStringLiteral("failure"));
  host_.reset();
  notifications_.reset();
  keyring_.kill();
  keyring_.waitForFinished();
  forgetKeyringConnection();
}

// Allows one program at a time and returns once its window is exposed, so input can be sent
// straight away. It fails fatally without a return value, so the caller asks HasFatalFailure()
// before touching the window.
void Journey::startProgram() {
  ASSERT_FALSE(host_) << "the program is already running";
  HostOptions options;
  options.modulePath = MERIDALE_APP_MODULE;
  host_ = std::make_unique<Host>(std::move(options));
  ASSERT_TRUE(host_->start());
  ASSERT_TRUE(waitFor([&] { return window()->isExposed(); })) << "the window never showed";
}

void Journey::stopProgram() {
  host_.reset();
  // What the program left to the event loop (deferred deletes, closing connections) runs out.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Both programs of a restart share this process and its event loop. The wait lets the first
  // one's closing steps finish before the second begins among them.
  QTest::qWait(200);
}

// The home folder, the keyring and the cloud stay as they are, so the new program finds what the
// old one saved, including the signed-in session.
void Journey::restartProgram() {
  stopProgram();
  startProgram();
}

QQuickWindow* Journey::window() const {
  return host_ ? host_->window() : nullptr;
}

// Null while no program runs. The search below takes a null root as an empty tree, so a lookup
// then finds nothing instead of failing.
QQuickItem* Journey::scene() const {
  return window() ? window()->contentItem() : nullptr;
}

// ---------------------------------------------------------------- finding

bool Journey::isType(const QObject* object, const char* type) {
  // The QML engine names a type made from a QML file after the file with a suffix, as in
  // MyView_QMLTYPE_7, and the number can change from run to run. So "MyView" matches that name and
  // a plain C++ class MyView, but not MyViewRow_QMLTYPE_8.
  const QByteArray name = object->metaObject()->className();
  return name == type || name.startsWith(QByteArray(type) + "_QML");
}

namespace {

// Goes depth first, a parent before its children and these in item order; backControl() relies on
// that order to tell the top page. An invisible item cuts off its whole branch. Opacity and place
// are not looked at, so an item scrolled out of the window is still found, which lets click()
// scroll to it.
void collect(QQuickItem* item, const std::function<bool(QQuickItem*)>& match, bool firstOnly,
             std::vector<QQuickItem*>& out) {
  if (item == nullptr || !item->isVisible()) return;
  if (match(item)) {
    out.push_back(item);
    if (firstOnly) return;
  }
  // When collecting all matches the search goes on below a match too, so nested ones are returned
  // as well.
  for (QQuickItem* child : item->childItems()) {
    collect(child, match, firstOnly, out);
    if (firstOnly && !out.empty()) return;
  }
}

}  // namespace

// A null root means the whole window. The pointer is good only as long as the item lives, so code
// that waits looks the item up again rather than keeping it.
QQuickItem* Journey::find(const std::function<bool(QQuickItem*)>& match, QQuickItem* root) const {
  std::vector<QQuickItem*> found;
  collect(root ? root : scene(), match, true, found);
  return found.empty() ? nullptr : found.front();
}

std::vector<QQuickItem*> Journey::findAll(const std::function<bool(QQuickItem*)>& match,
                                          QQuickItem* root) const {
  std::vector<QQuickItem*> found;
  collect(root ? root : scene(), match, false, found);
  return found;
}

QQuickItem* Journey::named(const QString& name, QQuickItem* root) const {
  return find([&](QQuickItem* item) { return item->objectName() == name; }, root);
}

QQuickItem* Journey::ofType(const char* type, QQuickItem* root) const {
  return find([&](QQuickItem* item) { return isType(item, type); }, root);
}

std::vector<QQuickItem*> Journey::allOfType(const char* type, QQuickItem* root) const {
  return findAll([&](QQuickItem* item) { return isType(item, type); }, root);
}

QQuickItem* Journey::withText(const QString& text, QQuickItem* root) const {
  return find(
      [&](QQuickItem* item) {
        // Asked of items of whatever type. The validity check keeps items without a text property,
        // whose value would turn into an empty string, from matching an empty text.
        const QVariant value = item->property("text");
        return value.isValid() && value.toString() == text;
      },
      root);
}

QRectF Journey::sceneRect(const QQuickItem* item) {
  return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

std::string Journey::describe(const QRectF& box) {
  return QStringLiteral("(%1, %2) %3 × %4")
      .arg(box.x())
      .arg(box.y())
      .arg(box.width())
      .arg(box.height())
      .toStdString();
}

QQuickItem* Journey::iconButton(const char* icon, QQuickItem* root) const {
  return find(
      [icon](QQuickItem* item) {
        // The class name is tested as well as the icon, because the picture inside a button can
        // carry the same icon property. Containing "Button" is enough, so the various button types
        // and their QML suffixes fit.
        return QString::fromLatin1(item->metaObject()->className()).contains("Button") &&
               item->property("icon").toString() == icon;
      },
      root);
}

// Follows QObject children rather than visual ones, so it reaches objects that are not items, such
// as a clock's state object. The class name must be whole, with its namespace:
// "meridale::ClockWidgetState".
QObject* Journey::findObject(QObject* root, const char* className) {
  if (root == nullptr) return nullptr;
  if (root->metaObject()->className() == QByteArray(className)) return root;
  for (QObject* child : root->children()) {
    if (QObject* found = findObject(child, className)) return found;
  }
  return nullptr;
}

bool Journey::waitFor(const std::function<bool()>& condition, int timeoutMs) {
  // Turns the event loop between checks, which is what lets the program move on, and returns as
  // soon as the condition holds. A condition is run many times over, so it should look things up
  // afresh and be cheap.
  return QTest::qWaitFor(condition, timeoutMs);
}

// A time-out marks the test failed but does not stop it, and gives null. Callers return early on
// null, or pass it to click() or type(), which fail fatally on it. waitForType() and waitForText()
// work the same way.
QQuickItem* Journey::waitForNamed(const QString& name, QQuickItem* root, int timeoutMs) {
  QQuickItem* found = nullptr;
  EXPECT_TRUE(waitFor([&] { return (found = named(name, root)) != nullptr; }, timeoutMs))
      << "nothing named " << name.toStdString() << " came into view";
  return found;
}

QQuickItem* Journey::waitForType(const char* type, QQuickItem* root, int timeoutMs) {
  QQuickItem* found = nullptr;
  EXPECT_TRUE(waitFor([&] { return (found = ofType(type, root)) != nullptr; }, timeoutMs))
      << "no " << type << " came into view";
  return found;
}

QQuickItem* Journey::waitForText(const QString& text, QQuickItem* root, int timeoutMs) {
  QQuickItem* found = nullptr;
  EXPECT_TRUE(waitFor([&] { return (found = withText(text, root)) != nullptr; }, timeoutMs))
      << "no text \"" << text.toStdString() << "\" came into view";
  return found;
}

// The page is in the item tree as soon as its transition begins, when its items are still scaled
// and moving, and a click aimed at them would miss. The wait is 400 ms plus settleMs for pages
// with an entrance of their own: signIn() passes 2000 and so waits 2400 ms.
QQuickItem* Journey::waitForPage(const char* type, int settleMs) {
  QQuickItem* page = waitForType(type);
  if (page == nullptr) return nullptr;
  // The zoom transition takes 300 ms.
  QTest::qWait(400 + settleMs);
  return page;
}

// ---------------------------------------------------------------- input

QPointF Journey::centreOf(const QQuickItem* item) const {
  return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

void Journey::click(QQuickItem* item, Qt::MouseButton button) {
  ASSERT_TRUE(item) << "nothing to click";
  // The centre is worked out after the scrolling, since that moves the item.
  scrollIntoWindow(item);
  clickAt(centreOf(item), button);
}

// Turns the wheel until the item's centre lies within the window's height. When nothing around the
// item scrolls, or the end is reached, it gives up quietly and the click goes to wherever the item
// is.
void Journey::scrollIntoWindow(QQuickItem* item) {
  const auto inWindow = [&] {
    const double y = centreOf(item).y();
    return y >= 0 && y < window()->height();
  };
  if (inWindow()) return;
  // Below or above the window, as a user finds it: the wheel over the page that scrolls it.
  QQuickItem* scroller = item->parentItem();
  // The nearest scrolling ancestor whose content is taller than itself; lists count too, as they
  // inherit QQuickFlickable. One whose content fits could not bring the item nearer, so the search
  // goes on above it.
  while (scroller != nullptr &&
         !(scroller->inherits("QQuickFlickable") &&
           scroller->property("contentHeight").toDouble() > scroller->height()))
    scroller = scroller->parentItem();
  if (scroller == nullptr) return;
  // The scroller may reach beyond the window. The part inside gives a point where the wheel really
  // is over it.
  const QRectF view =
      sceneRect(scroller).intersected(QRectF(0, 0, window()->width(), window()->height()));
  // In a window 700 high, a centre at y 900 needs the page to go down: atYEnd is checked and the
  // turn is -120. A centre at -50 goes the other way with 120. The limit of 30 turns ends the loop
  // when the item does not come nearer.
  for (int turn = 0; turn < 30 && !inWindow(); ++turn) {
    const bool down = centreOf(item).y() >= window()->height();
    if (scroller->property(down ? "atYEnd" : "atYBeginning").toBool()) return;
    const QPointF at = view.center();
    QWheelEvent event(at, window()->mapToGlobal(at), QPoint(), QPoint(0, down ? -120 : 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    event.setTimestamp(wheelTime_ += 100);
    QCoreApplication::sendEvent(window(), &event);
    // The scrolling is animated, so the item's place is measured again only after it has stopped;
    // turning on sooner would carry the page past the item.
    waitFor([&] { return !scroller->property("moving").toBool(); }, 3000);
  }
  // Well inside: the page has come to rest.
  waitFor([&] { return !scroller->property("moving").toBool(); }, 3000);
}

void Journey::clickAt(QPointF scenePoint, Qt::MouseButton button) {
  ASSERT_TRUE(window());
  QTest::mouseClick(window(), button, {}, scenePoint.toPoint());
  // Lets the program handle what the click set off before the caller looks at the result. It does
  // not wait for pages or animations, which have waits of their own.
  QTest::qWait(50);
}

void Journey::doubleClick(QQuickItem* item) {
  ASSERT_TRUE(item) << "nothing to click";
  const QPoint at = centreOf(item).toPoint();
  QTest::mouseClick(window(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(window(), Qt::LeftButton, {}, at);
  QTest::qWait(50);
}

// The press is held while the event loop turns, so the program's own hold timer can run out before
// the release. Unlike click(), this does not scroll, so the item must already be in the window.
void Journey::longPress(QQuickItem* item, int holdMs) {
  ASSERT_TRUE(item) << "nothing to press";
  const QPoint at = centreOf(item).toPoint();
  QTest::mousePress(window(), Qt::LeftButton, {}, at);
  QTest::qWait(holdMs);
  QTest::mouseRelease(window(), Qt::LeftButton, {}, at);
  QTest::qWait(50);
}

void Journey::hover(QQuickItem* item) {
  ASSERT_TRUE(item) << "nothing to hover";
  QTest::mouseMove(window(), centreOf(item).toPoint());
  QTest::qWait(50);
}

void Journey::drag(QPointF from, QPointF to, int steps) {
  ASSERT_TRUE(window());
  QTest::mouseMove(window(), from.toPoint());
  QTest::mousePress(window(), Qt::LeftButton, {}, from.toPoint());
  // Moves in equal steps, as a gesture must cross a drag threshold and be followed on its way.
  // From 0 to 100 in 4 steps the points are 25, 50, 75 and 100, the last exactly at the target.
  // The cast to double keeps i / steps from being cut to 0.
  for (int i = 1; i <= steps; ++i) {
    const QPointF at = from + (to - from) * (double(i) / steps);
    QTest::mouseMove(window(), at.toPoint(), 16);
  }
  QTest::mouseRelease(window(), Qt::LeftButton, {}, to.toPoint(), 16);
  QTest::qWait(50);
}

void Journey::drag(QQuickItem* item, QPointF by, int steps) {
  ASSERT_TRUE(item) << "nothing to drag";
  const QPointF from = centreOf(item);
  drag(from, from + by, steps);
}

void Journey::wheel(QQuickItem* item, int degrees, Qt::Orientation orientation) {
  ASSERT_TRUE(item) << "nothing to scroll";
  const QPointF at = centreOf(item);
  // The number goes unchanged into the event's angle delta, which Qt counts in eighths of a
  // degree: a usual wheel notch is 120, or 15 degrees. A negative vertical value scrolls down.
  const QPoint angle = orientation == Qt::Vertical ? QPoint(0, degrees) : QPoint(degrees, 0);
  QWheelEvent event(at, window()->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  // Each turn carries its own time, as a real wheel's do: a list takes turns of one instant as one.
  event.setTimestamp(wheelTime_ += 100);
  QCoreApplication::sendEvent(window(), &event);
  QTest::qWait(50);
}

void Journey::type(QQuickItem* field, const QString& text) {
  ASSERT_TRUE(field) << "no field to type into";
  // The field may be the text input itself or a control built around one; in the second case the
  // first visible input inside it is taken.
  QQuickItem* input =
      field->inherits("QQuickTextInput") || field->inherits("QQuickTextEdit")
          ? field
          : find(
                [](QQuickItem* item) {
                  return item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
                },
                field);
  ASSERT_TRUE(input) << "no text input in " << field->objectName().toStdString();
  click(input);
  // The keys go to the window's focus item: what arrived is checked where it shows.
  [[maybe_unused]] const bool focused = waitFor([&] { return input->hasActiveFocus(); }, 5000);
  keys(text);
}

void Journey::keys(const QString& text) {
  ASSERT_TRUE(window());
  for (const QChar c : text) {
    // Printable ASCII goes as a real key press with its key code. Other characters have none to
    // look up and are sent as text alone: of "São", the S and the o take the first way and the ã
    // the second.
    if (c.unicode() < 0x80 && c.isPrint()) {
      QTest::keyClick(window(), char(c.unicode()));
    } else {
      QTest::sendKeyEvent(QTest::Click, window(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
  QTest::qWait(50);
}

void Journey::key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  ASSERT_TRUE(window());
  QTest::keyClick(window(), key, modifiers);
  QTest::qWait(50);
}

// ---------------------------------------------------------------- the location search

std::vector<QQuickItem*> Journey::resultTiles() const {
  QQuickItem* search = named(QStringLiteral("locationSearchView"));
  if (search == nullptr) return {};
  // Every tile (place, zone, offset, group, country) is made by a builder that holds its result.
  return allOfType("LocationTileBuilder", search);
}

QStringList Journey::resultTitles() const {
  QStringList titles;
  for (QQuickItem* tile : resultTiles()) {
    // A tile's result is read as a QObject; a tile that holds none at the moment is passed over.
    if (QObject* result = tile->property("result").value<QObject*>())
      titles << result->property("title").toString();
  }
  return titles;
}

// Types the query and returns the tile whose title is exactly the one asked for, without clicking
// it. The search page must be open or opening.
QQuickItem* Journey::searchFor(const QString& query, const QString& title) {
  QQuickItem* search = waitForNamed(QStringLiteral("locationSearchView"));
  if (search == nullptr) return nullptr;
  // Grown to the whole window first.
  QTest::qWait(600);
  type(search, query);
  QQuickItem* found = nullptr;
  // Results arrive while this waits and may replace the tiles, so the tiles are read anew at each
  // check. A failure lists the titles that did show.
  const bool came = waitFor([&] {
    for (QQuickItem* tile : resultTiles()) {
      QObject* result = tile->property("result").value<QObject*>();
      if (result && result->property("title").toString() == title) {
        found = tile;
        return true;
      }
    }
    return false;
  });
  EXPECT_TRUE(came) << "\"" << query.toStdString() << "\" found no \"" << title.toStdString()
                    << "\"; shown: " << resultTitles().join(QStringLiteral(" | ")).toStdString();
  return found;
}

// ---------------------------------------------------------------- the window on the desktop

QString Journey::runTool(const QString& program, const QStringList& arguments) {
  // Waiting for the tool blocks this thread without turning the event loop, so the program stands
  // still meanwhile. A tool that cannot be started or overruns 30 s fails the test, and the output
  // is then empty or partial.
  QProcess process;
  process.start(program, arguments);
  EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

QString Journey::windowState(WId window) {
  // The window manager records a window's state in this X11 property, and xprop prints it as
  // "Normal" or "Iconic". Reading it there checks what the desktop did, not what the program
  // believes.
  return runTool(QStringLiteral("xprop"),
                 {QStringLiteral("-id"), QString::number(window), QStringLiteral("WM_STATE")});
}

void Journey::minimiseByItsButton() {
  ASSERT_TRUE(window());
  // Read each time: the native window may be made anew while the start settles.
  const auto state = [&] { return windowState(window()->winId()); };
  click(waitForNamed(QStringLiteral("minimizeButton")));
  ASSERT_TRUE(waitFor([&] { return state().contains("Iconic"); }))
      << "not minimised: " << state().toStdString();
}

void Journey::bringWindowBack() {
  ASSERT_TRUE(window());
  const auto state = [&] { return windowState(window()->winId()); };
  // Asks the window manager to activate the window, as a click in a task bar would, so one must be
  // running on the display. The request is answered later, hence the wait for the state.
  runTool(QStringLiteral("xdotool"),
          {QStringLiteral("windowactivate"), QString::number(window()->winId())});
  ASSERT_TRUE(waitFor([&] { return state().contains("Normal"); }))
      << "not shown again: " << state().toStdString();
}

// ---------------------------------------------------------------- motion

bool Journey::movesFrom(const std::function<double()>& reading, double from, int timeoutMs) {
  // Compared exactly on purpose: the smallest change counts as motion, and the wait ends at the
  // first one.
  return waitFor([&] { return reading() != from; }, timeoutMs);
}

// Lets motion under way run out for 200 ms, takes the reading and compares it a second later. A
// sun that goes round in 8 s would have moved by an eighth in that second. The reading is left in
// at, so movesFrom() can check that the motion goes on from there.
bool Journey::standsStill(const std::function<double()>& reading, double& at) {
  QTest::qWait(200);
  at = reading();
  QTest::qWait(1000);
  return reading() == at;
}

// ---------------------------------------------------------------- the first run

QQuickItem* Journey::startOnWelcome(int settleMs) {
  seedServerConfig();
  if (HasFatalFailure()) return nullptr;
  startProgram();
  if (HasFatalFailure()) return nullptr;
  QQuickItem* welcome = waitForPage("WelcomePage", settleMs);
  // ASSERT_TRUE returns without a value, which a function that returns a pointer does not allow.
  // Inside a lambda it compiles and still records a fatal failure, so the caller's
  // HasFatalFailure() check sees it.
  [&] { ASSERT_TRUE(welcome) << "the welcome page never came"; }();
  return welcome;
}

// ---------------------------------------------------------------- the tutorial's signs

QQuickItem* Journey::waitForSign(const QString& title) {
  QQuickItem* entry = nullptr;
  const bool shown = waitFor(
      [&] {
        // Looked up at each check, because one sign follows another. The title tells the wanted
        // sign from an earlier one, and lit tells that it is being shown.
        entry = ofType("SignPostEntry");
        return entry != nullptr && withText(title, entry) != nullptr &&
               entry->property("lit").toBool();
      },
      10000);
  if (!shown) ADD_FAILURE() << "the sign \"" << title.toStdString() << "\" never showed";
  QTest::qWait(500);  // faded in
  // After a time-out entry may still point at a different sign, so it is not handed out.
  return shown ? entry : nullptr;
}

QRectF Journey::signBox(QQuickItem* signEntry) {
  // Follows the entry's properties down to the painter, whose parent is the box. A missing link
  // gives an empty rectangle, which callers can test with isEmpty(). The box is mapped to the
  // scene, so bobbing of the items above it shows in its y.
  auto* overlay = signEntry->property("popover").value<QQuickItem*>();
  auto* popover = overlay ? overlay->property("popover").value<QQuickItem*>() : nullptr;
  auto* container = popover ? popover->property("container").value<QQuickItem*>() : nullptr;
  auto* painter = container ? container->property("painter").value<QQuickItem*>() : nullptr;
  if (painter == nullptr) return {};
  QQuickItem* box = painter->parentItem();
  return box->mapRectToScene(box->boundingRect());
}

// Clicks signs away one after another, up to the limit. The first may take a while to come, and
// the next gets 1500 ms. No sign at all is not a failure, so openSettings() can call this without
// knowing whether the tutorial is showing.
void Journey::dismissSigns(int firstWaitMs, int most) {
  for (int i = 0; i < most; ++i) {
    if (!waitFor([&] { return named(QStringLiteral("signDismiss")) != nullptr; },
                 i == 0 ? firstWaitMs : 1500))
      return;
    QTest::qWait(400);  // faded in
    // Looked up again, as the sign may have gone during the wait. The wait after it keeps the next
    // turn from clicking the same sign while it fades.
    if (QQuickItem* dismiss = named(QStringLiteral("signDismiss"))) click(dismiss);
    waitFor([&] { return named(QStringLiteral("signDismiss")) == nullptr; }, 3000);
  }
}

// ---------------------------------------------------------------- pages

QQuickItem* Journey::backControl() const {
  // The top page's is the last in the item tree.
  const std::vector<QQuickItem*> all = findAll([](QQuickItem* item) {
    return item->objectName() == QLatin1String("backButton") ||
           item->objectName() == QLatin1String("automaticBack");
  });
  return all.empty() ? nullptr : all.back();
}

// Clicks and returns at once, while the page may still be leaving; a caller that needs the page
// below waits for it, as chooseLightThemeFromTheHub() does.
void Journey::back() {
  QQuickItem* button = nullptr;
  ASSERT_TRUE(waitFor([&] { return (button = backControl()) != nullptr; })) << "no back control";
  click(button);
}

void Journey::backToHome() {
  // Goes back page by page until home is visible, four pages at most; the limit ends the loop if
  // the clicks lead nowhere.
  for (int i = 0; i < 4 && ofType("HomePageWrapper") == nullptr; ++i) {
    // The button is destroyed together with its page. QPointer turns null then, where a plain
    // pointer would dangle and the wait below would compare a dead address.
    QPointer<QQuickItem> button;
    ASSERT_TRUE(waitFor([&] { return (button = backControl()) != nullptr; }))
        << "no back control, and home is not in view";
    click(button);
    // The next click only once this page has gone: mid-transition it would land on the page
    // sliding away.
    waitFor([&] { return button.isNull() || backControl() != button; });
    QTest::qWait(300);
  }
  ASSERT_TRUE(waitForPage("HomePageWrapper", 600)) << "home did not come back";
}

QQuickItem* Journey::openDetailsOf(const QString& name) {
  QQuickItem* row = nullptr;
  EXPECT_TRUE(waitFor([&] {
    for (QQuickItem* candidate : allOfType("EntityItemView")) {
      if (withText(name, candidate)) row = candidate;
    }
    return row != nullptr;
  })) << "no card "
      << name.toStdString() << " in the list";
  if (row == nullptr) return nullptr;
  QTest::qWait(800);  // the rows' entrance
  // The text is looked up again, since the list may have rebuilt its contents during the wait. The
  // click lands on the name itself, not on the row's centre.
  click(withText(name, row));
  return waitForPage("EntityDetailsPage");
}

QQuickItem* Journey::openAddPage() {
  QQuickItem* add = waitForType("AddEntityButton");
  if (add == nullptr) return nullptr;
  click(add);
  QQuickItem* page = waitForPage("AddEntityPageWrapper");
  if (page == nullptr) return nullptr;
  // The search may open by itself with the page. If it has not within 3 s, the location field is
  // clicked to open it, so searchFor() can follow in both cases.
  if (!waitFor([&] { return named(QStringLiteral("locationSearchView")) != nullptr; }, 3000))
    click(named(QStringLiteral("locationField"), page));
  return page;
}

// Leaves the add page open with the place chosen; saving it is up to the journey.
QQuickItem* Journey::addPageWithZone(const QString& zone, const QString& title) {
  QQuickItem* page = openAddPage();
  if (page == nullptr) return nullptr;
  QQuickItem* tile = searchFor(zone, title);
  if (tile == nullptr) return nullptr;
  click(tile);
  EXPECT_TRUE(waitFor([&] { return named(QStringLiteral("locationSearchView")) == nullptr; }))
      << "the location search stayed open";
  return page;
}

void Journey::typeIntoTimePicker(const QDateTime& at) {
  for (const auto& [field, text] : {std::pair{"dateField", at.toString("ddMMyyyy")},
                                    std::pair{"timeField", at.toString("hhmmap")}}) {
    // Typing an empty text just clicks the field and gives it focus. Ctrl+A then selects what it
    // holds, so the new keys replace it. For 5 March 2030 at 14:07 they are "05032030" and
    // "0207pm", without separators.
    type(waitForNamed(QString::fromLatin1(field)), QString());
    key(Qt::Key_A, Qt::ControlModifier);
    keys(text);
  }
}

QQuickItem* Journey::waitForTimeBar(QQuickItem* root) {
  QQuickItem* bar = waitForType("TimeControlOverlay", root);
  if (bar == nullptr) return nullptr;
  // An offset of 0 is the bar's resting place. Before that it is still sliding, and clicks on its
  // controls would miss.
  const bool up = waitFor([&] { return bar->property("offset").toReal() == 0; });
  EXPECT_TRUE(up) << "the time bar did not slide all the way up";
  return up ? bar : nullptr;
}

void Journey::closeSearchByItsBackButton(QQuickItem* search) {
  QQuickItem* back = find(
      [](QQuickItem* item) {
        const QString icon = item->property("icon").toString();
        // Either arrow is accepted, because in a right-to-left layout back points the other way.
        // The type is checked too, so that a plain icon is not taken for the button.
        return isType(item, "TazelIconButton") && (icon == "arrow_back" || icon == "arrow_forward");
      },
      search);
  ASSERT_TRUE(back) << "no back arrow on the search";
  click(back);
  ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("locationSearchView")) == nullptr; }));
  QTest::qWait(400);
}

QQuickItem* Journey::openSettings() {
  dismissSigns();
  QQuickItem* tools = waitForType("HomeButtonTools");
  if (tools == nullptr) return nullptr;
  QQuickItem* button =
      find([](QQuickItem* item) { return item->property("icon").toString() == "settings"; }, tools);
  EXPECT_TRUE(button) << "no settings button on home";
  if (button == nullptr) return nullptr;
  click(button);
  return waitForPage("SettingsPage");
}

// Starts on the settings page and stays on the appearance page. chooseLook() leaves from there
// straight for home, while chooseLightThemeFromTheHub() goes back one page to choose something
// else.
QQuickItem* Journey::chooseLightTheme() {
  click(waitForNamed(QStringLiteral("appearanceRow"), waitForType("SettingsPage")));
  QQuickItem* appearance = waitForPage("AppearanceSettingsPage");
  if (appearance == nullptr) return nullptr;
  click(waitForNamed(QStringLiteral("mode0"), appearance));
  return appearance;
}

QQuickItem* Journey::chooseLightThemeFromTheHub() {
  if (chooseLightTheme() == nullptr) return nullptr;
  back();
  if (!waitFor([&] { return ofType("AppearanceSettingsPage") == nullptr; })) {
    ADD_FAILURE() << "the appearance page stayed";
    return nullptr;
  }
  return waitForPage("SettingsPage");
}

// The query narrows the list and the code picks the row: "arabic" and "ar" lead to the row named
// language_ar. The row is given time to settle, since the list shifts as it is filtered.
void Journey::pickLanguage(const QString& code, const QString& query) {
  QQuickItem* search = waitForNamed(QStringLiteral("searchField"));
  ASSERT_TRUE(search) << "no language sheet";
  QTest::qWait(600);  // the sheet has risen
  type(search, query);
  QQuickItem* row = waitForNamed(QStringLiteral("language_") + code);
  ASSERT_TRUE(row);
  QTest::qWait(300);
  click(row);
}

QQuickItem* Journey::chooseLanguage(const QString& code, const QString& query) {
  click(waitForNamed(QStringLiteral("languageRow"), waitForType("SettingsPage")));
  QQuickItem* page = waitForPage("LanguageSettingsPage");
  if (page == nullptr) return nullptr;
  click(waitForNamed(QStringLiteral("languageTile"), page));
  pickLanguage(code, query);
  if (HasFatalFailure()) return nullptr;
  EXPECT_TRUE(waitFor([&] { return named(QStringLiteral("languageList")) == nullptr; }))
      << "the sheet stayed open";
  return page;
}

void Journey::switchToArabic(bool lightFirst) {
  ASSERT_TRUE(openSettings());
  if (lightFirst) {
    ASSERT_TRUE(chooseLightThemeFromTheHub());
  }
  ASSERT_TRUE(chooseLanguage(QStringLiteral("ar"), QStringLiteral("arabic")));
  // The layout direction belongs to the application object, which the test shares with the
  // program, so it can be read directly.
  ASSERT_TRUE(waitFor([] { return QGuiApplication::layoutDirection() == Qt::RightToLeft; }))
      << "Arabic chosen, the program is not right to left";
  backToHome();
}

void Journey::chooseLook(Look look) {
  switch (look) {
    // Nothing to do: the program is taken to be dark from the start, and the other looks are
    // reached from there.
    case Look::dark:
      return;
    case Look::light:
      ASSERT_TRUE(openSettings());
      ASSERT_TRUE(chooseLightTheme());
      QTest::qWait(400);  // the theme's change
      return backToHome();
    case Look::arabic:
      return switchToArabic();
  }
}

// ---------------------------------------------------------------- screenshots

QString Journey::shot(const QString& name) {
  if (!window()) return {};
  return shotOf(window()->grabWindow(), name);
}

QString Journey::shotOf(const QImage& image, const QString& name) {
  // The leading colons are needed: inside this namespace, plain testing means the project's own
  // helpers and not Google Test.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const QString test = info ? QStringLiteral("%1.%2").arg(info->test_suite_name(), info->name())
                            : QStringLiteral("journey");
  // A step's name may hold what was typed ("America/New_York"): only safe letters in the file.
  QString safe = name;
  safe.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_+-]")), QStringLiteral("_"));
  // The count has two digits so that a journey's pictures sort in the order they were taken, as in
  // Suite.Test_03_America_New_York.png.
  const QString path = QStringLiteral("%1/%2_%3_%4.png")
                           .arg(shots_, test)
                           .arg(++shotCount_, 2, 10, QLatin1Char('0'))
                           .arg(safe);
  image.save(path);
  return path;
}

// ---------------------------------------------------------------- the cloud

void Journey::writeDocument(const QString& path, const Json& data) {
  // toRestValue() wraps the object as a map value, but a document's body wants the bare fields, so
  // they are taken out: {"name": "Ada"} is sent as {"fields": {"name": {"stringValue": "Ada"}}}.
  const Json body{{"fields", testing::toRestValue(data)["mapValue"]["fields"]}};
  // PATCH without a field mask creates the document or replaces it whole, so a caller must pass
  // the fields it wants to keep; addCards() depends on this.
  const auto answer =
      httpRequest("PATCH", documentsUrl(path), QByteArray::fromStdString(body.dump()), kOwner);
  ASSERT_EQ(answer.status, 200) << path.toStdString() << ": " << answer.body.toStdString();
}

std::optional<Json> Journey::readDocument(const QString& path) {
  const auto answer = httpRequest("GET", documentsUrl(path), {}, kOwner);
  // A document that is not there yet gives nullopt rather than a failure, so a journey can call
  // this inside waitFor() until the program has written it.
  if (answer.status != 200) return std::nullopt;
  const Json document = parse(answer.body);
  if (!document.is_object()) return std::nullopt;
  return testing::fromRestFields(document.value("fields", Json()));
}

std::map<std::string, Json> Journey::readCollection(const QString& name) {
  std::map<std::string, Json> out;
  const auto answer = httpRequest("GET", documentsUrl(name), {}, kOwner);
  if (answer.status != 200) return out;
  const Json list = parse(answer.body);
  if (!list.is_object()) return out;
  for (const auto& document : list.value("documents", Json::array())) {
    const std::string path = document.value("name", "");
    // A document's name is its full path; the id is what follows the last slash, so
    // ".../documents/entities/idle_tokyo" is entered under "idle_tokyo".
    out[path.substr(path.rfind('/') + 1)] =
        testing::fromRestFields(document.value("fields", Json()));
  }
  return out;
}

void Journey::seedServerConfig() {
  LocalCloud& c = cloud();
  QTemporaryDir state;
  QProcess seed;
  // The variables are added to a copy handed to the script, so the program's own environment stays
  // as SetUp left it.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("MERIDALE_FIRESTORE_EMULATOR_PORT", QString::number(c.firestore.port()));
  environment.insert("MERIDALE_PLACES_URL", QString::fromStdString(c.places.restUrl()));
  environment.insert("MERIDALE_PLACES_ANON_KEY", QString::fromStdString(c.places.anonKey()));
  seed.setProcessEnvironment(environment);
  // The script's errors join its output, so the failure message below shows both.
  seed.setProcessChannelMode(QProcess::MergedChannels);
  seed.start(cloudScript(), {QStringLiteral("seed"), state.path()});
  ASSERT_TRUE(seed.waitForFinished(kStep));
  ASSERT_EQ(seed.exitCode(), 0) << seed.readAll().toStdString();
}

// ---------------------------------------------------------------- shortcuts

JourneyUser Journey::createUser(const std::string& email, const std::string& password,
                                bool verified) {
  JourneyUser user{.email = email, .password = password};
  const Json signUp{{"email", email}, {"password", password}, {"returnSecureToken", true}};
  const auto made = httpRequest(
      "POST",
      cloud().auth.url(
          QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:signUp?key=demo-key")),
      QByteArray::fromStdString(signUp.dump()), {{"Content-Type", "application/json"}});
  EXPECT_EQ(made.status, 200) << made.body.toStdString();
  user.uid = parse(made.body).value("localId", "");
  // Not fatal, as this function returns a value: a failed sign-up gives a user with an empty uid,
  // which the callers check.
  EXPECT_FALSE(user.uid.empty()) << made.body.toStdString();
  // An account signed up with a password starts with its address unverified. The update sets the
  // flag as an administrator, in place of opening the link in a mail.
  if (verified && !user.uid.empty()) {
    const Json update{{"localId", user.uid}, {"emailVerified", true}};
    const auto answer = httpRequest(
        "POST",
        cloud().auth.url(QStringLiteral("/identitytoolkit.googleapis.com/v1/projects/%1/"
                                        "accounts:update")
                             .arg(testing::kEmulatorProjectId)),
        QByteArray::fromStdString(update.dump()),
        {{"Content-Type", "application/json"}, {"Authorization", "Bearer owner"}});
    EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
  }
  return user;
}

JourneyUser Journey::createOnboardedUser(const std::string& name, const std::string& zone,
                                         const std::string& email) {
  JourneyUser user = createUser(email);
  user.name = name;
  // Without an id the paths below would name no document.
  if (user.uid.empty()) return user;
  Account::Fields account;
  account.id = user.uid;
  account.name = name;
  account.email = email;
  account.isEarlyAccessUser = true;
  writeDocument(QStringLiteral("accounts/%1").arg(QString::fromStdString(user.uid)),
                Account(std::move(account)).toJson());
  // The own card: the entity under the user's id, as the set-up writes it.
  Entity::Fields card;
  card.id = user.uid;
  card.name = name;
  card.userLocation = std::make_shared<TimezoneModel>(zone);
  writeDocument(QStringLiteral("entities/%1").arg(QString::fromStdString(user.uid)),
                Entity(ownedBy(user.uid), std::move(card)).toJson());
  return user;
}

void Journey::addCards(const JourneyUser& user, const std::vector<JourneyCard>& cards) {
  ASSERT_FALSE(user.uid.empty()) << "no user to add cards for";
  // The account is built from the beginning, because writing replaces the document
  // createOnboardedUser() made: name, email and the early access flag must be repeated or they
  // would be lost. For the same reason a second call would leave just its own cards listed.
  Account::Fields account;
  account.id = user.uid;
  account.name = user.name;
  account.email = user.email;
  account.isEarlyAccessUser = true;
  for (const JourneyCard& other : cards) {
    Entity::Fields card;
    card.id = other.id;
    card.name = other.name;
    card.userLocation =
        std::make_shared<TimezoneModel>(other.zone, other.latitude, other.longitude);
    // The cards are written before the account that lists them, so the account does not name a
    // card that has yet to be made.
    writeDocument(QStringLiteral("entities/%1").arg(QString::fromStdString(other.id)),
                  Entity(ownedBy(user.uid), std::move(card)).toJson());
    account.entityIds.push_back(other.id);
    if (!other.tags.empty()) account.tags.set(other.id, other.tags);
  }
  writeDocument(QStringLiteral("accounts/%1").arg(QString::fromStdString(user.uid)),
                Account(std::move(account)).toJson());
}

// Fills in the form and ticks the consent, but does not submit. The page must have come to rest,
// because the fields are looked up without waiting.
void Journey::fillSignUp(QQuickItem* signInPage, const QString& email, const QString& password) {
  ASSERT_TRUE(signInPage);
  type(named(QStringLiteral("emailField"), signInPage), email);
  type(named(QStringLiteral("passwordField"), signInPage), password);
  type(named(QStringLiteral("confirmField"), signInPage), password);
  click(waitForNamed(QStringLiteral("consentRow"), signInPage));
}

std::optional<testing::OobCode> Journey::waitForMail(const QString& email, const char* kind) {
  std::optional<testing::OobCode> code;
  EXPECT_TRUE(waitFor([&] {
    // The emulator sends no mail; it keeps the codes it would have sent, and the latest one of
    // this kind for the address is asked for until it is there.
    return (code = cloud().auth.latestOobCode(email.toStdString(), kind)).has_value();
  })) << "no "
      << kind << " mail to " << email.toStdString();
  return code;
}

// Needs the program running on its welcome page, and returns after the submit click without
// waiting for the answer, so a journey can also use it for a sign-in that is refused.
void Journey::signIn(const JourneyUser& user) {
  QQuickItem* welcome = waitForPage("WelcomePage", 2000);
  ASSERT_TRUE(welcome);
  click(waitForNamed(QStringLiteral("signInLink"), welcome));
  QQuickItem* signInPage = waitForPage("SignInPage");
  ASSERT_TRUE(signInPage);
  type(waitForNamed(QStringLiteral("emailField"), signInPage), QString::fromStdString(user.email));
  type(named(QStringLiteral("passwordField"), signInPage), QString::fromStdString(user.password));
  click(named(QStringLiteral("submitButton"), signInPage));
}

void Journey::signInToHome(const JourneyUser& user) {
  signIn(user);
  if (HasFatalFailure()) return;
  // Either page may follow a sign-in. Waiting for both at once avoids sitting out a full time-out
  // for a tray step that does not come.
  ASSERT_TRUE(waitFor([&] {
    return ofType("HomePageWrapper") != nullptr || ofType("SystemTrayPage") != nullptr;
  })) << "signed in, neither home nor the tray step came";
  if (QQuickItem* tray = ofType("SystemTrayPage")) {
    QTest::qWait(1200);  // its entrance
    click(waitForNamed(QStringLiteral("trayGhost"), tray));
  }
  ASSERT_TRUE(waitForPage("HomePageWrapper", 1000)) << "home never came";
}

// The shortcut from nothing to home. The server's configuration, the user and the cards are in the
// cloud before the program starts, so sign-in finds a finished account. The user is returned even
// after a failure, so the journey must check HasFatalFailure() next.
JourneyUser Journey::reachHome(const std::string& name, const std::string& zone,
                               const std::vector<JourneyCard>& cards) {
  seedServerConfig();
  if (HasFatalFailure()) return {};
  JourneyUser user = createOnboardedUser(name, zone);
  // Fatal, so that the journey's check after this shortcut stops it.
  [&] { ASSERT_FALSE(user.uid.empty()) << "no user"; }();
  if (HasFatalFailure()) return user;
  if (!cards.empty()) addCards(user, cards);
  if (HasFatalFailure()) return user;
  startProgram();
  if (HasFatalFailure()) return user;
  signInToHome(user);
  return user;
}

}  // namespace meridale::journeys
