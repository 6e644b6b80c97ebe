#include "ui/localization_attached.h"

#include <l10n/app_locale.h>
#include <l10n/localization_scope.h>
#include <l10n/localizations_delegate.h>

namespace meridale {

LocalizationAttached::LocalizationAttached(QObject* owner) : QObject(owner), owner_(owner) {
  findScope();
}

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
  if (!scope_ || !scope_->locale()) return {};
  return QString::fromStdString(scope_->locale()->toString());
}

bool LocalizationAttached::joinedScript() const {
  if (!scope_) return false;
  const auto* basics = scope_->resource<WidgetsLocalizations>();
  return basics != nullptr && basics->joinedScript;
}

}  // namespace meridale
