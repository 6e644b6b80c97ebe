/*
 * Implements the states behind three changelog pages: a live list, one note in full, and an
 * editor. Each gets a store, its own or the view scope's, and leaves the work to an operation
 * mixin; the getters translate the current operation into values for QML, and a notifier on it
 * emits changed() so that bindings read them again. List and detail open their operation in
 * start() and close it in stop(), so their getters check hasNotifier() first. The editor opens its
 * operation in the constructor and closes it in the destructor.
 */
#include "changelog/changelog_pages.h"

#include <QPointer>
#include <QtGlobal>

#include <exception>
#include <stdexcept>

#include <box_store/box.h>
#include <core/time/local_date_time.h>
#include <l10n/app_localizations.h>
#include <l10n/locale_controller.h>
#include <l10n/locale_lookup.h>
#include <services_system/stat_service.h>
#include <settings/app_settings.h>
#include <shell/page_args.h>
#include <state/view_scope.h>
#include <utils/app_date_format.h>

#include "changelog/changelog_version.h"

namespace meridale {

namespace {

// What a detail page's load fails with for a version that has no note.
constexpr const char* kChangelogNotFound = "Changelog not found";

// The texts of the language the user chose, as the settings pages show them.
AppLocalizations catalogue() {
  // The box is looked up at each call, so a language chosen later shows in the next text that is
  // built. Without a box there is no stored choice to pass on.
  const Box* box = AppSettings::instance()->box();
  return lookupAppLocalizationsFor(box ? LocaleController::persistedLocale(*box) : std::nullopt);
}

AppDateFormat dates() {
  const Box* box = AppSettings::instance()->box();
  if (box != nullptr) return AppDateFormat::detached(*box);
  // Without a settings box, dates fall back to English with Latin digits.
  return AppDateFormat("en", false, NumberingSystem::latin);
}

// Release dates are calendar days of the release, kept in UTC.
QString mediumDate(const Changelog& changelog) {
  if (!changelog.date()) return {};
  // The UTC time is relabelled as local time without any shift, so a note dated 15 July 00:00 UTC
  // reads 15 July everywhere; a real conversion would show 14 July in New York.
  return dates().mediumDate(LocalDateTime::fromLocalTime(
      date::local_time<std::chrono::milliseconds>(changelog.date()->time_since_epoch())));
}

QString versionLabel(const std::string& version) {
  return catalogue().settingsVersionLabel(QString::fromStdString(version));
}

std::optional<std::string> versionOf(const QVariant& args) {
  // Only this exact argument type counts. Anything else, an unset variant included, gives no
  // version: the editor then starts a new note and the detail page holds an empty version.
  if (args.metaType() != QMetaType::fromType<ChangelogPageArgs>()) return std::nullopt;
  return args.value<ChangelogPageArgs>().version;
}

void postScreenView(std::string screenClass, std::string screenName) {
  // Nobody waits for the post. The task is passed by value so that the helper coroutine's frame
  // owns it, and errors are swallowed because a lost statistic must not disturb the page.
  [](QCoro::Task<bool> posting) -> QCoro::Task<void> {
    try {
      co_await std::move(posting);
    } catch (...) {
    }
  }(StatService::logScreenView(std::move(screenClass), std::move(screenName)));
}

ChangelogPageEffects& currentEffects() {
  static ChangelogPageEffects effects{.screenView = postScreenView};
  return effects;
}

// The page's own store wins; the view scope is asked only when none was set.
std::shared_ptr<ChangelogStore> storeOr(const std::shared_ptr<ChangelogStore>& store,
                                        const QObject* view) {
  if (store) return store;
  return viewServices<ChangelogViewServices>(view).store;
}

}  // namespace

const ChangelogPageEffects& ChangelogPageEffects::current() {
  return currentEffects();
}

void ChangelogPageEffects::setCurrent(ChangelogPageEffects effects) {
  // Keeps screenView callable at all times, since the pages call it without a check.
  if (!effects.screenView) effects.screenView = postScreenView;
  currentEffects() = std::move(effects);
}

// ---------------------------------------------------------------- list

ChangelogsPageState::ChangelogsPageState(QObject* parent) : QObject(parent) {
  loadTexts();
}

ChangelogsPageState::~ChangelogsPageState() {
  // Closes the operation of a page destroyed while shown; after an earlier stop() this does
  // nothing.
  stop();
}

void ChangelogsPageState::loadTexts() {
  const AppLocalizations t = catalogue();
  texts_ = QVariantMap{{"title", t.settingsChangelogsTitle()}, {"empty", t.settingsNoChangelogs()}};
  emit textsChanged();
}

void ChangelogsPageState::start() {
  // A second start() neither reports the view twice nor opens another listener. After stop() the
  // page can start again.
  if (started_) return;
  started_ = true;
  ChangelogPageEffects::current().screenView("ChangelogsPage", "Changelogs");
  initState();
  // Subscribing comes after initState(), which sets up the operation; the signal that follows
  // covers the state reached before this subscription.
  watch_ = operationNotifier().addNotifier([this] { emit changed(); });
  emit changed();
}

void ChangelogsPageState::stop() {
  if (!started_) return;
  started_ = false;
  dispose();
}

Stream<ChangelogList>& ChangelogsPageState::stream() {
  // The mixin gets only a reference, so the page owns the stream. Assigning a new one destroys the
  // one before it.
  stream_ = storeOr(store_, this)->watchAll();
  return *stream_;
}

QString ChangelogsPageState::status() const {
  if (!hasNotifier()) return QStringLiteral("loading");
  const auto& state = operation();
  if (state.is<ErrorOperation<ChangelogList>>()) return QStringLiteral("error");
  if (const auto* success = state.as<SuccessOperation<ChangelogList>>()) {
    return success->data.items.empty() ? QStringLiteral("empty") : QStringLiteral("list");
  }
  // Any state that is neither an error nor a success reads as loading.
  return QStringLiteral("loading");
}

// The cloud client's own text ("permission-denied: ...") is for the log: the page says it in the
// user's language.
QString ChangelogsPageState::error() const {
  if (!hasNotifier()) return {};
  const auto* error = operation().as<ErrorOperation<ChangelogList>>();
  return error ? catalogue().servicesUiUpdateChangelogError() : QString();
}

QVariantList ChangelogsPageState::rows() const {
  QVariantList rows;
  if (!hasNotifier()) return rows;
  const auto* success = operation().as<SuccessOperation<ChangelogList>>();
  // Rows exist only in a success: while loading or after an error the list is empty.
  if (success == nullptr) return rows;
  for (const Changelog& changelog : success->data.items) {
    rows.push_back(QVariantMap{{"version", QString::fromStdString(changelog.version())},
                               {"title", versionLabel(changelog.version())},
                               {"date", mediumDate(changelog)}});
  }
  return rows;
}

// ---------------------------------------------------------------- detail

ChangelogDetailState::ChangelogDetailState(QObject* parent) : QObject(parent) {}

ChangelogDetailState::~ChangelogDetailState() {
  stop();
}

void ChangelogDetailState::setArgs(const QVariant& args) {
  args_ = args;
  // This only records the version and loads nothing, so the arguments belong before start(). A
  // change made later reaches the title at once but the body only with the next load.
  version_ = versionOf(args).value_or(std::string());
  emit argsChanged();
  emit textsChanged();
}

QString ChangelogDetailState::title() const {
  return catalogue().settingsChangelogVersionTitle(QString::fromStdString(version_));
}

void ChangelogDetailState::start() {
  if (started_) return;
  started_ = true;
  ChangelogPageEffects::current().screenView("ChangelogDetailView", "Changelog detail");
  initState();
  watch_ = operationNotifier().addNotifier([this] { emit changed(); });
  emit changed();
}

void ChangelogDetailState::retry() {
  // Before start() and after stop() no operation is open to load into.
  if (!started_) return;
  [](QCoro::Task<void> loading) -> QCoro::Task<void> { co_await std::move(loading); }(load(false));
}

void ChangelogDetailState::stop() {
  if (!started_) return;
  started_ = false;
  dispose();
}

QCoro::Task<std::shared_ptr<const Changelog>> ChangelogDetailState::fetch() {
  const std::shared_ptr<ChangelogStore> store = storeOr(store_, this);
  // Store and version are held in the coroutine's own frame, so the search keeps its store alive
  // and its version unchanged if either member is replaced while it waits.
  const std::string version = version_;
  std::optional<Changelog> found = co_await store->find(version);
  // A missing note is turned into a failure so that the page shows its error view; error()
  // recognises it by this message.
  if (!found) throw std::runtime_error(kChangelogNotFound);
  co_return std::make_shared<const Changelog>(std::move(*found));
}

QString ChangelogDetailState::status() const {
  if (!hasNotifier()) return QStringLiteral("loading");
  const auto& state = operation();
  if (state.is<ErrorOperation<std::shared_ptr<const Changelog>>>()) return QStringLiteral("error");
  if (state.is<SuccessOperation<std::shared_ptr<const Changelog>>>())
    return QStringLiteral("shown");
  return QStringLiteral("loading");
}

QString ChangelogDetailState::error() const {
  if (!hasNotifier()) return {};
  const auto* error = operation().as<ErrorOperation<std::shared_ptr<const Changelog>>>();
  if (error == nullptr) return {};
  const AppLocalizations t = catalogue();
  // The text is compared, not the type of the exception: a changed or wrapped message would get
  // the general load error instead of "not found".
  return error->message == kChangelogNotFound ? t.notFoundDescription()
                                              : t.servicesUiUpdateChangelogError();
}

QString ChangelogDetailState::body() const {
  if (!hasNotifier()) return {};
  const auto* success = operation().as<SuccessOperation<std::shared_ptr<const Changelog>>>();
  return success && success->data ? QString::fromStdString(success->data->body()) : QString();
}

// ---------------------------------------------------------------- editor

ChangelogEditState::ChangelogEditState(QObject* parent) : QObject(parent) {
  const AppLocalizations t = catalogue();
  texts_ = QVariantMap{{"versionField", t.devChangelogVersionField()},
                       {"bodyField", t.devChangelogBodyField()},
                       {"publish", t.devChangelogPublishAction()},
                       {"changelogsTitle", t.settingsChangelogsTitle()}};
  // Loading until `init` has run, as the page opens.
  initState();
  setLoading(false);
  // Only a success that carries a note fills the form. A load without a version succeeds with a
  // null pointer and leaves typed text alone, and so does a failed load.
  watch_ = operationNotifier().addNotifier([this] {
    const auto* success = operation().as<SuccessOperation<std::shared_ptr<const Changelog>>>();
    if (success && success->data) {
      loaded_ = *success->data;
      // Written directly to the members rather than through the setters, so that one signal
      // announces both texts together.
      versionText_ = QString::fromStdString(loaded_->version());
      bodyText_ = QString::fromStdString(loaded_->body());
      emit textChanged();
    }
    emit changed();
  });
}

ChangelogEditState::~ChangelogEditState() {
  dispose();
}

QString ChangelogEditState::error() const {
  // A failed publish is reported ahead of a failed load; retry() decides in the same order.
  if (publishFailed_) return QStringLiteral("Failed to publish changelog.");
  if (operation().is<ErrorOperation<std::shared_ptr<const Changelog>>>())
    return QStringLiteral("Failed to load changelog.");
  return {};
}

std::shared_ptr<ChangelogStore> ChangelogEditState::store() const {
  return storeOr(store_, this);
}

void ChangelogEditState::setArgs(const QVariant& args) {
  args_ = args;
  version_ = versionOf(args);
  emit argsChanged();
}

void ChangelogEditState::setVersionText(const QString& text) {
  // An unchanged text emits nothing, which stops a field bound both ways from echoing its own
  // edits.
  if (text == versionText_) return;
  versionText_ = text;
  emit textChanged();
}

void ChangelogEditState::setBodyText(const QString& text) {
  if (text == bodyText_) return;
  bodyText_ = text;
  emit textChanged();
}

QString ChangelogEditState::systemTitle() const {
  const AppLocalizations t = catalogue();
  return loaded_ ? t.settingsChangelogVersionTitle(QString::fromStdString(loaded_->version()))
                 : t.devChangelogNewTitle();
}

QString ChangelogEditState::barTitle() const {
  const AppLocalizations t = catalogue();
  return loaded_ ? t.devChangelogEditTitle() : t.devChangelogNewTitle();
}

// For example " 2.1.0 " passes, because surrounding blanks are dropped, while "2.1" gets the
// message.
QString ChangelogEditState::validateVersion(const QString& text) const {
  // Only a semantic version becomes a document id; anything else is asked for again.
  if (!changelogVersionId(text.toStdString())) return catalogue().devChangelogVersionRequired();
  return {};
}

QCoro::QmlTask ChangelogEditState::init() {
  return initTask();
}

QCoro::Task<void> ChangelogEditState::initTask() {
  // An old publish failure is dropped first, as it would hide the result of this load.
  publishFailed_ = false;
  co_await load(false);
}

QCoro::Task<std::shared_ptr<const Changelog>> ChangelogEditState::fetch() {
  // A new note has nothing to fetch, but it still goes through the load, which ends the loading
  // state and opens the form.
  if (!version_) co_return std::shared_ptr<const Changelog>();
  const std::string version = *version_;
  try {
    const std::shared_ptr<ChangelogStore> changelogs = store();
    std::optional<Changelog> found = co_await changelogs->find(version);
    if (!found) throw std::runtime_error(kChangelogNotFound);
    co_return std::make_shared<const Changelog>(std::move(*found));
  } catch (...) {
    // The console only: a developer's tool.
    qWarning("Failed to load changelog: %s", describeError(std::current_exception()).c_str());
    // Rethrown so that the load still ends in the error state.
    throw;
  }
}

QCoro::QmlTask ChangelogEditState::publishChangelog() {
  return publishTask();
}

QCoro::Task<bool> ChangelogEditState::publishTask() {
  // Refuses a second press while a publish runs, and also a publish before the first load has
  // ended.
  if (loading()) co_return false;
  // The page may be destroyed while the store is writing. After the co_await, no member may be
  // touched until this pointer has been checked.
  QPointer<ChangelogEditState> self(this);
  versionError_ = validateVersion(versionText_);
  if (!versionError_.isEmpty()) {
    emit changed();
    co_return false;
  }
  // Safe to dereference: the same text has just passed validateVersion(), which uses the same
  // function, and nothing suspends in between.
  const std::string version = *changelogVersionId(versionText_.toStdString());
  publishing_ = true;
  publishFailed_ = false;
  // Signalled before the store is called, so the page shows loading throughout the write.
  emit changed();
  bool stored = false;
  try {
    const std::shared_ptr<ChangelogStore> changelogs = store();
    // The note is built before the wait, so edits made during the write don't reach it.
    Changelog changelog(version, bodyText_.toStdString(), std::nullopt, *clock_);
    co_await changelogs->publish(std::move(changelog));
    stored = true;
  } catch (...) {
    if (!self) co_return false;
    publishFailed_ = true;
    qWarning("Failed to publish changelog: %s", describeError(std::current_exception()).c_str());
  }
  // With the page gone, the caller still learns whether the note was stored.
  if (!self) co_return stored;
  publishing_ = false;
  emit changed();
  // Comes last because a listener closes the page in response; after it only the local result is
  // used.
  if (stored) emit published();
  co_return stored;
}

void ChangelogEditState::retry() {
  // Only the failure mark is removed here, and nothing is sent: the user publishes again from the
  // form.
  if (publishFailed_) {
    // What was typed stays: back to the form.
    publishFailed_ = false;
    emit changed();
    return;
  }
  [](QCoro::Task<void> loading) -> QCoro::Task<void> { co_await std::move(loading); }(initTask());
}

}  // namespace meridale
