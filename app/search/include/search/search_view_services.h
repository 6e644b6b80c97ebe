#pragma once

#include <QPointer>

#include <memory>

#include <box_store/box.h>
#include <search/place_search.h>

namespace meridale {

// What the location search (set-up, add, the time-zone page) asks of the program.
struct SearchViewServices {
  // Finds places by name and by coordinates, through the server configuration in force.
  std::shared_ptr<PlaceSearch> placeSearch;
  // The box "settings": the tiles' clocks ("show_seconds", "use_24_hour_format") and digits.
  QPointer<Box> settings;

  const char* missing() const {
    if (!placeSearch) return "placeSearch";
    if (!settings) return "settings";
    return nullptr;
  }
};

}  // namespace meridale
