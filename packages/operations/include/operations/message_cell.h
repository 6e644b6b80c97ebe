#pragma once

#include <optional>
#include <string>

namespace meridale {

// Where code running on behalf of one load or subscription may leave a message for its
// success state. Each run gets a fresh cell.
struct MessageCell {
  std::optional<std::string> message;
};

}  // namespace meridale
