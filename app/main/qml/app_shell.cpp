/*
 * Keeps the values the root view's layers show and turns what a start learns about damaged files
 * and the keyring into one notice text. The two arrive differently: moved-aside files are
 * collected and worded only when tellStartNotices runs, while a keyring failure is worded and
 * shown at once, and remembered so that it can be withdrawn. Both end in setStartNotice, which
 * emits the shared changed() signal only when the text differs.
 */
#include "app_shell.h"

#include <QDir>
#include <QFileInfo>
#include <QJSEngine>
#include <QStringList>

#include <optional>

#include <box_store/box.h>
#include <l10n/locale_controller.h>
#include <l10n/locale_lookup.h>

namespace meridale {

AppShell* AppShell::instance() {
  static AppShell* shell = new AppShell();
  return shell;
}

// The engine takes ownership of what a singleton factory returns unless told otherwise; it would
// then delete the object that the static pointer in instance() still names.
AppShell* AppShell::create(QQmlEngine*, QJSEngine*) {
  QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
  return instance();
}

void AppShell::setRunning() {
  assign(phase_, QStringLiteral("running"));
}

// Both fields are written before the one signal, so a handler never sees "failed" with the
// previous text.
void AppShell::setFailed(const QString& failure) {
  failure_ = failure;
  phase_ = QStringLiteral("failed");
  emit changed();
}

namespace {
AppLocalizations textsOf(const Box* settings) {
  return lookupAppLocalizationsFor(settings ? LocaleController::persistedLocale(*settings)
                                            : std::optional<AppLocale>());
}
}  // namespace

void AppShell::useLanguageOf(const Box* settings) {
  const AppLocalizations texts = textsOf(settings);
  setTexts({{"forceUpdateTitle", texts.shellForceUpdateTitle()},
            {"forceUpdateDescription", texts.shellForceUpdateDescription()},
            {"forceUpdateInstruction", texts.shellForceUpdateInstruction()},
            {"updateAction", texts.shellUpdateAction()},
            {"exitAction", texts.shellForceUpdateExitAction()},
            {"sessionRestoreTitle", texts.servicesUiSessionRestoreTitle()},
            {"sessionRestoreMessage", texts.servicesUiSessionRestoreMessage()},
            {"sessionRestoreSignIn", texts.shellSessionRestoreSignInAction()},
            {"dismiss", texts.servicesUiDismiss()}});
}

void AppShell::noteMovedAside(const QString& file, const QString& copy) {
  if (!copy.isEmpty()) movedAside_.emplace_back(file, copy);
}

void AppShell::noteKeyringFailed(const Box* settings, bool noAnswer) {
  keyringFailed_ = true;
  const AppLocalizations texts = textsOf(settings);
  const QString notice =
      noAnswer ? texts.authSessionKeyringNoAnswer() : texts.authSessionKeyringMissing();
  // Kept as worded now: noteKeyringBack must find this exact line even if the language has changed
  // since.
  keyringNotice_ = notice;
  // Beside what the start has to tell, if that is still shown.
  const QString shown = startNotice();
  setStartNotice(shown.isEmpty() || shown.contains(notice) ? notice : shown + u'\n' + notice);
}

void AppShell::noteKeyringBack() {
  if (!keyringFailed_) return;
  keyringFailed_ = false;
  QStringList lines = startNotice().split(u'\n');
  // Compares whole lines, so moved-aside notices stay. A notice already dismissed splits into one
  // empty line and joins to empty again, without a signal.
  lines.removeAll(keyringNotice_);
  keyringNotice_.clear();
  setStartNotice(lines.join(u'\n'));
}

void AppShell::tellStartNotices(const Box* settings) {
  QStringList lines;
  if (!movedAside_.empty()) {
    const AppLocalizations texts = textsOf(settings);
    for (const auto& [file, copy] : movedAside_) {
      // A path reads left to right in every language: isolated, a right-to-left text keeps it
      // whole.
      const QString path = QChar(0x2066) + QDir::toNativeSeparators(copy) + QChar(0x2069);
      lines << texts.shellStoreMovedAside(QFileInfo(file).fileName(), path);
    }
    // Emptied so that a later start in this process does not tell the same files again.
    movedAside_.clear();
  }
  // After a keyring that did not answer while the sign-in was restored, if it said so.
  if (keyringFailed_ && !startNotice().isEmpty()) lines << startNotice();
  setStartNotice(lines.join(u'\n'));
}

}  // namespace meridale
