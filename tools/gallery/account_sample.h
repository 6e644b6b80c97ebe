#pragma once

namespace meridale {

// The account page's user for the gallery: an e-mail user linked to e-mail and Google, not
// verified yet, with Apple left to link.
void installAccountSample();

}  // namespace meridale
