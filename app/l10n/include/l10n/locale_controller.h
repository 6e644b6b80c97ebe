#pragma once

#include <optional>

#include <QObject>

#include "box_store/box.h"
#include "l10n/app_locale.h"
#include "l10n/locale_preference.h"

namespace meridale {

// Holds the chosen language, keeps it under "locale_preference" in the box "settings" and
// tells the root view when it changes.
class LocaleController : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kStorageKey = "locale_preference";

  // Reads the stored choice; an unknown code counts as `system`. Does not notify.
  explicit LocaleController(Box& settings, QObject* parent = nullptr);

  LocalePreference preference() const { return preference_; }

  // Stores the member and then notifies; nothing happens for the current member. A failed
  // write throws BoxStoreError and leaves `preference` as it was, so choosing again retries.
  void setPreference(LocalePreference preference);
  // Forgets the stored choice; notifies only when the choice was not already `system`. A failed
  // write throws BoxStoreError and leaves `preference` as it was.
  void resetToSystem();

  // The locale of the stored choice, read from the box on every call; nothing for `system`,
  // a missing entry or an unknown code.
  static std::optional<AppLocale> persistedLocale(const Box& settings);
  // The same; nothing while there is no box.
  static std::optional<AppLocale> persistedLocale(const Box* settings);

 signals:
  void changed();

 private:
  Box& settings_;
  LocalePreference preference_;
};

}  // namespace meridale
