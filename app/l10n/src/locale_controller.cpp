/*
 * Keeps the user's language choice in memory and in the settings store, and signals when it
 * changes. The constructor reads the stored code, and the static functions give the stored locale
 * to code that has no controller.
 */
#include "l10n/locale_controller.h"

namespace meridale {
namespace {

LocalePreference storedPreference(const Box& settings) {
  const std::optional<std::string> stored = settings.getString(LocaleController::kStorageKey);
  return LocalePreference::fromStorage(stored ? std::optional<std::string_view>(*stored)
                                              : std::nullopt);
}

}  // namespace

LocaleController::LocaleController(Box& settings, QObject* parent)
    : QObject(parent), settings_(settings), preference_(storedPreference(settings)) {}

// The store is written first: when it fails, the choice in memory stays what is stored.
void LocaleController::setPreference(LocalePreference preference) {
  if (preference == preference_) return;
  settings_.put(kStorageKey, std::string(preference.storageCode()));
  preference_ = preference;
  emit changed();
}

void LocaleController::resetToSystem() {
  // The key is removed even when the choice is already system, because the store may still hold a
  // code that merely reads as system, such as an unknown one.
  settings_.remove(kStorageKey);
  if (preference_ == LocalePreference::system) return;
  preference_ = LocalePreference::system;
  emit changed();
}

std::optional<AppLocale> LocaleController::persistedLocale(const Box& settings) {
  return storedPreference(settings).locale();
}

std::optional<AppLocale> LocaleController::persistedLocale(const Box* settings) {
  return settings != nullptr ? persistedLocale(*settings) : std::nullopt;
}

}  // namespace meridale
