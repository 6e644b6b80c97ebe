#pragma once

class QQmlEngine;

namespace meridale {

// Makes the application's QML module (`import Meridale`) known to every engine of the process.
// Call once before the first engine loads QML; calling again does nothing.
void importAppQmlModule();

// Points `engine` at the module's compiled QML in the program's resources.
void useAppQmlModule(QQmlEngine& engine);

}  // namespace meridale
