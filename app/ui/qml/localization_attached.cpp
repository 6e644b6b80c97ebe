/*
 * Gives QML the locale name, the script's joining and translated names, all read from the
 * localization scope above the owner. The scope is looked up at construction and, if there is none
 * yet, once more from the event loop; until it is found the readers answer with empty values or
 * false. A change of locale raises revision_ and emits localeChanged, on which bindings can be
 * evaluated again.
 */
#include "ui/localization_attached.h"

#include <l10n/app_locale.h>
#include <l10n/app_localizations.h>
#include <l10n/localization_scope.h>
#include <l10n/localizations_delegate.h>

#include <QHash>

namespace meridale {

LocalizationAttached::LocalizationAttached(QObject* owner) : QObject(owner), owner_(owner) {
  findScope();
  // An item made before it hangs under the scope (a layer of the root view) finds it once the
  // scene is built, and its bindings are evaluated again then.
  if (!scope_) {
    // Queued on this object, so the call is dropped if the object is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
          findScope();
          if (scope_) {
            // findScope only connects to later changes, so a scope found late has to be announced
            // here.
            ++revision_;
            emit localeChanged();
          }
        },
        Qt::QueuedConnection);
  }
}

// Runs a second time only if the first found nothing, so the signal is connected once at most.
void LocalizationAttached::findScope() {
  // Our own parent is the owner, so the walk starts there.
  scope_ = LocalizationScope::of(owner_);
  if (scope_) {
    connect(scope_, &LocalizationScope::localeChanged, this, [this] {
      ++revision_;
      emit localeChanged();
    });
  }
}

QString LocalizationAttached::localeName() const {
  // A scope may exist before it has a locale; both cases give an empty name.
  if (!scope_ || !scope_->locale()) return {};
  return QString::fromStdString(scope_->locale()->toString());
}

bool LocalizationAttached::joinedScript() const {
  if (!scope_) return false;
  const auto* basics = scope_->resource<WidgetsLocalizations>();
  // A scope without this resource counts as a script that isn't joined.
  return basics != nullptr && basics->joinedScript;
}

// The keys stay the same in every language, and nameOfIcon relies on them; only the texts are
// translated. The map is built anew at each call, so it follows the current locale.
QVariantMap LocalizationAttached::names() const {
  if (!scope_) return {};
  const AppLocalizations& t = AppLocalizations::of(owner_);
  return {
      {QStringLiteral("addTag"), t.a11yAddTag()},
      {QStringLiteral("clear"), t.a11yClear()},
      {QStringLiteral("close"), t.commonClose()},
      {QStringLiteral("edit"), t.entityEditTitle()},
      {QStringLiteral("goBack"), t.commonGoBack()},
      {QStringLiteral("help"), t.a11yHelp()},
      {QStringLiteral("language"), t.a11yLanguage()},
      {QStringLiteral("maximize"), t.a11yMaximize()},
      {QStringLiteral("minimize"), t.a11yMinimize()},
      {QStringLiteral("nameOptions"), t.a11yNameOptions()},
      {QStringLiteral("restore"), t.a11yRestore()},
      {QStringLiteral("save"), t.entitySaveButton()},
      {QStringLiteral("search"), t.commonSearch()},
      {QStringLiteral("settings"), t.commonSettings()},
      {QStringLiteral("share"), t.commonShare()},
  };
}

// Goes in two steps, from icon to key and from key to text: "help_rounded" gives "help", which
// gives a11yHelp(). An icon that isn't in the table gives an empty string, as does a missing
// scope.
QString LocalizationAttached::nameOfIcon(const QString& icon) const {
  // Holds keys and not texts, so it can be built once and still be right after a change of
  // language. A key added here needs its entry in names(), or the result is empty.
  static const QHash<QString, QString> kNames{
      {QStringLiteral("close"), QStringLiteral("close")},
      {QStringLiteral("clear"), QStringLiteral("clear")},
      {QStringLiteral("arrow_back"), QStringLiteral("goBack")},
      {QStringLiteral("arrow_forward"), QStringLiteral("goBack")},
      {QStringLiteral("search"), QStringLiteral("search")},
      {QStringLiteral("settings"), QStringLiteral("settings")},
      {QStringLiteral("share"), QStringLiteral("share")},
      {QStringLiteral("edit"), QStringLiteral("edit")},
      {QStringLiteral("save"), QStringLiteral("save")},
      {QStringLiteral("help"), QStringLiteral("help")},
      {QStringLiteral("help_rounded"), QStringLiteral("help")},
      {QStringLiteral("language"), QStringLiteral("language")},
  };
  const auto found = kNames.constFind(icon);
  return found == kNames.constEnd() ? QString() : names().value(*found).toString();
}

// The number goes into the translated phrase as plain digits without grouping, so 1200 is passed
// as "1200".
QString LocalizationAttached::colorName(int number) const {
  if (!scope_) return {};
  return AppLocalizations::of(owner_).a11yColor(QString::number(number));
}

// Built like colorName, with the phrase for icons.
QString LocalizationAttached::iconName(int number) const {
  if (!scope_) return {};
  return AppLocalizations::of(owner_).a11yIcon(QString::number(number));
}

}  // namespace meridale
