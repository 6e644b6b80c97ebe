#pragma once

#include "popovers/sign_post_state.h"

namespace meridale {

// What tutorial signs ask of the program: where they record what the user has seen (none while
// nobody is signed in).
struct SignPostViewServices {
  SignPostOverlayState::RecordsSource records;

  const char* missing() const { return records ? nullptr : "records"; }
};

}  // namespace meridale
