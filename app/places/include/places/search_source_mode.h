#pragma once

#include <string_view>

namespace meridale {

// Which search endpoint serves a search; the label prefixes its log lines.
enum class SearchSourceMode { lite, full };

constexpr std::string_view label(SearchSourceMode mode) {
  return mode == SearchSourceMode::full ? "Full" : "Lite";
}

}  // namespace meridale
