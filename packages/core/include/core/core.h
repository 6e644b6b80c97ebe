#pragma once

namespace meridale {

// The first step of start-up: a silent logger and the full time-zone database.
class Core {
 public:
  Core() = delete;

  // Sets the logger to silent mode without stack capture, then (re)loads the time-zone
  // database. Throws TimeZoneInitException when the zone data cannot be read.
  static void initialize();
};

}  // namespace meridale
