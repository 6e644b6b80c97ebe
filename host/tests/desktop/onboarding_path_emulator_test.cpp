#include <firebase_testing/emulators.h>
#include <gtest/gtest.h>
#include <QColor>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include <records/json_view.h>

#include "host/host.h"

namespace meridale {
namespace {

using testing::AuthEmulator;
using testing::FirestoreEmulator;
using testing::httpRequest;

constexpr int kStep = 60000;  // ms a step may take on a loaded machine

// ---- the document database's REST form, for setting up and reading back as the owner ----

Json toValue(const Json& value) {
  if (value.is_null()) return {{"nullValue", nullptr}};
  if (value.is_boolean()) return {{"booleanValue", value.get<bool>()}};
  if (value.is_number_integer()) return {{"integerValue", std::to_string(value.get<long long>())}};
  if (value.is_number()) return {{"doubleValue", value.get<double>()}};
  if (value.is_string()) return {{"stringValue", value.get<std::string>()}};
  if (value.is_array()) {
    Json values = Json::array();
    for (const auto& item : value) values.push_back(toValue(item));
    return {{"arrayValue", {{"values", values}}}};
  }
  Json fields = Json::object();
  for (const auto& [key, item] : value.items()) fields[key] = toValue(item);
  return {{"mapValue", {{"fields", fields}}}};
}

Json fromFields(const Json& fields);

Json fromValue(const Json& value) {
  if (value.contains("booleanValue")) return value["booleanValue"];
  if (value.contains("integerValue")) return std::stoll(value["integerValue"].get<std::string>());
  if (value.contains("doubleValue")) return value["doubleValue"];
  if (value.contains("stringValue")) return value["stringValue"];
  if (value.contains("arrayValue")) {
    Json out = Json::array();
    for (const auto& item : value["arrayValue"].value("values", Json::array()))
      out.push_back(fromValue(item));
    return out;
  }
  if (value.contains("mapValue")) return fromFields(value["mapValue"].value("fields", Json()));
  return nullptr;
}

Json fromFields(const Json& fields) {
  Json out = Json::object();
  if (!fields.is_object()) return out;
  for (const auto& [key, item] : fields.items()) out[key] = fromValue(item);
  return out;
}

QUrl documentsUrl(const FirestoreEmulator& firestore, const QString& path) {
  return firestore.url(QStringLiteral("/v1/projects/%1/databases/(default)/documents/%2")
                           .arg(testing::kEmulatorProjectId, path));
}

const QList<std::pair<QByteArray, QByteArray>> kOwner{{"Authorization", "Bearer owner"}};

void writeDocument(const FirestoreEmulator& firestore, const QString& path, const Json& data) {
  const Json body{{"fields", toValue(data)["mapValue"]["fields"]}};
  const auto answer = httpRequest("PATCH", documentsUrl(firestore, path),
                                  QByteArray::fromStdString(body.dump()), kOwner);
  ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
}

// The documents of a collection by id.
std::map<std::string, Json> readCollection(const FirestoreEmulator& firestore,
                                           const QString& name) {
  std::map<std::string, Json> out;
  const auto answer = httpRequest("GET", documentsUrl(firestore, name), {}, kOwner);
  if (answer.status != 200) return out;
  const Json list = Json::parse(answer.body.toStdString(), nullptr, false);
  if (!list.is_object()) return out;
  for (const auto& document : list.value("documents", Json::array())) {
    const std::string path = document.value("name", "");
    out[path.substr(path.rfind('/') + 1)] = fromFields(document.value("fields", Json()));
  }
  return out;
}

// ---- the program's scene ----

// A QML type's items carry its name in their class name ("SetupPage_QMLTYPE_12").
bool isType(const QObject* object, const char* type) {
  const QByteArray name = object->metaObject()->className();
  return name == type || name.startsWith(QByteArray(type) + "_QML");
}

QQuickItem* findItem(QQuickItem* root, const std::function<bool(QQuickItem*)>& match) {
  if (root == nullptr || !root->isVisible()) return nullptr;
  if (match(root)) return root;
  for (QQuickItem* child : root->childItems()) {
    if (QQuickItem* found = findItem(child, match)) return found;
  }
  return nullptr;
}

QObject* findObject(QObject* root, const char* className) {
  if (root->metaObject()->className() == QByteArray(className)) return root;
  for (QObject* child : root->children()) {
    if (QObject* found = findObject(child, className)) return found;
  }
  return nullptr;
}

// The real program (the host with the application module) in this process, against the local
// emulators, driven as a user would: clicks and keys on its window.
class OnboardingPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_THROW(firestore.start(testing::sourceDir() + QStringLiteral("/firestore.rules")));
    ASSERT_NO_THROW(auth.start());
    ASSERT_TRUE(home.isValid());
    // A new home: nothing saved by an earlier run.
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CACHE_HOME");
    qputenv("MERIDALE_AUTH_EMULATOR_HOST", QByteArray::fromStdString(auth.host()));
    qputenv("MERIDALE_FIRESTORE_EMULATOR_HOST", QByteArray::fromStdString(firestore.host()));
    QCoreApplication::setApplicationName(QStringLiteral("Meridale"));
    // The desktop's keyring with a login keyring kept as plain text and made the default one,
    // so that keeping the session asks nobody for a password (without it the session bus starts
    // a keyring that prompts for one).
    const QString keyrings = home.filePath(QStringLiteral(".local/share/keyrings"));
    ASSERT_TRUE(QDir().mkpath(keyrings));
    QFile login(keyrings + QStringLiteral("/login.keyring"));
    ASSERT_TRUE(login.open(QIODevice::WriteOnly));
    login.write(
        "[keyring]\ndisplay-name=login\nctime=0\nmtime=0\nlock-on-idle=false\n"
        "lock-after=false\n");
    login.close();
    QFile alias(keyrings + QStringLiteral("/default"));
    ASSERT_TRUE(alias.open(QIODevice::WriteOnly));
    alias.write("login");
    alias.close();
    keyring.start(QStringLiteral("gnome-keyring-daemon"),
                  {QStringLiteral("--foreground"), QStringLiteral("--components=secrets")});
    ASSERT_TRUE(keyring.waitForStarted());
    keyring.closeWriteChannel();
    ASSERT_TRUE(QTest::qWaitFor(
        [] {
          return QDBusConnection::sessionBus().interface()->isServiceRegistered(
              QStringLiteral("org.freedesktop.secrets"));
        },
        20000));
    shots = qEnvironmentVariable("MERIDALE_SCREENSHOT_DIR", QDir::currentPath());
  }
  void TearDown() override {
    host.reset();
    keyring.kill();
    keyring.waitForFinished();
    firestore.stop();
    auth.stop();
  }

  QQuickWindow* window() const { return host->window(); }
  QQuickItem* scene() const { return window()->contentItem(); }
  // The named item in view inside `root` (the whole window when none).
  QQuickItem* named(const QString& name, QQuickItem* root = nullptr) const {
    return findItem(root ? root : scene(),
                    [&](QQuickItem* item) { return item->objectName() == name; });
  }
  QQuickItem* ofType(const char* type) const {
    return findItem(scene(), [&](QQuickItem* item) { return isType(item, type); });
  }
  QQuickItem* waitForNamed(const QString& name, QQuickItem* root = nullptr) {
    QQuickItem* found = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (found = named(name, root)) != nullptr; }, kStep))
        << "no " << name.toStdString();
    return found;
  }
  // Waits for the page of `type`, then for the zoom transition (300 ms) and the page's own
  // entrance to end.
  QQuickItem* waitForPage(const char* type, int settleMs = 500) {
    QQuickItem* page = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (page = ofType(type)) != nullptr; }, kStep))
        << "no " << type;
    if (page == nullptr) return nullptr;
    QTest::qWait(400 + settleMs);
    return page;
  }
  void click(QQuickItem* item) {
    ASSERT_TRUE(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
    QTest::qWait(50);
  }
  // Clicks the text input inside a field and types into it.
  void type(QQuickItem* field, const QString& text) {
    ASSERT_TRUE(field);
    QQuickItem* input = findItem(field, [](QQuickItem* item) {
      return item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
    });
    ASSERT_TRUE(input) << field->objectName().toStdString();
    click(input);
    // The keys go to the window's focus item: what arrived is checked where it shows.
    [[maybe_unused]] const bool focused =
        QTest::qWaitFor([&] { return input->hasActiveFocus(); }, 5000);
    keys(text);
  }
  // Types `text` key by key into the window's focus item.
  void keys(const QString& text) {
    for (const QChar c : text) QTest::keyClick(window(), c.toLatin1());
    QTest::qWait(50);
  }
  void shot(const QString& name) {
    window()->grabWindow().save(shots + QStringLiteral("/onboarding_path_%1.png").arg(name));
  }

  FirestoreEmulator firestore;
  AuthEmulator auth;
  QTemporaryDir home;
  QString shots;
  QProcess keyring;
  std::unique_ptr<Host> host;
};

TEST_F(OnboardingPathTest, ANewUserRegistersVerifiesSetsUpAndReachesHomeOnce) {
  HostOptions options;
  options.modulePath = MERIDALE_APP_MODULE;
  host = std::make_unique<Host>(std::move(options));
  ASSERT_TRUE(host->start());
  ASSERT_TRUE(QTest::qWaitFor([&] { return window()->isExposed(); }, kStep));

  // A first run before the server configuration exists: the connecting splash, then on by
  // itself once the configuration document arrives.
  ASSERT_TRUE(waitForPage("InternetRequiredPage", 0));
  shot("01_internet_required");
  ASSERT_NO_FATAL_FAILURE(writeDocument(
      firestore, "configs/database",
      Json{{"liteId", "a"},
           {"allId", "a"},
           {"configs", {{"a", {{"url", "http://127.0.0.1:1"}, {"anonKey", "k"}, {"id", "a"}}}}},
           {"lastUpdated", 1700000000000LL}}));

  // The document's arrival leads on by itself, however it meets the listener's start: the
  // offline notice's "Try again" is never needed.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ofType("WelcomePage") != nullptr; }, kStep))
      << "the configuration's arrival did not lead on by itself";

  // Welcome: the sign-in link (after the action block's entrance).
  QQuickItem* welcome = waitForPage("WelcomePage", 2000);
  ASSERT_TRUE(welcome);
  shot("02_welcome");
  click(waitForNamed("signInLink", welcome));

  // Sign-in: over to registration, the fields, the consent ticked, register.
  QQuickItem* signIn = waitForPage("SignInPage");
  ASSERT_TRUE(signIn);
  // The sky's sun has turned orange and moved under the form.
  QQuickItem* sun = named(QStringLiteral("onboardingSun"));
  ASSERT_TRUE(sun);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return sun->property("color").value<QColor>().rgba() == 0xFFFF9544; }, 5000))
      << sun->property("color").value<QColor>().name().toStdString();
  click(waitForNamed("actionSwitch", signIn));
  QQuickItem* confirm = waitForNamed("confirmField", signIn);
  ASSERT_TRUE(confirm);
  const QString email = QStringLiteral("ada@example.com");
  type(named("emailField", signIn), email);
  type(named("passwordField", signIn), QStringLiteral("secret12"));
  type(confirm, QStringLiteral("secret12"));
  click(waitForNamed("consentRow", signIn));
  QQuickItem* consentBox = named("consentBox", signIn);
  ASSERT_TRUE(consentBox);
  EXPECT_TRUE(consentBox->parentItem()->property("checked").toBool());
  shot("03_sign_in");
  click(named("submitButton", signIn));

  // Verification: one mail went out; following its link turns the page to Next.
  QQuickItem* verify = waitForPage("VerifyEmailPage");
  ASSERT_TRUE(verify);
  std::optional<testing::OobCode> code;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (code = auth.latestOobCode(email.toStdString(), "VERIFY_EMAIL")).has_value(); },
      kStep));
  shot("04_verify_email");
  int verifyMails = 0;
  for (const auto& sent : auth.oobCodes()) verifyMails += sent.requestType == "VERIFY_EMAIL";
  EXPECT_EQ(verifyMails, 1);
  auth.applyOobCode(code->oobCode);
  click(waitForNamed("nextButton", verify));

  // Set-up (the tray step's guard sends a user without an own card here): a name and a place.
  QQuickItem* setup = waitForPage("SetupPage");
  ASSERT_TRUE(setup);
  type(waitForNamed("nameField", setup), QStringLiteral("Ada"));
  click(named("locationField", setup));
  QQuickItem* search = waitForNamed("locationSearchView");
  ASSERT_TRUE(search);
  QTest::qWait(600);                           // grown to the whole window
  type(search, QStringLiteral("Asia/Tokyo"));  // a zone: no place search runs here
  QQuickItem* tile = nullptr;
  const bool found = QTest::qWaitFor(
      [&] {
        return (tile = findItem(search, [](QQuickItem* i) {
                  return isType(i, "LocationResultTile");
                })) != nullptr;
      },
      kStep);
  shot("05_search");
  ASSERT_TRUE(found);
  click(tile);
  ASSERT_TRUE(waitForNamed("autoDetectTile", setup));
  EXPECT_TRUE(QTest::qWaitFor([&] { return named("locationSearchView") == nullptr; }, kStep))
      << "the location search stayed open";
  shot("06_setup");
  click(named("setupNextButton", setup));

  // The demo: through its own steps where the page is there; else on as its Next goes.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return ofType("DemoPage") != nullptr || ofType("RoutePlaceholderPage") != nullptr; },
      kStep));
  QTest::qWait(600);
  shot("07_demo");
  if (QQuickItem* demo = ofType("DemoPage")) {
    QObject* state = findObject(demo, "meridale::DemoPageState");
    ASSERT_TRUE(state);
    for (const char* step : {"mineSlid", "citySlid", "selfClockPickerDismissed", "next"})
      QMetaObject::invokeMethod(state, step);
  } else {
    QQuickItem* placeholder = ofType("RoutePlaceholderPage");
    QQmlExpression go(qmlContext(placeholder), placeholder,
                      QStringLiteral("AppRouter.go(\"/accessibility\")"));
    go.evaluate();
    ASSERT_FALSE(go.hasError()) << go.error().toString().toStdString();
  }

  // The tray step: skipped, on to home.
  QQuickItem* tray = waitForPage("SystemTrayPage", 1200);
  ASSERT_TRUE(tray);
  shot("08_tray_step");
  click(waitForNamed("trayGhost", tray));

  ASSERT_TRUE(waitForPage("HomePageWrapper", 1500));
  // A new user has nobody listed yet: the empty home.
  ASSERT_TRUE(waitForNamed("homeEmptyState"));
  shot("09_home");

  // In the cloud: the account with the consent as ticked and the typed name, the own card.
  const auto accounts = readCollection(firestore, "accounts");
  ASSERT_EQ(accounts.size(), 1u);
  const auto& [uid, account] = *accounts.begin();
  EXPECT_EQ(account.value("email", ""), email.toStdString());
  EXPECT_EQ(account.value("name", ""), "Ada");
  EXPECT_TRUE(account.value("receivePromotionalMedia", false));
  EXPECT_TRUE(account.value("isEarlyAccessUser", false));
  const auto entities = readCollection(firestore, "entities");
  ASSERT_EQ(entities.count(uid), 1u);
  EXPECT_EQ(entities.at(uid).value("name", ""), "Ada");
  EXPECT_NE(entities.at(uid).dump().find("Asia/Tokyo"), std::string::npos)
      << entities.at(uid).dump();

  // Home once: it stays, with one home page in the stacks.
  QTest::qWait(2000);
  int homes = 0;
  findItem(scene(), [&](QQuickItem* item) {
    homes += isType(item, "HomePageWrapper");
    return false;
  });
  EXPECT_EQ(homes, 1);
  EXPECT_FALSE(ofType("SetupPage"));
  EXPECT_FALSE(ofType("SystemTrayPage"));
}

}  // namespace
}  // namespace meridale
