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

void LocaleController::setPreference(LocalePreference preference) {
  if (preference == preference_) return;
  preference_ = preference;
  settings_.put(kStorageKey, std::string(preference.storageCode()));
  emit changed();
}

void LocaleController::resetToSystem() {
  const bool wasOther = preference_ != LocalePreference::system;
  preference_ = LocalePreference::system;
  settings_.remove(kStorageKey);
  if (wasOther) emit changed();
}

std::optional<AppLocale> LocaleController::persistedLocale(const Box& settings) {
  return storedPreference(settings).locale();
}

}  // namespace meridale
