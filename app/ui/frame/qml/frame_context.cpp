/*
 * Holds the process-wide state that the frame's QML reads: translated texts, digit formatting,
 * settings flags and the window facilities. A change in the settings box arrives through one
 * listener, rebuilds the texts if the key concerns locale or digits, and goes out again as
 * signals. Texts, catalogue and number format are renewed together in reloadTexts, which already
 * runs in the constructor, so they are filled before a settings box is set.
 */
#include "frame/frame_context.h"

#include "box_store/box.h"
#include "frame/frame_palette.h"
#include "frame/system_title.h"
#include "frames/frame_scheduler.h"
#include "l10n/app_localizations.h"
#include "l10n/locale_controller.h"
#include "l10n/locale_lookup.h"
#include "utils/app_number_format.h"

namespace meridale {

FrameContext* FrameContext::instance() {
  // The QPointer turns null when the object is destroyed, so a later call builds a new context
  // instead of returning a dangling pointer.
  static QPointer<FrameContext> context;
  if (!context) context = new FrameContext();
  return context.data();
}

FrameContext* FrameContext::create(QQmlEngine*, QJSEngine*) {
  FrameContext* context = instance();
  // The engine would otherwise own the object returned from create() and delete it along with
  // itself, although C++ callers share the same instance.
  QJSEngine::setObjectOwnership(context, QJSEngine::CppOwnership);
  return context;
}

FrameContext::FrameContext(QObject* parent) : QObject(parent) {
  reloadTexts();
}

FrameContext::~FrameContext() = default;

void FrameContext::setSettings(Box* settings) {
  if (settings_ == settings) return;
  // Cut before the new box is stored, so that only the current box can trigger reloads; on the
  // first call there is no connection and this does nothing.
  QObject::disconnect(settingsConnection_);
  settings_ = settings;
  if (settings) {
    settingsConnection_ = settings->listen(this, [this](const QString& key) {
      if (key == QLatin1String("locale_preference") ||
          key == QLatin1String(AppNumberFormat::kUseNativeDigitsKey)) {
        reloadTexts();
      }
      if (key == QLatin1String("show_url_bar") || key == QLatin1String("show_in_system_tray")) {
        emit settingsChanged();
      }
      // Sent for every key and after the handling above, so a receiver reacting to a locale key
      // already finds the new texts.
      emit settingKeyChanged(key);
    });
  }
  // Also needed when the box is set to null: the texts then fall back to no stored preference, and
  // both flags read false.
  reloadTexts();
  emit settingsChanged();
}

void FrameContext::setWindowToolbarHeight(int height) {
  if (windowToolbarHeight_ == height) return;
  windowToolbarHeight_ = height;
  emit windowToolbarHeightChanged();
}

void FrameContext::setWindowManager(WindowManager* manager) {
  if (windowManager_ == manager) return;
  windowManager_ = manager;
  emit windowManagerChanged();
}

FrameScheduler& FrameContext::scheduler() const {
  return scheduler_ ? *scheduler_ : FrameScheduler::shared();
}

bool FrameContext::showUrlBar() const {
  return settings_ && settings_->getBool("show_url_bar", false);
}

bool FrameContext::showInSystemTray() const {
  return settings_ && settings_->getBool("show_in_system_tray", false);
}

void FrameContext::setSessionRestoreFailed(bool failed) {
  if (sessionRestoreFailed_ == failed) return;
  sessionRestoreFailed_ = failed;
  emit sessionRestoreFailedChanged();
}

void FrameContext::dismissSessionRestoreNotice() {
  if (dismissSessionRestore_) dismissSessionRestore_();
}

void FrameContext::reloadTexts() {
  const std::optional<AppLocale> preference =
      settings_ ? LocaleController::persistedLocale(*settings_) : std::nullopt;
  const AppLocalizations t = lookupAppLocalizationsFor(preference);
  auto numbers = settings_ ? AppNumberFormat::detached(*settings_)
                           : std::make_shared<const AppNumberFormat>(
                                 AppNumberFormat::forLocale(resolveAppLocale(preference), nullptr));
  QVariantMap texts{
      {"commonGoBack", t.commonGoBack()},
      {"commonCancel", t.commonCancel()},
      {"homeSystemTitle", t.homeSystemTitle()},
      {"onboardingGoBackActionTitleCase", t.onboardingGoBackActionTitleCase()},
      {"shellErrorRetryAction", t.shellErrorRetryAction()},
      {"servicesUiSessionRestoreTitle", t.servicesUiSessionRestoreTitle()},
      {"servicesUiSessionRestoreMessage", t.servicesUiSessionRestoreMessage()},
      {"servicesUiDismiss", t.servicesUiDismiss()},
      {"shellSessionRestoreSignInAction", t.shellSessionRestoreSignInAction()},
      {"authDeleteAccountTitle", t.authDeleteAccountTitle()},
      {"authDeleteAccountQuestion", t.authDeleteAccountQuestion()},
      {"authDeleteAccountWarning", t.authDeleteAccountWarning()},
      {"authDeleteAccountConfirm", t.authDeleteAccountConfirm()},
      {"localeName", t.localeName()},
  };
  // The previous catalogue is destroyed here even when the next line returns early, so no
  // reference to it may be kept across a reload.
  catalogue_ = std::make_unique<AppLocalizations>(t);
  // The formats are compared by pointer. Without a settings box a new one is made on each call, so
  // the comparison fails and textsChanged is emitted even if the texts are equal.
  if (texts == texts_ && numbers == numbers_) return;
  texts_ = std::move(texts);
  numbers_ = std::move(numbers);
  emit textsChanged();
}

QString FrameContext::digits(const QString& text) const {
  return numbers_ ? numbers_->digits(text) : text;
}

QVariantList FrameContext::deleteAccountGradient(const QColor& onError) const {
  QVariantList colors;
  for (const QColor& color : meridale::deleteAccountGradient(onError)) colors.append(color);
  return colors;
}

void FrameContext::setSystemTitle(const QVariant& title) {
  meridale::setSystemTitle(titleFromVariant(title));
}

std::optional<QString> titleFromVariant(const QVariant& title) {
  // QML's undefined and null arrive as an invalid or null variant and mean no title, whereas an
  // empty string still counts as one.
  if (!title.isValid() || title.isNull()) return std::nullopt;
  return title.toString();
}

}  // namespace meridale
