/*
 * Keeps a location field's text in step with the location or initial text it is given, and
 * supplies its hint and validation message. While the component is being built, a new initial text
 * resets the field; afterwards a new location still does. componentComplete ends that phase with
 * one more reset.
 */
#include "search/location_selector_field_state.h"

#include <l10n/app_localizations.h>
#include <l10n/locale_lookup.h>
#include <l10n/localization_scope.h>

namespace meridale {

LocationSelectorFieldState::LocationSelectorFieldState(QObject* parent) : QObject(parent) {}

void LocationSelectorFieldState::setLocation(const LocationValue& location) {
  if (location == location_) return;
  location_ = location;
  emit locationChanged();
  resetText();
}

void LocationSelectorFieldState::setInitialSearchText(const QString& text) {
  if (text == initialSearchText_) return;
  initialSearchText_ = text;
  emit initialSearchTextChanged();
  if (building_) resetText();
}

void LocationSelectorFieldState::componentComplete() {
  building_ = false;
  resetText();
}

// A non-empty initial text wins over the location's search text, also when the location has just
// changed.
void LocationSelectorFieldState::resetText() {
  const QString next = !initialSearchText_.isEmpty() ? initialSearchText_ : location_.searchText();
  if (next == text_) return;
  text_ = next;
  emit textChanged();
}

namespace {

AppLocalizations catalogueFor(const QObject* context) {
  return AppLocalizations::of(context);
}

}  // namespace

// An empty answer means valid. Text of spaces alone counts as missing.
QString LocationSelectorFieldState::validate(const QString& text) const {
  if (!text.trimmed().isEmpty()) return {};
  return catalogueFor(this).entityUiLocationRequired();
}

QString LocationSelectorFieldState::hint() const {
  return catalogueFor(this).entityUiSelectLocation();
}

}  // namespace meridale
