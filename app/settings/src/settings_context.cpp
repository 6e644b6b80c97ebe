/*
 * Gives the settings pages their texts, number format and state, and carries out what the user
 * chooses there. A new box or a changed language or digits key leads to reloadTexts, which
 * rebuilds the texts and then signals the readers. Actions store their value in AppSettings or
 * call into Services, the locale controller, the theme store or the AppManager. Those that wait
 * run as coroutines and look at a QPointer before they touch the object again. Exceptions from the
 * services are mostly caught and logged here.
 */
#include "settings/settings_context.h"

#include <tzdata/zone_database.h>

#include <QLocale>
#include <QSysInfo>

#include <cmath>

#include "box_store/box.h"
#include "l10n/locale_controller.h"
#include "l10n/locale_lookup.h"
#include "search/location_value.h"
#include "services/app_manager.h"
#include "services/app_manager_object.h"
#include "settings/app_settings.h"
#include "settings/language_list.h"
#include "settings/settings_keys.h"
#include "settings/timezone_report.h"
#include "settings_build_settings.h"
#include "tazel_logger/tazel_logger.h"
#include "utils/app_number_format.h"

namespace meridale {

namespace {

// Reads the exception in flight through std::current_exception, so it has to be called inside a
// catch block; elsewhere there is no error to attach.
void logFailure(std::string_view message) {
  TazelLogger::error<SettingsContext>(message, {.error = LogError::of(std::current_exception())});
}

QUrl mailUrl(const char* address) {
  QUrl url;
  url.setScheme(QStringLiteral("mailto"));
  url.setPath(QString::fromUtf8(address));
  return url;
}

}  // namespace

SettingsContext* SettingsContext::instance() {
  // The object has no parent, and the QPointer turns null if something deletes it, so the next
  // call builds a new one instead of returning a dangling pointer.
  static QPointer<SettingsContext> context;
  if (!context) context = new SettingsContext();
  return context.data();
}

SettingsContext::SettingsContext(QObject* parent) : QObject(parent) {
  AppSettings* settings = AppSettings::instance();
  connect(settings, &AppSettings::boxChanged, this, [this] { followBox(); });
  connect(settings, &AppSettings::keyChanged, this, [this](const QString& key) {
    // Both keys change the content of texts_: one picks the language, the other the digits written
    // into some of the strings.
    if (key == QLatin1String(settings::localePreference.name.data()) ||
        key == QLatin1String(settings::useNativeDigits.name.data())) {
      reloadTexts();
    }
  });
  // This first pass fills catalogue_ and numbers_, which the getters dereference without a check.
  followBox();
}

SettingsContext::~SettingsContext() = default;

// The own controller was built from the earlier box and is dropped; selectLanguage makes a new one
// when it needs it. Reading tagClockMode_ again also discards a value that setTagClockModeForNow
// had put there.
void SettingsContext::followBox() {
  ownLocaleController_.reset();
  tagClockMode_ = AppSettings::instance()->tagClockMode();
  reloadTexts();
  emit tagClockModeChanged();
}

void SettingsContext::setServices(Services services) {
  services_ = std::move(services);
}

void SettingsContext::setLocaleController(LocaleController* controller) {
  // Without this the earlier controller would go on emitting textsChanged here. Passing the same
  // controller twice still leaves one connection, since the old one is cut first.
  if (localeController_) disconnect(localeController_, nullptr, this, nullptr);
  localeController_ = controller;
  // The controller stores a new choice before it takes it: the texts follow the stored key, the
  // name of the choice follows the controller once it has taken it.
  if (controller) {
    connect(controller, &LocaleController::changed, this, &SettingsContext::textsChanged);
  }
  emit textsChanged();
}

void SettingsContext::setThemeModeStore(ThemeModeStore* store) {
  if (themeStore_ == store) return;
  if (themeStore_) disconnect(themeStore_, nullptr, this, nullptr);
  themeStore_ = store;
  if (store) connect(store, &ThemeModeStore::modeChanged, this, &SettingsContext::themeModeChanged);
  emit themeModeChanged();
}

// A controller set from outside answers first. Without one the stored key is read from the box on
// each call, which also covers a choice made through ownLocaleController_. No box means the system
// choice.
LocalePreference SettingsContext::preference() const {
  if (localeController_) return localeController_->preference();
  Box* box = AppSettings::instance()->box();
  if (!box) return LocalePreference::system;
  const auto stored = settings::localePreference.read(*box);
  return LocalePreference::fromStorage(stored ? std::optional<std::string_view>(*stored)
                                              : std::nullopt);
}

// Rebuilds what depends on language or digits in one go. The number format comes before texts_
// because some strings are run through it, and the signals come last so that listeners read the
// new state.
void SettingsContext::reloadTexts() {
  Box* box = AppSettings::instance()->box();
  // Null stands for no explicit choice. Text direction and native digits are therefore taken from
  // the resolved locale, which is there in either case.
  const std::optional<AppLocale> chosen =
      box ? LocaleController::persistedLocale(*box) : std::nullopt;
  const AppLocale resolved = resolveAppLocale(chosen);
  const AppLocalizations t = lookupAppLocalizationsFor(chosen);
  // With a box the format is made from the box; without one it rests on the resolved locale alone.
  // The reference below stays valid because numbers_ is not assigned again in this function.
  numbers_ =
      box ? AppNumberFormat::detached(*box)
          : std::make_shared<const AppNumberFormat>(AppNumberFormat::forLocale(resolved, nullptr));
  const AppNumberFormat& numbers = *numbers_;
  rightToLeft_ =
      QLocale(QString::fromStdString(resolved.toString())).textDirection() == Qt::RightToLeft;
  hasNativeDigits_ = AppNumberFormat::hasNativeDigitsFor(resolved);
  // The map is a snapshot of finished strings. Entries passed through numbers.digits have their
  // digits fixed at this moment, which is why a change of useNativeDigits has to come back here. A
  // new text that contains digits needs the same wrapping.
  texts_ = QVariantMap{
      {"settingsManageTitle", t.settingsManageTitle()},
      {"settingsSystemTitle", t.settingsSystemTitle()},
      {"settingsGeneralHeading", t.settingsGeneralHeading()},
      {"settingsAccountTitle", t.settingsAccountTitle()},
      {"settingsAccountDescription", t.settingsAccountDescription()},
      {"settingsLanguageTitle", t.settingsLanguageTitle()},
      {"settingsLanguageDescription", t.settingsLanguageDescription()},
      {"entityTimezoneLabel", t.entityTimezoneLabel()},
      {"settingsTimezoneRowDescription", t.settingsTimezoneRowDescription()},
      {"settingsRemindersTitle", t.settingsRemindersTitle()},
      {"settingsRemindersDescription", t.settingsRemindersDescription()},
      {"settingsAppTitle", t.settingsAppTitle()},
      {"settingsAppDescription", t.settingsAppDescription()},
      {"settingsExtrasHeading", t.settingsExtrasHeading()},
      {"settingsReportIssueTitle", t.settingsReportIssueTitle()},
      {"settingsReportIssueDescription", t.settingsReportIssueDescription()},
      {"settingsChangelogsTitle", t.settingsChangelogsTitle()},
      {"settingsChangelogsDescription", t.settingsChangelogsDescription()},
      {"settingsAboutTitle", t.settingsAboutTitle()},
      {"settingsAboutDescription", t.settingsAboutDescription()},
      {"settingsResetAppAction", t.settingsResetAppAction()},
      {"settingsLogOutAction", t.settingsLogOutAction()},
      {"settingsResetAppConfirmTitle", t.settingsResetAppConfirmTitle()},
      {"settingsResetAppConfirmMessage", t.settingsResetAppConfirmMessage()},
      {"settingsLogOutConfirmTitle", t.settingsLogOutConfirmTitle()},
      {"settingsLogOutConfirmMessage", t.settingsLogOutConfirmMessage()},
      {"settingsCopyrightFooter", t.settingsCopyrightFooter()},
      {"homeCancelAction", t.homeCancelAction()},
      {"homeSystemTitle", t.homeSystemTitle()},
      {"settingsNotificationsHeading", t.settingsNotificationsHeading()},
      {"settingsClockHeading", t.settingsClockHeading()},
      {"settingsShowSecondsTitle", t.settingsShowSecondsTitle()},
      {"settingsShowSecondsDescription", t.settingsShowSecondsDescription()},
      {"settingsUse24HourTitle", numbers.digits(t.settingsUse24HourTitle())},
      {"settingsUse24HourDescription", numbers.digits(t.settingsUse24HourDescription())},
      {"settingsNativeDigitsTitle", t.settingsNativeDigitsTitle()},
      {"settingsNativeDigitsDescription", t.settingsNativeDigitsDescription()},
      {"settingsZeroDifferenceTitle", numbers.digits(t.settingsZeroDifferenceTitle())},
      {"settingsZeroDifferenceDescription", numbers.digits(t.settingsZeroDifferenceDescription())},
      {"settingsTagClockModeTitle", t.settingsTagClockModeTitle()},
      {"settingsTagClockModeDescription", t.settingsTagClockModeDescription()},
      {"entityUiAverage", t.entityUiAverage()},
      {"entityUiMedian", t.entityUiMedian()},
      {"settingsAccessibilityHeading", t.settingsAccessibilityHeading()},
      {"settingsSystemTrayTitle", t.settingsSystemTrayTitle()},
      {"settingsSystemTrayDescription", t.settingsSystemTrayDescription()},
      {"settingsAlwaysOnTopTitle", t.settingsAlwaysOnTopTitle()},
      {"settingsAlwaysOnTopDescription", t.settingsAlwaysOnTopDescription()},
      {"settingsVisualDensityTitle", t.settingsVisualDensityTitle()},
      {"settingsVisualDensityDescription", t.settingsVisualDensityDescription()},
      {"settingsDensityUltraCompact", t.settingsDensityUltraCompact()},
      {"settingsDensityExtraCompact", t.settingsDensityExtraCompact()},
      {"settingsDensityCompact", t.settingsDensityCompact()},
      {"settingsDensitySlightlyCompact", t.settingsDensitySlightlyCompact()},
      {"settingsDensityStandard", t.settingsDensityStandard()},
      {"settingsDensitySlightlyComfortable", t.settingsDensitySlightlyComfortable()},
      {"settingsDensityComfortable", t.settingsDensityComfortable()},
      {"settingsDensityExtraComfortable", t.settingsDensityExtraComfortable()},
      {"settingsDensityUltraComfortable", t.settingsDensityUltraComfortable()},
      {"settingsAlwaysShowScrollbarsTitle", t.settingsAlwaysShowScrollbarsTitle()},
      {"settingsAlwaysShowScrollbarsDescription", t.settingsAlwaysShowScrollbarsDescription()},
      {"settingsSliderHeading", t.settingsSliderHeading()},
      {"settingsHapticFeedbackTitle", t.settingsHapticFeedbackTitle()},
      {"settingsHapticFeedbackDescription", t.settingsHapticFeedbackDescription()},
      {"settingsSoundEffectsTitle", t.settingsSoundEffectsTitle()},
      {"settingsSoundEffectsDescription", t.settingsSoundEffectsDescription()},
      {"settingsSoundVolumeTitle", t.settingsSoundVolumeTitle()},
      {"settingsSolarEventsTitle", t.settingsSolarEventsTitle()},
      {"settingsSolarEventsDescription", t.settingsSolarEventsDescription()},
      {"settingsTimeStepsTitle", t.settingsTimeStepsTitle()},
      {"settingsTimeStepsDescription", t.settingsTimeStepsDescription()},
      {"settingsTimeStepsHours", t.settingsTimeStepsHours()},
      {"settingsTimeStepsThirtyMinutes", numbers.digits(t.settingsTimeStepsThirtyMinutes())},
      {"settingsTimeStepsFifteenMinutes", numbers.digits(t.settingsTimeStepsFifteenMinutes())},
      {"settingsTimeStepsFiveMinutes", numbers.digits(t.settingsTimeStepsFiveMinutes())},
      {"settingsWidgetsHeading", t.settingsWidgetsHeading()},
      {"settingsRefreshWidgetsTitle", t.settingsRefreshWidgetsTitle()},
      {"settingsRefreshWidgetsDescription", t.settingsRefreshWidgetsDescription()},
      {"settingsSyncRemindersTitle", t.settingsSyncRemindersTitle()},
      {"settingsSyncRemindersDescription", t.settingsSyncRemindersDescription()},
      {"settingsAppearanceTitle", t.settingsAppearanceTitle()},
      {"settingsBrightnessTitle", t.settingsBrightnessTitle()},
      {"settingsBrightnessDescription", t.settingsBrightnessDescription()},
      {"settingsLightMode", t.settingsLightMode()},
      {"settingsDarkMode", t.settingsDarkMode()},
      {"settingsSystemBrightness", t.settingsSystemBrightness()},
      {"settingsTimezoneSettingsTitle", t.settingsTimezoneSettingsTitle()},
      {"settingsMyTimezoneTitle", t.settingsMyTimezoneTitle()},
      {"settingsMyTimezoneDescription", t.settingsMyTimezoneDescription()},
      {"settingsTimezoneAutoDetectTitle", t.settingsTimezoneAutoDetectTitle()},
      {"settingsTimezoneAutoDetectDescription", t.settingsTimezoneAutoDetectDescription()},
      {"settingsTimezoneAutoDetectUnavailable", t.settingsTimezoneAutoDetectUnavailable()},
      {"settingsTimezoneAutoDetectErrorTitle", t.settingsTimezoneAutoDetectErrorTitle()},
      {"settingsTimezoneAutoDetectErrorDescription",
       t.settingsTimezoneAutoDetectErrorDescription()},
      {"settingsTimezoneAutoDetectReportIssue", t.settingsTimezoneAutoDetectReportIssue()},
      {"settingsTimezoneLocalNoteTitle", t.settingsTimezoneLocalNoteTitle()},
      {"settingsTimezoneLocalNoteDescription", t.settingsTimezoneLocalNoteDescription()},
      {"settingsLanguageSearchHint", t.settingsLanguageSearchHint()},
      {"settingsLanguageNoResults", t.settingsLanguageNoResults()},
      {"settingsLanguageSystemDescription", t.settingsLanguageSystemDescription()},
  };
  // Getters that need a text with arguments ask this copy. It is replaced before the signals go
  // out; a listener that calls languageName from textsChanged would otherwise get the old
  // language.
  catalogue_ = std::make_unique<AppLocalizations>(t);
  emit textsChanged();
  emit versionChanged();
}

// An empty code stands for the system choice, the same convention that selectLanguage and
// languageRows use.
QString SettingsContext::languageCode() const {
  const LocalePreference chosen = preference();
  return chosen == LocalePreference::system
             ? QString()
             : QString::fromLatin1(chosen.storageCode().data(), chosen.storageCode().size());
}

QString SettingsContext::languageName() const {
  return preference().displayName(*catalogue_);
}

bool SettingsContext::languageBadge() const {
  return showsLanguageBadge(preference(), *catalogue_);
}

bool SettingsContext::systemDefaultBadge() const {
  return showsSystemDefaultBadge(*catalogue_);
}

QString SettingsContext::versionText() const {
  return packageVersionText(package_, *catalogue_);
}

QString SettingsContext::versionFooter() const {
  return catalogue_->settingsVersionFooter(versionText());
}

int SettingsContext::themeMode() const {
  return static_cast<int>(themeStore_ ? themeStore_->mode() : ThemeMode::dark);
}

QString SettingsContext::digits(const QString& text) const {
  return numbers_->digits(text);
}

// Turns a share into whole percent: 0.35 gives 35. Rounding matters because 0.29 * 100 is
// 28.999999999999996 in double, which a plain cast would cut to 28.
QString SettingsContext::percent(double fraction) const {
  return numbers_->percentOfHundred(static_cast<std::int64_t>(std::lround(fraction * 100)));
}

// An empty string means that no write is waiting. The count goes in twice, as a number and as text
// already written in the chosen digits.
QString SettingsContext::pendingWritesNotice() const {
  const int count = services_.pendingCloudWrites();
  if (count <= 0) return {};
  return catalogue_->settingsLogOutPendingWrites(count, numbers_->digits(QString::number(count)));
}

void SettingsContext::requestPackageInfo() {
  if (packageRequested_) return;
  // Set before the attempt and not cleared here, so a failure is final for this object: later
  // calls return at once and the state stays failed. setServices therefore has to come first.
  packageRequested_ = true;
  try {
    package_.info = services_.packageInfo();
    package_.state = PackageInfoSnapshot::State::done;
  } catch (...) {
    logFailure("The package information is unavailable.");
    package_.state = PackageInfoSnapshot::State::failed;
  }
  emit versionChanged();
}

void SettingsContext::logScreenView(const QString& screenClass, const QString& screenName) {
  if (!services_.logScreenView) return;
  try {
    services_.logScreenView(screenClass.toStdString(), screenName.toStdString());
  } catch (...) {
    logFailure("The screen view was not posted.");
  }
}

// Packs the filtered languages into plain maps. The system choice has its own entry with an empty
// code, because it is not part of the sorted rows. The selected flags are a snapshot of
// preference(), so the rows have to be asked for again after a new choice.
QVariantMap SettingsContext::languageRows(const QString& text) const {
  const AppLocalizations& t = *catalogue_;
  const LanguageFilter filter = filterLanguages(normalizeLanguageQuery(text), t);
  const LocalePreference chosen = preference();
  QVariantList rows;
  for (const LocalePreference language : filter.languages) {
    const auto subtitle = languageRowSubtitle(language, t);
    rows.append(QVariantMap{
        {"code", QString::fromLatin1(language.storageCode().data(), language.storageCode().size())},
        {"title", language.displayName(t)},
        {"subtitle", subtitle.value_or(QString())},
        {"selected", language == chosen}});
  }
  const LocalePreference system = LocalePreference::system;
  return {{"systemShown", filter.systemShown},
          {"system", QVariantMap{{"code", QString()},
                                 {"title", system.displayName(t)},
                                 {"subtitle", t.settingsLanguageSystemDescription()},
                                 {"selected", chosen == system}}},
          {"rows", rows}};
}

bool SettingsContext::selectLanguage(const QString& code) {
  const std::string stored = code.toStdString();
  const LocalePreference next = code.isEmpty() ? LocalePreference(LocalePreference::system)
                                               : LocalePreference::fromStorage(stored);
  // The code is compared back because fromStorage may answer with a preference that has another
  // code; only one that survives the round trip is stored. An empty code skips the test, as it has
  // already been mapped to the system choice.
  if (!code.isEmpty() && next.storageCode() != stored) return false;
  try {
    LocaleController* controller = localeController_.data();
    if (!controller) {
      Box* box = AppSettings::instance()->box();
      if (!box) return false;
      // Serves while no controller is set from outside. Its signals are not connected here: the
      // texts follow the stored key through keyChanged, and preference() reads the choice from the
      // box.
      ownLocaleController_ = std::make_unique<LocaleController>(*box);
      controller = ownLocaleController_.get();
    }
    controller->setPreference(next);
    return true;
  } catch (...) {
    logFailure("The language could not be stored.");
    return false;
  }
}

// Drops a second call while the first sign out still runs. The returned task is not kept; a QCoro
// task starts at once and runs on without its handle.
void SettingsContext::signOut(bool anonymous) {
  if (signingOut_) return;
  runSignOut(anonymous);
}

QCoro::Task<void> SettingsContext::runSignOut(bool anonymous) {
  // The object can be deleted while the coroutine waits. self turns null then, so it has to be
  // checked before a member is touched after the co_await.
  QPointer<SettingsContext> self(this);
  signingOut_ = true;
  emit busyChanged();
  try {
    if (services_.signOut) {
      // The copy lives in the coroutine frame, so the callable and what it captured outlast a
      // setServices call or the end of this object during the wait.
      auto signOut = services_.signOut;
      co_await signOut(anonymous);
    }
  } catch (...) {
    logFailure("Error during sign out");
    // The user stays where they were and is told so; the button can be pressed again.
    if (self) emit signOutFailed(catalogue_->servicesUiUnknownError());
  }
  if (!self) co_return;
  // Reached after success and failure alike, so the flag cannot stay set and block later tries. It
  // is still set while signOutFailed is emitted, so a retry made directly in a handler of that
  // signal is ignored.
  signingOut_ = false;
  emit busyChanged();
}

// False covers three cases: no callable, a callable that answers false, and one that throws.
bool SettingsContext::openUrl(const QUrl& url) {
  try {
    return services_.openUrl && services_.openUrl(url);
  } catch (...) {
    logFailure("The link could not be opened.");
    return false;
  }
}

void SettingsContext::openSupportMail() {
  openUrl(mailUrl(MERIDALE_SETTINGS_SUPPORT_EMAIL));
}

void SettingsContext::openContactMail() {
  openUrl(mailUrl(MERIDALE_SETTINGS_CONTACT_EMAIL));
}

void SettingsContext::setSystemTray(bool show) {
  if (trayBusy_) return;
  runTray(show);
}

// Works like runSignOut, with trayBusy_ as its guard. switched tells a finished toggle from one
// that threw or was not there, so the event is logged only after a toggle that ran to its end.
QCoro::Task<void> SettingsContext::runTray(bool show) {
  QPointer<SettingsContext> self(this);
  trayBusy_ = true;
  emit busyChanged();
  bool switched = false;
  try {
    if (services_.toggleSystemTray) {
      auto toggle = services_.toggleSystemTray;
      co_await toggle(show);
      switched = true;
    }
  } catch (...) {
    logFailure("The system tray mode could not be switched.");
  }
  if (!self) co_return;
  trayBusy_ = false;
  emit busyChanged();
  if (switched && services_.logEvent) services_.logEvent("system_tray_toggle", show);
}

// The setting is stored before the window is asked, and outside the try block, so it keeps the new
// value even if the window call throws.
void SettingsContext::setAlwaysOnTop(bool onTop) {
  AppSettings::instance()->setAlwaysOnTop(onTop);
  try {
    if (services_.setAlwaysOnTop) services_.setAlwaysOnTop(onTop);
  } catch (...) {
    logFailure("The window could not be kept on top.");
  }
}

void SettingsContext::setVisualDensity(int density) {
  // Nine steps from -4 to 4, as many as the density names in reloadTexts.
  if (density < -4 || density > 4) return;
  AppSettings::instance()->setVisualDensity(density);
  // The root rebuilds both themes from the new density; the theme mode goes back to its default.
  if (themeStore_) themeStore_->reset();
}

// The setting is written even when tagClockMode_ already has the value: after
// setTagClockModeForNow has put "median" there, a call with "median" changes nothing in memory,
// yet the choice still has to be stored.
void SettingsContext::setTagClockMode(const QString& mode) {
  if (mode != QLatin1String("average") && mode != QLatin1String("median")) return;
  if (tagClockMode_ != mode) {
    tagClockMode_ = mode;
    emit tagClockModeChanged();
  }
  AppSettings::instance()->setTagClockMode(mode);
}

// Changes the mode in memory only. The stored setting keeps its value, and followBox returns to
// it.
void SettingsContext::setTagClockModeForNow(const QString& mode) {
  if (mode != QLatin1String("average") && mode != QLatin1String("median")) return;
  if (tagClockMode_ == mode) return;
  tagClockMode_ = mode;
  emit tagClockModeChanged();
}

void SettingsContext::volumeSlid() {
  try {
    if (services_.slideHaptic) services_.slideHaptic();
  } catch (...) {
    logFailure("The slider feedback failed.");
  }
}

// An input of 0.33 times 20 is 6.6, rounds to 7 and is stored as 0.35. The clamp catches values
// past the ends, such as 1.2. An input of 0.02 becomes 0, which is stored but plays no tick.
void SettingsContext::setSoundVolume(double volume) {
  // The slider's 20 divisions.
  const double stepped = std::clamp(std::round(volume * 20) / 20, 0.0, 1.0);
  AppSettings::instance()->setSliderSoundVolume(stepped);
  try {
    if (stepped > 0 && services_.playTick) services_.playTick(stepped);
  } catch (...) {
    logFailure("The tick could not be played.");
  }
}

void SettingsContext::refreshWidgets() {
  runRefreshWidgets();
}

// An absent callable leaves refreshed false and so stays silent, like a refresh that answers
// false. After an exception the coroutine can end at once, as there is no busy flag to clear.
QCoro::Task<void> SettingsContext::runRefreshWidgets() {
  QPointer<SettingsContext> self(this);
  bool refreshed = false;
  try {
    if (services_.refreshWidgets) {
      auto refresh = services_.refreshWidgets;
      refreshed = co_await refresh();
    }
  } catch (...) {
    logFailure("The widgets could not be refreshed.");
    co_return;
  }
  // Only a refresh that happened is announced.
  if (self && refreshed) emit snackBar(catalogue_->settingsWidgetsRefreshed());
}

void SettingsContext::setThemeMode(int mode) {
  // The bounds are checked before the cast, because static_cast itself does not test whether the
  // number names a mode.
  if (!themeStore_ || mode < 0 || mode > 2) return;
  themeStore_->setMode(static_cast<ThemeMode>(mode));
}

void SettingsContext::setAutoDetect(bool value) {
  if (timezoneBusy_) return;
  runAutoDetect(value);
}

QCoro::Task<void> SettingsContext::runAutoDetect(bool value) {
  QPointer<SettingsContext> self(this);
  // The shared pointer keeps the AppManager alive across the wait. A missing store leaves before
  // timezoneBusy_ is set, otherwise the flag would stay set and block later calls.
  std::shared_ptr<AppManager> store = AppManagerObject::instance()->store();
  if (!store) co_return;
  timezoneBusy_ = true;
  emit busyChanged();
  try {
    co_await store->setUseSystemTimezone(value);
  } catch (...) {
    logFailure("The automatic time zone could not be switched.");
  }
  if (!self) co_return;
  timezoneBusy_ = false;
  emit busyChanged();
}

void SettingsContext::chooseManualLocation(const QVariant& location) {
  if (!location.canConvert<LocationValue>()) return;
  LocationModelPtr model = location.value<LocationValue>().model();
  if (!model) return;
  runManualLocation(location);
}

// Takes the variant by value, because a reference from the caller could be gone once the coroutine
// has been suspended. An exception leaves updated false, so the change is logged as failed and not
// counted.
QCoro::Task<void> SettingsContext::runManualLocation(QVariant location) {
  QPointer<SettingsContext> self(this);
  std::shared_ptr<AppManager> store = AppManagerObject::instance()->store();
  if (!store) co_return;
  LocationModelPtr model = location.value<LocationValue>().model();
  bool updated = false;
  try {
    updated = co_await store->updateManualUserLocation(std::move(model));
  } catch (...) {
    logFailure("The time zone could not be changed.");
  }
  // Only a change that was made is counted.
  if (self && updated && services_.logEvent) services_.logEvent("timezone_changed", true);
}

QVariant SettingsContext::userLocation() const {
  std::shared_ptr<AppManager> store = AppManagerObject::instance()->store();
  if (!store) return {};
  const auto user = store->user();
  if (!user || !user->userLocation()) return {};
  return QVariant::fromValue(LocationValue(user->userLocation()));
}

QString SettingsContext::timezoneFailureSystemValue() const {
  std::shared_ptr<AppManager> store = AppManagerObject::instance()->store();
  if (!store) return {};
  const auto failure = store->autoDetectedTimezoneFailure();
  return failure && failure->systemValue ? QString::fromStdString(*failure->systemValue)
                                         : QString();
}

QString SettingsContext::zoneRulesText() const {
  return catalogue_->settingsTimezoneRulesRelease(QString::fromStdString(ZoneDatabase::release()));
}

QString SettingsContext::systemValueText(const QString& value) const {
  return catalogue_->settingsTimezoneAutoDetectSystemValue(value);
}

// Gives nullopt unless a detection failure is known. It asks packageInfo again instead of using
// package_, so the report does not depend on an earlier requestPackageInfo.
std::optional<QString> SettingsContext::timezoneIssueBody() const {
  std::shared_ptr<AppManager> store = AppManagerObject::instance()->store();
  if (!store) return std::nullopt;
  const auto failure = store->autoDetectedTimezoneFailure();
  if (!failure) return std::nullopt;
  TimezoneReportFacts facts;
  if (failure->systemValue) facts.systemValue = QString::fromStdString(*failure->systemValue);
  if (const auto detected = store->autoDetectedTimezone()) {
    facts.detectedZone = QString::fromStdString(detected->timezone());
  }
  try {
    const PackageInfo info = services_.packageInfo();
    // Version 2.1.0 with build 45 becomes 2.1.0+45.
    facts.appVersion = info.version + QLatin1Char('+') + info.buildNumber;
  } catch (const std::exception& error) {
    // The report goes on without a version and carries the reason in its place. Exceptions not
    // derived from std::exception pass on to reportTimezoneIssue, which logs them and opens
    // nothing.
    facts.appVersion = QStringLiteral("Unavailable: ") + QString::fromUtf8(error.what());
  }
  facts.operatingSystem = services_.operatingSystem();
  facts.errorDescription = QString::fromStdString(failure->errorDescription());
  if (failure->stackTrace) facts.stackTrace = QString::fromStdString(*failure->stackTrace);
  return buildTimezoneIssueBody(facts);
}

void SettingsContext::reportTimezoneIssue() {
  try {
    const auto body = timezoneIssueBody();
    if (!body) return;
    openUrl(buildTimezoneIssueMailtoUri(*body, QString::fromUtf8(MERIDALE_SETTINGS_SUPPORT_EMAIL)));
  } catch (...) {
    logFailure("The time zone report could not be prepared.");
  }
}

}  // namespace meridale
