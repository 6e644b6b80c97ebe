#pragma once

namespace meridale {

class ViewScope;

// Home visits and the share views in the gallery show a signed-in sample user with eight people
// and places, two of their tags in use.
void installHomeSample(ViewScope& views);

}  // namespace meridale
