/*
 * Gathers what the information and developer pages show and do, asking the settings, account,
 * window and storage objects and passing their changes on as signals. The texts and the legal
 * notice are copies, rebuilt when the catalogue changes, while other getters read their source,
 * the last package snapshot or fixed build settings when called. Exceptions caught here are logged
 * and mostly turned into false, an empty list or a failed state. The developer actions write
 * through to the shared objects and keep no copy of their own.
 */
#include "info/info_context.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "box_store/box.h"
#include "frame/frame_context.h"
#include "info_build_settings.h"
#include "services/app_manager.h"
#include "services/app_manager_object.h"
#include "services/demo_mode.h"
#include "settings/app_settings.h"
#include "settings/settings_context.h"
#include "settings/settings_keys.h"
#include "settings/theme_mode.h"
#include "tazel_effects/curve.h"
#include "tazel_logger/tazel_logger.h"
#include "tazel_storage/tazel_storage.h"
#include "window/window_manager.h"

namespace meridale {

namespace {

// Call this only from a catch block: it logs the exception being handled, and outside one there is
// none.
void logFailure(std::string_view message) {
  TazelLogger::error<InfoContext>(message, {.error = LogError::of(std::current_exception())});
}

QString text(const char* value) {
  return QString::fromUtf8(value);
}

}  // namespace

std::vector<LicenseEntry> readLicenses(const QByteArray* json) {
  QByteArray data;
  if (json) {
    data = *json;
  } else {
    QFile file(QStringLiteral(":/meridale/info/licenses.json"));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("The licence list is missing.");
    data = file.readAll();
  }
  // With exceptions switched off, a syntax error yields a discarded value that is no object, so
  // broken JSON and JSON of the wrong shape end in the same throw below.
  const auto parsed =
      nlohmann::json::parse(data.constData(), data.constData() + data.size(), nullptr, false);
  if (!parsed.is_object() || !parsed.contains("components") || !parsed["components"].is_array()) {
    throw std::runtime_error("The licence list is unreadable.");
  }
  std::vector<LicenseEntry> entries;
  for (const auto& component : parsed["components"]) {
    // A missing or non-string field becomes an empty string. A component that is no object finds
    // no key at all, so it fails the name check below.
    const auto field = [&component](const char* key) {
      const auto found = component.find(key);
      return found != component.end() && found->is_string()
                 ? QString::fromStdString(found->get<std::string>())
                 : QString();
    };
    LicenseEntry entry{field("name"), field("package"), field("version"), field("license")};
    // Only the name is required, but a single entry without one rejects the whole list.
    if (entry.name.isEmpty()) throw std::runtime_error("A licence entry has no name.");
    entries.push_back(std::move(entry));
  }
  return entries;
}

QUrl aboutLink(const QString& name) {
  const QString site = text(info_settings::kWebsiteUrl);
  if (name == QLatin1String("makers")) return QUrl(text(info_settings::kMakersUrl));
  if (name == QLatin1String("author1")) return QUrl(text(info_settings::kAuthor1Url));
  if (name == QLatin1String("author2")) return QUrl(text(info_settings::kAuthor2Url));
  if (name == QLatin1String("discord")) return QUrl(text(info_settings::kDiscordUrl));
  if (name == QLatin1String("bluesky")) return QUrl(text(info_settings::kBlueskyUrl));
  if (name == QLatin1String("x")) return QUrl(text(info_settings::kXUrl));
  if (name == QLatin1String("privacy")) return QUrl(site + QStringLiteral("/privacy-policy"));
  if (name == QLatin1String("terms")) return QUrl(site + QStringLiteral("/terms-and-conditions"));
  // The setting holds a bare mail address, so the mailto link is put together from scheme and
  // path.
  if (name == QLatin1String("email")) {
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(text(info_settings::kContactEmail));
    return url;
  }
  return {};
}

// The guarded pointer turns null if the context is ever deleted, and the next call then creates a
// new one instead of returning a dangling pointer.
InfoContext* InfoContext::instance() {
  static QPointer<InfoContext> context;
  if (!context) context = new InfoContext();
  return context.data();
}

InfoContext::InfoContext(QObject* parent) : QObject(parent) {
  SettingsContext* settings = SettingsContext::instance();
  connect(settings, &SettingsContext::textsChanged, this, &InfoContext::reloadTexts);
  connect(settings, &SettingsContext::themeModeChanged, this, &InfoContext::followThemeStore);
  // Other keys are filtered out here. The connection to boxChanged below has no filter, since a
  // different box may hold a different value for the key.
  connect(AppSettings::instance(), &AppSettings::keyChanged, this, [this](const QString& key) {
    if (key == QLatin1String(settings::useFakePeople.name.data())) emit settingsChanged();
  });
  connect(AppSettings::instance(), &AppSettings::boxChanged, this, &InfoContext::settingsChanged);
  connect(AppManagerObject::instance(), &AppManagerObject::accountChanged, this,
          &InfoContext::accountChanged);
  // The signals above report later changes only, so the first state has to be fetched by hand.
  followThemeStore();
  reloadTexts();
}

void InfoContext::reloadTexts() {
  const AppLocalizations& t = SettingsContext::instance()->catalogue();
  // The keys are the names QML looks up in the map. Renaming one here breaks no build; the page
  // just finds nothing under the old name.
  texts_ = QVariantMap{
      {"settingsAboutTitle", t.settingsAboutTitle()},
      {"settingsAboutDevelopedByHeading", t.settingsAboutDevelopedByHeading()},
      {"settingsAboutAuthorsHeading", t.settingsAboutAuthorsHeading()},
      {"settingsAboutContactHeading", t.settingsAboutContactHeading()},
      {"settingsAboutEmailAction", t.settingsAboutEmailAction()},
      {"settingsAboutAppInfoHeading", t.settingsAboutAppInfoHeading()},
      {"settingsAboutVersionLabel", t.settingsAboutVersionLabel()},
      {"settingsAboutCopyright", t.settingsAboutCopyright()},
      {"paymentsPrivacyPolicy", t.paymentsPrivacyPolicy()},
      {"settingsAboutTermsAction", t.settingsAboutTermsAction()},
      {"settingsAboutViewLicensesAction", t.settingsAboutViewLicensesAction()},
      {"settingsLicensesTitle", t.settingsLicensesTitle()},
      {"appName", t.appName()},
      {"notFoundSystemTitle", t.notFoundSystemTitle()},
      {"notFoundSemanticsLabel", t.notFoundSemanticsLabel()},
      {"notFoundEyebrow", t.notFoundEyebrow()},
      {"notFoundHeadline", t.notFoundHeadline()},
      {"notFoundDescription", t.notFoundDescription()},
      {"notFoundHomeAction", t.notFoundHomeAction()},
      {"devOptionsSystemTitle", t.devOptionsSystemTitle()},
      {"devOptionsTitle", t.devOptionsTitle()},
      {"devOptionsResizableWindowTitle", t.devOptionsResizableWindowTitle()},
      {"devOptionsResizableWindowDescription", t.devOptionsResizableWindowDescription()},
      {"devOptionsThemeBubbleTitle", t.devOptionsThemeBubbleTitle()},
      {"devOptionsThemeBubbleDescription", t.devOptionsThemeBubbleDescription()},
      {"devOptionsShowUrlBarTitle", t.devOptionsShowUrlBarTitle()},
      {"devOptionsShowUrlBarDescription", t.devOptionsShowUrlBarDescription()},
      {"devOptionsUseFakePeopleTitle", t.devOptionsUseFakePeopleTitle()},
      {"devOptionsUseFakePeopleDescription", t.devOptionsUseFakePeopleDescription()},
      {"settingsAccountCopyUserIdAction", t.settingsAccountCopyUserIdAction()},
      {"settingsAccountUserIdCopied", t.settingsAccountUserIdCopied()},
      {"devOptionsClearStorageAction", t.devOptionsClearStorageAction()},
      {"devOptionsClearStorageConfirmMessage", t.devOptionsClearStorageConfirmMessage()},
      {"devOptionsClearStorageConfirmAction", t.devOptionsClearStorageConfirmAction()},
      {"homeCancelAction", t.homeCancelAction()},
  };
  legalese_ = SettingsContext::instance()->digits(t.settingsLicensesLegalese());
  emit textsChanged();
  // The version text takes its wording from the catalogue when read, so a new language changes it
  // even though the package information is the same.
  emit versionChanged();
}

void InfoContext::followThemeStore() {
  ThemeModeStore* store = SettingsContext::instance()->themeModeStore();
  // Connecting to the same store again would send every later change twice.
  if (store == themeStore_) return;
  // If the old store has been deleted, the guarded pointer is already null and Qt has dropped the
  // connection itself.
  if (themeStore_) disconnect(themeStore_, nullptr, this, nullptr);
  themeStore_ = store;
  if (store) {
    connect(store, &ThemeModeStore::floatingButtonShownChanged, this,
            &InfoContext::themeBubbleChanged);
  }
  // The new store, or having none, may give a different answer than the old one, so views have to
  // read the value again.
  emit themeBubbleChanged();
}

// Built anew on each read, so whoever changes the package snapshot must emit versionChanged
// afterwards or the views keep the old text.
QString InfoContext::versionText() const {
  return packageVersionText(package_, SettingsContext::instance()->catalogue(), true);
}

void InfoContext::requestPackageInfo() {
  try {
    package_.info = SettingsContext::instance()->services().packageInfo();
    // Reached only if the call above did not throw. If it did, the earlier information stays in
    // place and only the state turns to failed; the signal goes out either way.
    package_.state = PackageInfoSnapshot::State::done;
  } catch (...) {
    logFailure("The package information is unavailable.");
    package_.state = PackageInfoSnapshot::State::failed;
  }
  emit versionChanged();
}

void InfoContext::logScreenView(const QString& screenClass, const QString& screenName) {
  SettingsContext::instance()->logScreenView(screenClass, screenName);
}

QString InfoContext::makersName() const {
  return text(info_settings::kMakersName);
}

QVariantList InfoContext::authors() const {
  // The link entries are names for openLink, not URLs, so a view hands them back unchanged.
  return {QVariantMap{{"name", text(info_settings::kAuthor1Name)},
                      {"link", QStringLiteral("author1")},
                      {"picture", text(info_settings::kAuthor1Picture)}},
          QVariantMap{{"name", text(info_settings::kAuthor2Name)},
                      {"link", QStringLiteral("author2")},
                      {"picture", text(info_settings::kAuthor2Picture)}}};
}

bool InfoContext::openLink(const QString& name) {
  const QUrl url = aboutLink(name);
  // An unknown name gives an empty URL and ends here without a log entry.
  if (!url.isValid() || url.isEmpty()) return false;
  // A link that cannot be opened shows nothing; it is only logged.
  try {
    const auto& open = SettingsContext::instance()->services().openUrl;
    // The opener may be unset. That case and a refusal by the opener both fall through to the
    // warning below, while an exception is logged as an error.
    if (open && open(url)) return true;
  } catch (...) {
    logFailure("The link could not be opened.");
    return false;
  }
  TazelLogger::warning<InfoContext>("The link could not be opened.",
                                    {.data = Json{{"link", name.toStdString()}}});
  return false;
}

double InfoContext::easeOutQuart(double t) const {
  return Curve::easeOutQuart().transform(t);
}

QVariantList InfoContext::licenses() const {
  QVariantList out;
  try {
    // The whole list is read before the first entry is added, so a broken list leaves the result
    // empty and not cut short.
    for (const LicenseEntry& entry : readLicenses()) {
      out.append(QVariantMap{{"name", entry.name},
                             {"package", entry.package},
                             {"version", entry.version},
                             {"license", entry.license}});
    }
  } catch (...) {
    logFailure("The licence list could not be read.");
  }
  return out;
}

bool InfoContext::themeBubble() const {
  return themeStore_ && themeStore_->floatingButtonShown();
}

void InfoContext::setThemeBubble(bool shown) {
  // Nothing is emitted here: the store's own signal, connected in followThemeStore, tells the
  // views. Without a store the call has no effect.
  if (themeStore_) themeStore_->setFloatingButtonShown(shown);
}

bool InfoContext::useFakePeople() const {
  Box* box = AppSettings::instance()->box();
  // Until a box is open, the setting's default stands in for the stored value.
  return box ? settings::useFakePeople.read(*box) : settings::useFakePeople.defaultValue;
}

void InfoContext::setResizableWindow(bool resizable) {
  AppSettings::instance()->setResizableWindow(resizable);
  try {
    // The choice is stored by now, so a missing window manager or a failing window call leaves it
    // in place, and no caller is told.
    if (WindowManager* window = FrameContext::instance()->windowManager()) {
      window->setResizable(resizable);
    }
  } catch (...) {
    logFailure("The window could not be made resizable.");
  }
}

void InfoContext::setUseFakePeople(bool enabled) {
  DemoMode::instance().setEnabled(enabled);
}

QString InfoContext::accountId() const {
  const AccountPtr account = AppManagerObject::instance()->account();
  // Without an account the id is an empty string, which copyUserId takes as its sign to copy
  // nothing.
  return account ? QString::fromStdString(account->id()) : QString();
}

bool InfoContext::copyUserId() {
  const QString id = accountId();
  if (id.isEmpty()) return false;
  QGuiApplication::clipboard()->setText(id);
  return true;
}

bool InfoContext::clearStorage() {
  try {
    Box* box = AppSettings::instance()->box();
    // Thrown to be caught just below, so that a closed box takes the same path as a failed clear
    // and the logger has an exception to report.
    if (!box) throw std::runtime_error("The box \"settings\" is not open.");
    box->clear();
  } catch (...) {
    logFailure("The settings could not be cleared.");
    return false;
  }
  // From here on the settings are already gone. A failure in this step returns false but does not
  // bring them back, so false does not mean that nothing was cleared.
  try {
    if (!TazelStorage::isInitialized()) throw std::runtime_error("The storage is not open.");
    TazelStorage::instance().clear();
  } catch (...) {
    logFailure("The storage could not be cleared.");
    return false;
  }
  return true;
}

}  // namespace meridale
