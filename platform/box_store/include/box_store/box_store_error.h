#pragma once

#include <stdexcept>
#include <string>

namespace meridale {

// A failure of the box store's database: opening, reading or writing.
class BoxStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace meridale
