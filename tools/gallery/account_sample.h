#pragma once

namespace meridale {

namespace testing {
class InertViewScope;
}

// The account page's user for the gallery: an e-mail user linked to e-mail and Google, not
// verified yet, with Apple left to link; the demo page's user in `views`.
void installAccountSample(testing::InertViewScope& views);

}  // namespace meridale
