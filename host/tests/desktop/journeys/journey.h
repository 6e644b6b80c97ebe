#pragma once

// The fixture of the end-to-end journeys: the real program (the host with the real application
// module) in the test's process, on a new HOME, against the local cloud emulators and the
// place-search sample, driven through its window by synthesized clicks and keys.

#include <firebase_testing/emulators.h>
#include <gtest/gtest.h>
#include <places_testing/local_places.h>
#include <QDBusConnection>
#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <records/json.h>

namespace meridale {
class Host;
}

namespace meridale::journeys {

// How long one step may take on a loaded machine (ms). Waits are on conditions, never fixed.
inline constexpr int kStep = 60000;

// The local cloud every journey runs against, started once for the whole program on first use
// and stopped when it ends: the auth, document database and storage emulators and the
// place-search sample behind its REST front. Each journey starts from empty accounts and
// documents.
struct LocalCloud {
  testing::AuthEmulator auth;
  testing::FirestoreEmulator firestore;
  testing::StorageEmulator storage;
  testing::LocalPlaces places{testing::LocalPlaces::Data::sample};

  static LocalCloud& shared();
};

// The desktop's notification service (org.freedesktop.Notifications) as the program uses it, on
// a bus connection of its own: records what is shown and closed, and can act as the user
// clicking a notification.
class FakeNotifications : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  struct Shown {
    uint id = 0;
    QString app;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
  };

  FakeNotifications();
  ~FakeNotifications() override;
  // Claims the service's name on the session bus; false when another owner holds it.
  bool registerService();
  // Gives the name up again: the desktop has no notification service until it is claimed anew.
  void unregisterService();

  const std::vector<Shown>& shown() const { return shown_; }
  const std::vector<uint>& closed() const { return closed_; }
  // As clicking the notification's body: its "default" action.
  void activate(uint id);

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
  QString connectionName_;
  QDBusConnection bus_;
  std::vector<Shown> shown_;
  std::vector<uint> closed_;
};

// A user of the auth emulator.
struct JourneyUser {
  std::string uid;
  std::string email;
  std::string password;
  std::string name;
};

// A card in a user's list besides their own, as another device writes it.
struct JourneyCard {
  std::string id;
  std::string name;
  std::string zone;
  std::optional<double> latitude;
  std::optional<double> longitude;
  std::vector<std::string> tags;
};

// The looks a view is checked in: the dark theme of a first start, the light theme, and Arabic
// (dark, right to left).
enum class Look { dark, light, arabic };
// "dark", "light", "arabic": for screenshots' names and traces.
QString lookName(Look look);

// Qt's global pool's work while a window renders its frames, counted on the thread that renders
// them from the moment this is made until it goes: each frame adds what the pool's threads did
// between its start and its end (their number and how often each went to sleep, as each does
// after every task it is woken for).
class RenderedPoolWork {
 public:
  explicit RenderedPoolWork(QQuickWindow* window);
  ~RenderedPoolWork();
  RenderedPoolWork(const RenderedPoolWork&) = delete;
  RenderedPoolWork& operator=(const RenderedPoolWork&) = delete;

  int frames() const { return frames_; }
  long long handed() const { return handed_; }

 private:
  QMetaObject::Connection starts_;
  QMetaObject::Connection ends_;
  int frames_ = 0;
  long long handed_ = 0;
  long long atStart_ = 0;
};

class Journey : public ::testing::Test {
 protected:
  Journey();
  ~Journey() override;
  void SetUp() override;
  void TearDown() override;

  // ---- the program ----
  // Starts the program on this journey's HOME and waits for its window to show.
  void startProgram();
  // Ends it as closing the window would, keeping the HOME and the cloud's data.
  void stopProgram();
  void restartProgram();
  bool running() const { return host_ != nullptr; }
  QQuickWindow* window() const;
  QQuickItem* scene() const;
  QString homePath() const { return home_.path(); }

  // ---- finding what is in view ----
  // A QML type's items carry its name in their class name ("SetupPage_QMLTYPE_12").
  static bool isType(const QObject* object, const char* type);
  // The first visible item under `root` (the whole window when none), depth first.
  QQuickItem* find(const std::function<bool(QQuickItem*)>& match, QQuickItem* root = nullptr) const;
  std::vector<QQuickItem*> findAll(const std::function<bool(QQuickItem*)>& match,
                                   QQuickItem* root = nullptr) const;
  QQuickItem* named(const QString& name, QQuickItem* root = nullptr) const;
  QQuickItem* ofType(const char* type, QQuickItem* root = nullptr) const;
  std::vector<QQuickItem*> allOfType(const char* type, QQuickItem* root = nullptr) const;
  // A visible item whose `text` property is exactly `text`.
  QQuickItem* withText(const QString& text, QQuickItem* root = nullptr) const;
  // The item's box in the window.
  static QRectF sceneRect(const QQuickItem* item);
  // A box as "(x, y) w × h", for failure messages.
  static std::string describe(const QRectF& box);
  // A button of the controls kit by its icon's name ("settings", "add").
  QQuickItem* iconButton(const char* icon, QQuickItem* root = nullptr) const;
  // A QObject (not only items) of that C++ class under `root`.
  static QObject* findObject(QObject* root, const char* className);

  // Waits (generously) for the condition; false when it never held.
  static bool waitFor(const std::function<bool()>& condition, int timeoutMs = kStep);
  // Wait for the item and fail the test when it does not come.
  QQuickItem* waitForNamed(const QString& name, QQuickItem* root = nullptr, int timeoutMs = kStep);
  QQuickItem* waitForType(const char* type, QQuickItem* root = nullptr, int timeoutMs = kStep);
  QQuickItem* waitForText(const QString& text, QQuickItem* root = nullptr, int timeoutMs = kStep);
  // Waits for the page of `type`, then for the zoom transition and its own entrance to end.
  QQuickItem* waitForPage(const char* type, int settleMs = 500);

  // ---- input through the window ----
  QPointF centreOf(const QQuickItem* item) const;
  // Clicks the item's centre; an item below or above the window is first scrolled into it by
  // the wheel, as a user reaches it.
  void click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton);
  // The wheel over the nearest page that scrolls `item`, until its centre lies in the window.
  void scrollIntoWindow(QQuickItem* item);
  void clickAt(QPointF scenePoint, Qt::MouseButton button = Qt::LeftButton);
  void rightClick(QQuickItem* item) { click(item, Qt::RightButton); }
  void doubleClick(QQuickItem* item);
  void longPress(QQuickItem* item, int holdMs = 1000);
  void hover(QQuickItem* item);
  // Presses at `from`, moves there in `steps` and releases at `to` (scene coordinates).
  void drag(QPointF from, QPointF to, int steps = 12);
  void drag(QQuickItem* item, QPointF by, int steps = 12);
  // One wheel turn of `degrees` (positive: away from the user) over the item.
  void wheel(QQuickItem* item, int degrees = -120, Qt::Orientation orientation = Qt::Vertical);
  // Clicks the text input inside a field (or the field itself) and types into it.
  void type(QQuickItem* field, const QString& text);
  // Types `text` key by key into the window's focus item (any Unicode text).
  void keys(const QString& text);
  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

  // ---- the location search (set-up, add, the time-zone page) ----
  // The result tiles in view in the open search (LocationTileBuilder items, each with its
  // `result`), and their titles.
  std::vector<QQuickItem*> resultTiles() const;
  QStringList resultTitles() const;
  // Types `query` into the open location search and waits for the result tile titled `title`
  // (a place, zone, offset, group or country as its tile names it); fails the journey and gives
  // none when it does not come.
  QQuickItem* searchFor(const QString& query, const QString& title);

  // ---- the window on the desktop ----
  // Runs a desktop tool (xprop, xdotool) and gives what it printed.
  static QString runTool(const QString& program, const QStringList& arguments);
  // The window's state as the window manager keeps it ("Normal", "Iconic").
  static QString windowState(WId window);
  // Clicks the window's own minimise button and waits until the window manager has iconified
  // the window.
  void minimiseByItsButton();
  // Brings the minimised window back as the desktop's task list does, and waits until it shows.
  void bringWindowBack();

  // ---- motion ----
  // Whether `reading` (a position, a fraction) comes to differ from `from`.
  static bool movesFrom(const std::function<double()>& reading, double from, int timeoutMs = kStep);
  // Lets frames already asked for come, then watches `reading` for a second: whether it stood
  // still; `at` is where it stands.
  static bool standsStill(const std::function<double()>& reading, double& at);

  // ---- the tutorial's signs ----
  // The sign titled `title` once it is lit and has faded in; fails the journey and gives none
  // when it does not come.
  QQuickItem* waitForSign(const QString& title);
  // The painted box of a sign's pop-over (inside its margins), in the window; empty when none.
  static QRectF signBox(QQuickItem* signEntry);
  // Dismisses the signs over home as they come, as the user does (at most `most` of them): they
  // take every click until then. Waits `firstWaitMs` for the first (right after home shows, it
  // comes a moment later).
  void dismissSigns(int firstWaitMs = 1500, int most = 5);

  // ---- the program's first run ----
  // The server configuration and the program started on this journey's new HOME: its welcome
  // page once it has come and settled for `settleMs`; fails the journey and gives none when it
  // does not.
  QQuickItem* startOnWelcome(int settleMs = 500);

  // ---- home and its cards ----
  // From home, by "+": the add page with its location search open (it opens by itself on a new
  // add, else its field opens it).
  // The location search closed by its own back arrow (pointing either way, as the direction
  // reads), once the view has gone.
  void closeSearchByItsBackButton(QQuickItem* search);
  QQuickItem* openAddPage();
  // From home: the add page with `zone` searched and its tile titled `title` picked. Gives the
  // page on its first step.
  QQuickItem* addPageWithZone(const QString& zone, const QString& title);
  // From home: the card named `name` clicked in the list once the rows have come in. Gives its
  // details page.
  QQuickItem* openDetailsOf(const QString& name);
  // In the open date-time picker: its date and time fields retyped to `at`'s minute, as a user
  // selecting all of each first.
  void typeIntoTimePicker(const QDateTime& at);
  // The time bar once it has slid all the way up (after a time is picked or scrubbed on a card);
  // fails the journey and gives none when it does not.
  QQuickItem* waitForTimeBar(QQuickItem* root = nullptr);

  // ---- pages and the settings ----
  // The top page's back control (its own or its app bar's), if any.
  QQuickItem* backControl() const;
  // Waits for the top page's back control and clicks it.
  void back();
  // From a page over home, the back control of each page until home is in view again.
  void backToHome();
  // From home, by its settings button (tutorial signs still over home dismissed first): the
  // settings hub, once it has come.
  QQuickItem* openSettings();
  // From the settings hub: the appearance page and its light mode. Gives the appearance page.
  QQuickItem* chooseLightTheme();
  // From the settings hub: the light mode chosen on the appearance page, then back on the hub.
  // Gives the hub.
  QQuickItem* chooseLightThemeFromTheHub();
  // In the open language sheet: `query` typed into its search, then the row of `code` clicked.
  void pickLanguage(const QString& code, const QString& query);
  // From the settings hub: the language page, its tile, the language picked in its sheet, which
  // then closes. Gives the language page.
  QQuickItem* chooseLanguage(const QString& code, const QString& query);
  // From home: Arabic chosen in the settings (after the light theme on the appearance page when
  // `lightFirst`), the program right to left, and home again.
  void switchToArabic(bool lightFirst = false);
  // From home: `look` chosen in the settings as a user chooses it (a first start is dark), and
  // home again.
  void chooseLook(Look look);

  // ---- screenshots ----
  // The window as it is now, as <screenshots>/<Suite>.<Test>_NN_<name>.png; gives the path.
  QString shot(const QString& name);
  // `image` saved as a shot is; gives the path.
  QString shotOf(const QImage& image, const QString& name);

  // ---- the cloud, as its owner ----
  LocalCloud& cloud() const { return LocalCloud::shared(); }
  FakeNotifications& notifications() { return *notifications_; }
  void writeDocument(const QString& path, const Json& data);
  std::optional<Json> readDocument(const QString& path);
  std::map<std::string, Json> readCollection(const QString& name);
  // Writes the server configuration a fresh local cloud gets from tools/cloud/emulators (the
  // same code), pointing the place search at the sample.
  void seedServerConfig();

  // ---- shortcuts ----
  // A user of the auth emulator with a verified e-mail address.
  JourneyUser createUser(const std::string& email = "ada@example.com",
                         const std::string& password = "secret12", bool verified = true);
  // A user with the documents of a finished set-up: the account and the own card in `zone`.
  JourneyUser createOnboardedUser(const std::string& name = "Ada",
                                  const std::string& zone = "Europe/Lisbon",
                                  const std::string& email = "ada@example.com");
  // Writes `cards` and the user's account listing them (with their tags), as another device
  // would.
  void addCards(const JourneyUser& user, const std::vector<JourneyCard>& cards);
  // On the sign-in page turned to registration: the e-mail, the password twice and the consent
  // ticked, as the user types and clicks them; not yet sent.
  void fillSignUp(QQuickItem* signInPage, const QString& email,
                  const QString& password = QStringLiteral("secret12"));
  // The latest mail of `kind` ("VERIFY_EMAIL") the auth emulator sent to `email`, once it has
  // gone out; fails the journey and gives none when it does not.
  std::optional<testing::OobCode> waitForMail(const QString& email, const char* kind);
  // From the welcome page through the sign-in page by typing, as the user.
  void signIn(const JourneyUser& user);
  // From the welcome page: signed in by typing, the tray step a first sign-in on this desktop
  // may offer skipped, and home in view.
  void signInToHome(const JourneyUser& user);
  // The server configuration, an onboarded user whose list holds `cards` besides their own
  // card, the program started and signed in by typing: on home, with the tutorial's signs as
  // they come. Gives the user.
  JourneyUser reachHome(const std::string& name = "Ada", const std::string& zone = "Europe/Lisbon",
                        const std::vector<JourneyCard>& cards = {});

 private:
  QTemporaryDir home_;
  QProcess keyring_;
  std::unique_ptr<FakeNotifications> notifications_;
  std::unique_ptr<Host> host_;
  QString shots_;
  int shotCount_ = 0;
  ulong wheelTime_ = 1000;  // ms, the time of the last wheel turn
};

}  // namespace meridale::journeys
