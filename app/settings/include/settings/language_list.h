#pragma once

#include <optional>
#include <span>
#include <vector>

#include <QString>

#include "l10n/locale_preference.h"

namespace meridale {

class AppLocalizations;

// The search text as the sheet matches it: trimmed and lower-cased.
QString normalizeLanguageQuery(const QString& text);

// Every language of the sheet (all choices but `system`), in the order the list is built from.
std::span<const LocalePreference> languageSheetBaseList();

struct LanguageFilter {
  bool systemShown = true;
  // Sorted by second name, or display name without one, code unit by code unit.
  std::vector<LocalePreference> languages;
};

// The rows for a normalized `query` in the current interface language.
LanguageFilter filterLanguages(const QString& query, const AppLocalizations& texts);

// The row's second line: its name in the interface language, unless that is its native name.
std::optional<QString> languageRowSubtitle(LocalePreference preference,
                                           const AppLocalizations& texts);

// The "System Default" badge of the system row: only where the interface's own text for it is
// not "system default".
bool showsSystemDefaultBadge(const AppLocalizations& texts);

// The hub's "Language" badge: for a fixed choice whose interface does not call the row
// "language", so that a user lost in a language they cannot read still finds the row.
bool showsLanguageBadge(LocalePreference preference, const AppLocalizations& texts);

}  // namespace meridale
