#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSysInfo>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include "l10n/app_localizations.h"
#include "l10n/locale_preference.h"
#include "settings/package_version.h"
#include "settings/theme_mode.h"

namespace meridale {

class AppNumberFormat;
class LocaleController;

// What the settings pages need of the program and show to the views (`SettingsContext`): their
// texts in the user's language with its direction, the language choice, the version, the theme
// mode and the actions that reach beyond the box "settings" (sign-out, tray, window, sound,
// mail links). The program sets the services at start-up; tests and the gallery set fakes.
// Every action catches what its service throws: nothing escapes into a view's handler.
class SettingsContext : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
  Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY textsChanged)
  // The storage code of the language choice ("" for the system's).
  Q_PROPERTY(QString languageCode READ languageCode NOTIFY textsChanged)
  // The choice's display name in the interface language.
  Q_PROPERTY(QString languageName READ languageName NOTIFY textsChanged)
  Q_PROPERTY(bool languageBadge READ languageBadge NOTIFY textsChanged)
  Q_PROPERTY(bool systemDefaultBadge READ systemDefaultBadge NOTIFY textsChanged)
  Q_PROPERTY(bool hasNativeDigits READ hasNativeDigits NOTIFY textsChanged)
  Q_PROPERTY(QString versionText READ versionText NOTIFY versionChanged)
  Q_PROPERTY(QString versionFooter READ versionFooter NOTIFY versionChanged)
  Q_PROPERTY(bool signingOut READ signingOut NOTIFY busyChanged)
  Q_PROPERTY(bool trayBusy READ trayBusy NOTIFY busyChanged)
  Q_PROPERTY(bool timezoneBusy READ timezoneBusy NOTIFY busyChanged)
  // 0 light, 1 dark, 2 system.
  Q_PROPERTY(int themeMode READ themeMode NOTIFY themeModeChanged)
  // "average" or "median": what the tag-group cards use now.
  Q_PROPERTY(QString tagClockMode READ tagClockMode NOTIFY tagClockModeChanged)

 public:
  struct Services {
    // The store's sign-out with cleared preferences; an anonymous user's cloud user is deleted
    // first.
    std::function<QCoro::Task<void>(bool anonymous)> signOut;
    std::function<QCoro::Task<void>(bool show)> toggleSystemTray;
    std::function<void(bool onTop)> setAlwaysOnTop;
    std::function<void(double volume)> playTick;
    std::function<void()> slideHaptic;
    std::function<bool(const QUrl&)> openUrl;
    // The running build's own, unless a test gives another.
    std::function<PackageInfo()> packageInfo = currentPackageInfo;
    std::function<void(std::string screenClass, std::string screenName)> logScreenView;
    std::function<void(std::string name, bool value)> logEvent;
    // The home-screen widgets; false when the desktop has none to refresh.
    std::function<QCoro::Task<bool>()> refreshWidgets;
    // The operating system's name and version for problem reports: the running one's, unless a
    // test gives another.
    std::function<QString()> operatingSystem = [] { return QSysInfo::prettyProductName(); };
    // The signed-in user's changes that have not reached the cloud yet; none unless given.
    std::function<int()> pendingCloudWrites = [] { return 0; };
  };

  static SettingsContext* instance();

  void setServices(Services services);
  Services& services() { return services_; }
  // The language choice goes through the program's controller; without one, through a
  // controller of our own over AppSettings' box.
  void setLocaleController(LocaleController* controller);
  void setThemeModeStore(ThemeModeStore* store);
  ThemeModeStore* themeModeStore() const { return themeStore_.data(); }

  QVariantMap texts() const { return texts_; }
  const AppLocalizations& catalogue() const { return *catalogue_; }
  bool rightToLeft() const { return rightToLeft_; }
  QString languageCode() const;
  QString languageName() const;
  bool languageBadge() const;
  bool systemDefaultBadge() const;
  bool hasNativeDigits() const { return hasNativeDigits_; }
  QString versionText() const;
  QString versionFooter() const;
  bool signingOut() const { return signingOut_; }
  bool trayBusy() const { return trayBusy_; }
  bool timezoneBusy() const { return timezoneBusy_; }
  int themeMode() const;
  QString tagClockMode() const { return tagClockMode_; }

  // ASCII digits in the interface's numerals when the preference asks for them.
  Q_INVOKABLE QString digits(const QString& text) const;
  // round(fraction × 100) in the interface's percent pattern.
  Q_INVOKABLE QString percent(double fraction) const;
  // For the sign-out confirmation: how many changes wait for this account's next sign-in, or "".
  Q_INVOKABLE QString pendingWritesNotice() const;

  // Asks for the package information once; the version texts follow.
  Q_INVOKABLE void requestPackageInfo();
  Q_INVOKABLE void logScreenView(const QString& screenClass, const QString& screenName);

  // The language sheet: {systemShown, rows: [{code, title, subtitle, selected}]} for the search
  // text as typed.
  Q_INVOKABLE QVariantMap languageRows(const QString& text) const;
  // Stores the choice (nothing when it is the current one); false when it could not be stored.
  Q_INVOKABLE bool selectLanguage(const QString& code);

  // Signs out with cleared preferences; nothing while a sign-out started here runs.
  Q_INVOKABLE void signOut(bool anonymous);
  Q_INVOKABLE void openSupportMail();
  Q_INVOKABLE void openContactMail();

  // Application page.
  Q_INVOKABLE void setSystemTray(bool show);
  Q_INVOKABLE void setAlwaysOnTop(bool onTop);
  Q_INVOKABLE void setVisualDensity(int density);
  Q_INVOKABLE void setTagClockMode(const QString& mode);
  // The tag-group cards' switch: the mode until the program ends; the stored choice stays.
  Q_INVOKABLE void setTagClockModeForNow(const QString& mode);
  Q_INVOKABLE void volumeSlid();
  Q_INVOKABLE void setSoundVolume(double volume);
  Q_INVOKABLE void refreshWidgets();

  // Appearance page.
  Q_INVOKABLE void setThemeMode(int mode);

  // Time-zone page.
  Q_INVOKABLE void setAutoDetect(bool value);
  Q_INVOKABLE void chooseManualLocation(const QVariant& location);
  // The user's own location as the location field shows it; undefined without a user.
  Q_INVOKABLE QVariant userLocation() const;
  // What the system returned when detection failed ("" for nothing).
  Q_INVOKABLE QString timezoneFailureSystemValue() const;
  // "System returned: <value>" in the interface language.
  Q_INVOKABLE QString systemValueText(const QString& value) const;
  // "Time zone rules in use: release 2026f": the newest the program found, its own or the
  // system's.
  Q_INVOKABLE QString zoneRulesText() const;
  Q_INVOKABLE void reportTimezoneIssue();

  // The text of the report mail for the store's recorded failure (none without one).
  std::optional<QString> timezoneIssueBody() const;

 signals:
  void textsChanged();
  void versionChanged();
  void busyChanged();
  void themeModeChanged();
  void tagClockModeChanged();
  // Shown by the page for 4 s.
  void snackBar(const QString& message);
  // The hub's log-out or reset failed: nothing changed; shown by the hub for 4 s.
  void signOutFailed(const QString& message);

 private:
  explicit SettingsContext(QObject* parent = nullptr);
  ~SettingsContext() override;
  void reloadTexts();
  void followBox();
  LocalePreference preference() const;
  QCoro::Task<void> runSignOut(bool anonymous);
  QCoro::Task<void> runTray(bool show);
  QCoro::Task<void> runAutoDetect(bool value);
  QCoro::Task<void> runManualLocation(QVariant location);
  QCoro::Task<void> runRefreshWidgets();
  bool openUrl(const QUrl& url);

  Services services_;
  QPointer<LocaleController> localeController_;
  std::unique_ptr<LocaleController> ownLocaleController_;
  QPointer<ThemeModeStore> themeStore_;
  QVariantMap texts_;
  std::unique_ptr<AppLocalizations> catalogue_;
  std::shared_ptr<const AppNumberFormat> numbers_;
  bool rightToLeft_ = false;
  bool hasNativeDigits_ = false;
  PackageInfoSnapshot package_;
  bool packageRequested_ = false;
  bool signingOut_ = false;
  bool trayBusy_ = false;
  bool timezoneBusy_ = false;
  QString tagClockMode_;
  QMetaObject::Connection boxConnection_;
};

}  // namespace meridale
