#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace meridale {

// The document id of a typed version: the text without surrounding blanks when that is a
// semantic version (major.minor.patch[-pre-release][+build]), else none. Ids like "1.2/3", "..",
// "" or "a b" would address another document or none at all.
std::optional<std::string> changelogVersionId(std::string_view typed);

}  // namespace meridale
