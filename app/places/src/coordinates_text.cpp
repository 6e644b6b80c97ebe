/*
 * Formats a point the same way under every system locale: 48.5 and -2.25 give "48.5, -2.25".
 */
#include "coordinates_text.h"

#include <QLocale>
#include <QString>

namespace meridale {

std::string coordinatesText(double latitude, double longitude) {
  const auto shortest = [](double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest).toStdString();
  };
  return shortest(latitude) + ", " + shortest(longitude);
}

}  // namespace meridale
