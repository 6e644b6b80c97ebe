#include "l10n/localization_scope.h"

namespace meridale {

LocalizationScope::LocalizationScope(
    std::vector<std::shared_ptr<const LocalizationsDelegate>> delegates, QObject* parent)
    : QObject(parent), delegates_(std::move(delegates)) {}

void LocalizationScope::setLocale(const AppLocale& locale) {
  if (locale_ == locale) return;
  std::map<std::type_index, std::shared_ptr<const void>> loaded;
  for (const auto& delegate : delegates_) {
    if (loaded.contains(delegate->type()) || !delegate->isSupported(locale)) continue;
    loaded.emplace(delegate->type(), delegate->load(locale));
  }
  locale_ = locale;
  resources_ = std::move(loaded);
  emit localeChanged();
}

LocalizationScope* LocalizationScope::of(const QObject* context) {
  for (QObject* o = const_cast<QObject*>(context); o != nullptr;) {
    if (auto* scope = qobject_cast<LocalizationScope*>(o)) return scope;
    // A scope given to an object covers it and everything below it.
    if (auto* scope = o->findChild<LocalizationScope*>(QString(), Qt::FindDirectChildrenOnly))
      return scope;
    QObject* next = o->parent();
    // An item that no object owns yet (a list's delegate while it is built) hangs in the item
    // tree only: its visual parent leads on.
    if (next == nullptr) next = o->property("parent").value<QObject*>();
    o = next;
  }
  return nullptr;
}

}  // namespace meridale
