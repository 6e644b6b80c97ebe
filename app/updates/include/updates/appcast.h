#pragma once

#include <QByteArray>

#include <stdexcept>
#include <vector>

#include "updates/update_event.h"

namespace meridale {

// The namespace of our appcast's own attributes on RSS 2.0 items and enclosures.
inline constexpr char kAppcastNamespace[] = "urn:meridale:appcast";

class AppcastFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The items of an appcast: RSS 2.0, one <item> per release with <title>, <pubDate> and one or
// more <enclosure url length type m:version m:signature m:os> (m: kAppcastNamespace); an
// enclosure without m:os serves every platform, and an item's m:version may also be given on
// the item as <m:version>. m:signature signs the version, the file name of the url and the
// file's bytes together (releaseStatement). Items without an enclosure or a version are left
// out. Throws AppcastFormatError when the text is not well-formed XML.
std::vector<AppcastItem> parseAppcast(const QByteArray& xml, const std::string& os);

}  // namespace meridale
