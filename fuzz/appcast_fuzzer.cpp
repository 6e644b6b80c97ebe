// An appcast as the download host serves it, read for Linux. The reader refuses with
// AppcastFormatError only, and every item it gives has a version, a length that is not negative
// and is meant for Linux or every platform.
#include <updates/appcast.h>
#include <updates/semantic_version.h>

#include <exception>

#include "fuzz_support.h"

using namespace meridale;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray xml(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  std::vector<AppcastItem> items;
  try {
    items = parseAppcast(xml, "linux");
  } catch (const AppcastFormatError&) {
    return 0;
  }
  for (const AppcastItem& item : items) {
    fuzz::check(!item.versionString.empty(), "an item without a version");
    fuzz::check(!item.length || *item.length >= 0, "a negative length");
    fuzz::check(item.os.empty() || item.os == "linux", "an item for another platform", item.os);
    // The updater reads each version; a bad one is refused by type only.
    try {
      SemanticVersion::parse(item.versionString);
    } catch (const VersionFormatError&) {
    }
  }
  return 0;
}
