// Version texts from appcasts and the server's minimum version: two texts split at the first
// line feed. Each is refused with VersionFormatError only; what is read writes back and reads
// again to the same version; the order of two versions is the same both ways round.
#include <updates/semantic_version.h>

#include <optional>
#include <string>

#include "fuzz_support.h"

using namespace meridale;

namespace {

std::optional<SemanticVersion> read(std::string_view text) {
  std::optional<SemanticVersion> version;
  try {
    version = SemanticVersion::parse(text);
  } catch (const VersionFormatError&) {
    return std::nullopt;
  }
  const std::string written = version->toString();
  const SemanticVersion again = SemanticVersion::parse(written);
  fuzz::check(again == *version && again.toString() == written, "version read back changed",
              written);
  fuzz::check((*version <=> *version) == std::strong_ordering::equal, "a version unequal to itself",
              written);
  return version;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::text(data, size);
  const std::size_t split = input.find('\n');
  const auto a = read(input.substr(0, split));
  if (split == std::string_view::npos) return 0;
  const auto b = read(input.substr(split + 1));
  if (!a || !b) return 0;
  const auto forward = *a <=> *b;
  const auto backward = *b <=> *a;
  fuzz::check((forward < 0) == (backward > 0) && (forward == 0) == (backward == 0),
              "order differs by direction", input);
  return 0;
}
