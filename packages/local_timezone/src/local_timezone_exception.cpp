/*
 * Composes the exception's text once, at construction. The text is made from platform_ and
 * reason_, so both must be initialized before text_.
 */
#include "local_timezone/local_timezone_exception.h"

namespace meridale {

LocalTimezoneUnavailableException::LocalTimezoneUnavailableException(std::string platform,
                                                                     std::string reason)
    : platform_(std::move(platform)), reason_(std::move(reason)), text_(toString()) {}

std::string LocalTimezoneUnavailableException::message() const {
  return "No IANA timezone could be resolved on " + platform_ + ": " + reason_;
}

}  // namespace meridale
