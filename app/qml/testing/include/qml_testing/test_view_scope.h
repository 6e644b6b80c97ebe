#pragma once

#include <box_store/box.h>
#include <state/view_scope.h>
#include <views/time_view_services.h>

namespace meridale::testing {

// The view scope of a test program (an InertViewScope), installed before its first test and
// ended after its last. A test that needs its own services gives them with
// `testViewScope().provide(...)` and puts the inert ones back with restoreInertViewServices().
ViewScope& testViewScope();
void restoreInertViewServices();
// The box "settings" of the inert services.
Box& inertSettingsBox();
// The inert services of the time views, for a test to change what it needs and provide.
TimeViewServices inertTimeViewServices();

}  // namespace meridale::testing
