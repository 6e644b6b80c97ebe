#pragma once

#include <state/view_scope.h>

namespace meridale {

// The gallery's view scope (made in main), for samples that give their own services.
ViewScope& galleryViewScope();

}  // namespace meridale
