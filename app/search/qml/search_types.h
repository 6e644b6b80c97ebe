/*
 * Registers the search's C++ types with QML through wrapper structs that hold no data. QML can
 * create the two state types itself, but it can only receive results and their model, since
 * creating them there is refused with the given message. The location is a value type, so QML
 * handles it by value.
 */
#pragma once

#include <QObject>
#include <QQmlEngine>

#include "search/location_result.h"
#include "search/location_search_view_state.h"
#include "search/location_selector_field_state.h"
#include "search/location_value.h"

namespace meridale {

// The location search's C++ types, as QML types of the application's module.
struct LocationSearchViewStateForeign {
  Q_GADGET
  QML_FOREIGN(meridale::LocationSearchViewState)
  QML_NAMED_ELEMENT(LocationSearchViewState)
};

struct LocationSelectorFieldStateForeign {
  Q_GADGET
  QML_FOREIGN(meridale::LocationSelectorFieldState)
  QML_NAMED_ELEMENT(LocationSelectorFieldState)
};

struct LocationResultForeign {
  Q_GADGET
  QML_FOREIGN(meridale::LocationResult)
  QML_NAMED_ELEMENT(LocationResult)
  QML_UNCREATABLE("Made by the search view's state")
};

struct LocationResultsModelForeign {
  Q_GADGET
  QML_FOREIGN(meridale::LocationResultsModel)
  QML_NAMED_ELEMENT(LocationResultsModel)
  QML_UNCREATABLE("Made by the search view's state")
};

struct LocationForeign {
  Q_GADGET
  QML_FOREIGN(meridale::LocationValue)
  QML_VALUE_TYPE(locationValue)
};

}  // namespace meridale
