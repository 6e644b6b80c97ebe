/*
 * Prints a zone's id, adding the name and raw value only where they differ.
 */
#include "local_timezone/named_local_timezone.h"

namespace meridale {

std::string NamedLocalTimezone::toString() const {
  std::string out = "NamedLocalTimezone(" + id_;
  if (name_ != id_) out += ", name: " + name_;
  if (raw() != name_) out += ", raw: " + raw();
  return out + ")";
}

}  // namespace meridale
