// The program living in the tray, signed in against the local cloud: a card shared as a picture
// through the save dialog, answered Save and then Cancel, leaves the program running with its
// tray icon; the saved picture is small enough to send. Driven by synthesized clicks and keys at
// the points of the window (360 x 700, placed by the tray) where the user aims; each page is
// told by the window's title, the tutorial's signs by their orange "Dismiss".

#include <gtest/gtest.h>

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <box_store/box.h>
#include <box_store/box_store.h>
#include <core/location/timezone_model.h>
#include <core/model/account.h>
#include <core/model/entity.h>
#include <firebase/firebase_auth.h>
#include <firebase/firebase_options.h>
#include <firebase/session_store.h>
#include <firebase_testing/emulators.h>
#include <firebase_testing/rest_values.h>

#include <QCoroTask>

#include "process_program.h"

namespace meridale {
namespace {

using process::Meridale;
using process::runTool;

const QList<std::pair<QByteArray, QByteArray>> kOwner{{"Authorization", "Bearer owner"}};

Privacy ownedBy(const std::string& uid) {
  Privacy privacy;
  privacy.owner = uid;
  privacy.users.insert(uid);
  privacy.roles.set(uid, Role::admin);
  return privacy;
}

std::optional<QRect> trayIcon() {
  for (const QString& id : runTool("xdotool", {"search", "--onlyvisible", "--class", "^Meridale$"})
                               .split(u'\n', Qt::SkipEmptyParts)) {
    const QString out = runTool("xdotool", {"getwindowgeometry", id});
    const qsizetype at = out.indexOf("Position: ") + 10;
    const QStringList xy = out.mid(at, out.indexOf(' ', at) - at).split(u',');
    const QSize size = Meridale::windowSize(id);
    if (size.width() <= 64 && size.height() <= 64)
      return QRect(QPoint(xy.value(0).toInt(), xy.value(1).toInt()), size);
  }
  return std::nullopt;
}

void clickAt(QPoint at, int button) {
  runTool("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.2",
                      "click", QString::number(button)});
}

// The screen as the user sees it (the program draws with the software scene graph).
QImage screen() {
  QTemporaryDir folder;
  const QString file = folder.filePath("screen.png");
  runTool("scrot", {"--overwrite", file});
  return QImage(file);
}

// The screen's brightness (0 to 255) at `at`.
int brightnessAt(QPoint at) {
  return qGray(screen().pixel(at));
}

// The screen kept as <screenshots>/TrayShareJourney_N_<name>.png, for people to look at.
void shot(const QString& name) {
  static int count = 0;
  runTool("scrot", {"--overwrite",
                    qEnvironmentVariable("MERIDALE_SCREENSHOT_DIR", ".") +
                        QStringLiteral("/TrayShareJourney_%1_%2.png").arg(++count).arg(name)});
}

// Whether the orange of the tutorial signs' "Dismiss" is shown within 40 x 12 pixels of `at`.
bool dismissShownAt(QPoint at) {
  const QImage shown = screen();
  for (int y = at.y() - 6; y <= at.y() + 6; ++y) {
    for (int x = at.x() - 20; x <= at.x() + 20; ++x) {
      const QColor c = shown.pixelColor(x, y);
      if (c.red() > 220 && c.green() > 110 && c.green() < 190 && c.blue() < 90) return true;
    }
  }
  return false;
}

class TrayShareJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    auth.start();
    firestore.start();
    qputenv("MERIDALE_AUTH_EMULATOR_HOST", QByteArray::fromStdString(auth.host()));
    qputenv("MERIDALE_FIRESTORE_EMULATOR_HOST", QByteArray::fromStdString(firestore.host()));
  }

  void writeDocument(const QString& path, const Json& data) {
    const Json body{{"fields", testing::toRestValue(data)["mapValue"]["fields"]}};
    const auto answer = testing::httpRequest(
        "PATCH",
        firestore.url(QStringLiteral("/v1/projects/%1/databases/(default)/documents/%2")
                          .arg(testing::kEmulatorProjectId, path)),
        QByteArray::fromStdString(body.dump()), kOwner);
    ASSERT_EQ(answer.status, 200) << path.toStdString() << ": " << answer.body.toStdString();
  }

  // A user with a finished set-up and one more card, signed in on this desktop as an earlier run
  // left it: the session in the desktop's keyring.
  void signedInUserWithACard() {
    const Json signUp{
        {"email", "ada@example.com"}, {"password", "secret12"}, {"returnSecureToken", true}};
    const auto made = testing::httpRequest(
        "POST",
        auth.url(QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:signUp?key=demo-key")),
        QByteArray::fromStdString(signUp.dump()), {{"Content-Type", "application/json"}});
    ASSERT_EQ(made.status, 200) << made.body.toStdString();
    const std::string uid = Json::parse(made.body.toStdString()).value("localId", "");
    ASSERT_FALSE(uid.empty());
    const Json verify{{"localId", uid}, {"emailVerified", true}};
    testing::httpRequest("POST",
                         auth.url(QStringLiteral("/identitytoolkit.googleapis.com/v1/projects/%1/"
                                                 "accounts:update")
                                      .arg(testing::kEmulatorProjectId)),
                         QByteArray::fromStdString(verify.dump()),
                         {{"Content-Type", "application/json"}, {"Authorization", "Bearer owner"}});
    // The server configuration a fresh local cloud gets (tools/cloud/emulators seed).
    const Json endpoint{
        {"url", "http://127.0.0.1:9"}, {"anonKey", "demo-anon-key"}, {"id", "local"}};
    writeDocument(
        QStringLiteral("configs/database"),
        Json{{"liteId", "local"},
             {"allId", "local"},
             {"configs", Json{{"local", endpoint}}},
             {"lastUpdated", static_cast<std::int64_t>(QDateTime::currentMSecsSinceEpoch())}});
    Entity::Fields own;
    own.id = uid;
    own.name = "Ada";
    own.userLocation = std::make_shared<TimezoneModel>("Europe/Lisbon");
    writeDocument(QStringLiteral("entities/%1").arg(QString::fromStdString(uid)),
                  Entity(ownedBy(uid), std::move(own)).toJson());
    Entity::Fields card;
    card.id = "aiko";
    card.name = "Aiko";
    card.userLocation = std::make_shared<TimezoneModel>("Asia/Tokyo", 35.68, 139.69);
    writeDocument(QStringLiteral("entities/aiko"), Entity(ownedBy(uid), std::move(card)).toJson());
    Account::Fields account;
    account.id = uid;
    account.name = "Ada";
    account.email = "ada@example.com";
    account.isEarlyAccessUser = true;
    account.entityIds.push_back("aiko");
    writeDocument(QStringLiteral("accounts/%1").arg(QString::fromStdString(uid)),
                  Account(std::move(account)).toJson());

    // The desktop's keyring, its login collection unlocked at login as a desktop session does.
    keyring.emplace(home.path());
    ASSERT_TRUE(keyring->started()) << "the keyring did not start";
  }

  QTemporaryDir home;
  std::optional<process::UnlockedKeyring> keyring;
  testing::AuthEmulator auth;
  testing::FirestoreEmulator firestore;
};

TEST_F(TrayShareJourney, ACardSharedAsAPictureFromTheTrayWindowLeavesTheProgramRunning) {
  signedInUserWithACard();
  ASSERT_FALSE(HasFatalFailure());
  {
    QDir().mkpath(home.filePath(".local/share/Meridale"));
    auto boxes = BoxStore::open(home.filePath(".local/share/Meridale/boxes.sqlite"));
    boxes->openBox("settings").put("show_in_system_tray", true);
    boxes->openBox("settings").put("should_preserve_window_position", false);
    boxes->openBox("general").put("is_first_run", false);
  }
  Meridale meridale(home.path());
  std::optional<QRect> icon;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (icon = trayIcon()).has_value(); }, 120000))
      << "no tray icon " << meridale.log();
  EXPECT_TRUE(meridale.mainWindow().isEmpty()) << "the tray program showed its window";
  QString window;
  const auto title = [&] { return runTool("xdotool", {"getwindowname", window}); };
  const auto waitForTitle = [&](const QString& page) {
    return QTest::qWaitFor([&] { return title() == "Meridale | " + page; }, 120000);
  };
  // The tray window as the icon brings it up.
  const auto openFromTheIcon = [&] {
    clickAt(icon->center(), 1);
    window = meridale.waitForWindow(60000);
    return !window.isEmpty();
  };
  ASSERT_TRUE(openFromTheIcon()) << "the icon did not open the window";
  ASSERT_TRUE(waitForTitle("Welcome")) << title().toStdString();
  const QString out = runTool("xdotool", {"getwindowgeometry", window});
  const qsizetype at = out.indexOf("Position: ") + 10;
  const QStringList xy = out.mid(at, out.indexOf(' ', at) - at).split(u',');
  const QPoint origin(xy.value(0).toInt(), xy.value(1).toInt());
  const auto click = [&](int x, int y) { clickAt(origin + QPoint(x, y), 1); };
  const auto type = [&](const QString& text) {
    runTool("xdotool", {"type", "--delay", "40", text});
  };
  // The save dialog, told by its title (the number of windows shown says nothing: a tray window
  // may hide itself as a window takes the focus).
  const auto saveDialog = [&] {
    return runTool("xdotool", {"search", "--all", "--onlyvisible", "--pid",
                               QString::number(meridale.pid()), "--name", "^Save As$"})
        .trimmed();
  };
  const auto saveDialogShown = [&] { return !saveDialog().isEmpty(); };
  // Keys typed into the save dialog, brought to the front first as the user's eyes would find it.
  const auto dialogKeys = [&](const QStringList& keys) {
    runTool("xdotool",
            QStringList{"windowactivate", "--sync", saveDialog().section(u'\n', 0, 0)} + keys);
  };
  // A page's entrance settles before the user aims at it.
  const auto settle = [] { QTest::qWait(1500); };

  settle();
  click(266, 664);  // "Already have an account? Sign in."
  ASSERT_TRUE(waitForTitle("Sign in")) << title().toStdString();
  settle();
  click(179, 256);
  type("ada@example.com");
  click(179, 327);
  type("secret12");
  click(179, 409);  // Sign in
  ASSERT_TRUE(QTest::qWaitFor([&] { return title() != "Meridale | Sign in"; }, 120000));
  if (title() != "Meridale | Home") {
    // The tray step of a first sign-in on this desktop, the tray mode already on: Next.
    settle();
    click(179, 595);
  }
  ASSERT_TRUE(waitForTitle("Home")) << title().toStdString();
  // The first two tutorial signs, over the card and over the own clock.
  for (const QPoint dismiss : {QPoint(296, 191), QPoint(296, 554)}) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return dismissShownAt(origin + dismiss); }, 60000))
        << "no sign at " << dismiss.x() << "," << dismiss.y();
    click(dismiss.x(), dismiss.y());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dismissShownAt(origin + dismiss); }, 30000));
  }
  settle();
  click(131, 174);  // the card of Aiko
  ASSERT_TRUE(waitForTitle("Aiko")) << title().toStdString();
  settle();
  // Down the details to their actions: wheel turns over the list.
  const QPoint list = origin + QPoint(179, 450);
  runTool("xdotool", {"mousemove", QString::number(list.x()), QString::number(list.y()), "click",
                      "--repeat", "15", "--delay", "60", "5"});
  settle();
  click(83, 407);  // Share
  settle();
  shot("share_sheet");

  // Share as Image, the save dialog answered Save with a path typed into it.
  const QString saved = home.filePath("aiko_card.png");
  click(96, 664);
  ASSERT_TRUE(QTest::qWaitFor(saveDialogShown, 60000)) << "no save dialog";
  settle();
  shot("save_dialog");
  // The dialog belongs to the tray window: the window stays under it, its sheet open.
  EXPECT_FALSE(
      runTool("xdotool", {"search", "--all", "--onlyvisible", "--pid",
                          QString::number(meridale.pid()), "--name", "^Meridale \\| Aiko$"})
          .trimmed()
          .isEmpty())
      << "the tray window hid itself under its own dialog";
  dialogKeys({"key", "--clearmodifiers", "ctrl+a", "type", "--delay", "40", saved});
  dialogKeys({"key", "Return"});
  QImage picture;
  EXPECT_TRUE(QTest::qWaitFor([&] { return picture.load(saved); }, 60000))
      << "no picture at " << saved.toStdString();
  EXPECT_GE(picture.width(), 460);
  EXPECT_LE(QFileInfo(saved).size(), 400 * 1024) << QFileInfo(saved).size() << " bytes";
  QTest::qWait(2000);
  ASSERT_TRUE(meridale.running()) << "the program ended with the dialog " << meridale.log();
  ASSERT_TRUE((icon = trayIcon()).has_value()) << "the tray icon went";

  // Back from the icon, the sheet where it was: Share as Image again, the dialog cancelled.
  if (meridale.mainWindow().isEmpty()) {
    ASSERT_TRUE(openFromTheIcon());
  }
  settle();
  shot("back");
  // The note "Copied to Clipboard" that the share leaves goes over the buttons for a while, and
  // may come only now: a click it took is made again, as a user would.
  bool dialog = false;
  for (int attempt = 0; attempt < 4 && !dialog; ++attempt) {
    // A tray window that lost the focus meanwhile has hidden itself: the icon brings it back.
    if (meridale.mainWindow().isEmpty()) {
      ASSERT_TRUE(openFromTheIcon());
      settle();
    }
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return brightnessAt(origin + QPoint(96, 690)) < 120; }, 60000))
        << "the share buttons stayed covered";
    click(96, 664);
    dialog = QTest::qWaitFor(saveDialogShown, 15000);
  }
  ASSERT_TRUE(dialog) << "no save dialog the second time";
  settle();
  dialogKeys({"key", "Escape"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !saveDialogShown(); }, 30000)) << "the dialog stayed";
  QTest::qWait(2000);
  ASSERT_TRUE(meridale.running()) << "the program ended with the cancelled dialog "
                                  << meridale.log();
  ASSERT_TRUE((icon = trayIcon()).has_value()) << "the tray icon went";

  if (meridale.mainWindow().isEmpty()) {
    ASSERT_TRUE(openFromTheIcon());
  }
  // Quit from the tray menu, the share sheet still open: the end, with 0.
  const qsizetype shown = meridale.visibleWindows().size();
  clickAt(icon->center(), 3);
  ASSERT_TRUE(QTest::qWaitFor([&] { return meridale.visibleWindows().size() > shown; }, 30000))
      << "no menu";
  runTool("xdotool", {"key", "Up", "sleep", "0.2", "key", "Return"});
  EXPECT_EQ(meridale.waitForExit(), 0) << meridale.log();
}

}  // namespace
}  // namespace meridale
