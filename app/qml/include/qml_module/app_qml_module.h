#pragma once

class QQmlEngine;

namespace meridale {

class ReminderSheetViews;
class ViewsRouter;

// Makes the application's QML module (`import Meridale`) known to every engine of the process.
// Call once before the first engine loads QML; calling again does nothing.
void importAppQmlModule();

// Points `engine` at the module's compiled QML in the program's resources.
void useAppQmlModule(QQmlEngine& engine);

// The parts of the module the program drives from C++: the router the views follow, and the
// reminder sheets it opens itself.
ViewsRouter& viewsRouter();
const ReminderSheetViews& reminderSheetViews();

}  // namespace meridale
