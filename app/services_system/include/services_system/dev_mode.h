#pragma once

#include <QProperty>

namespace meridale {

// Whether developer mode is on: process-wide, false at start, observable through bindings and
// notifiers.
QProperty<bool>& appDevMode();

// Flips developer mode and says so on the console.
void toggleDebugMode();

}  // namespace meridale
