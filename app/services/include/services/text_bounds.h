#pragma once

namespace meridale::text_bounds {

// The longest texts the cloud's rules take (firestore.rules): a longer one could never be
// saved, so the fields refuse more and say why.
inline constexpr int kName = 500;
inline constexpr int kReminderTitle = 500;
inline constexpr int kReminderNote = 5000;

}  // namespace meridale::text_bounds
