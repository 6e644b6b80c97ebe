// What a browser, or anything else on this machine, sends to the sign-in's loopback listener.
// Whatever arrives, the reader waits only while no request line is complete and the request is
// small, decides on the request line alone, and a redirect carries a code or an error, not both.
#include <signin/loopback_request.h>

#include "fuzz_support.h"

using namespace meridale;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray received(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const std::string_view input = fuzz::text(data, size);
  const LoopbackRequest request = readLoopbackRequest(received);
  using Kind = LoopbackRequest::Kind;

  const qsizetype lineEnd = received.indexOf("\r\n");
  if (received.size() > LoopbackRequest::kMaxBytes) {
    fuzz::check(request.kind == Kind::tooLarge, "a large request not refused", input);
    return 0;
  }
  fuzz::check((request.kind == Kind::incomplete) == (lineEnd < 0),
              "waiting with a whole request line, or not waiting without one", input);
  if (request.kind == Kind::redirect) {
    fuzz::check(request.code.has_value() != request.error.has_value(),
                "a redirect with both a code and an error, or neither", input);
  } else {
    fuzz::check(!request.code && !request.error && request.state.isEmpty(),
                "values read from what is no redirect", input);
  }
  if (lineEnd >= 0) {
    const LoopbackRequest line = readLoopbackRequest(received.left(lineEnd + 2));
    fuzz::check(line.kind == request.kind && line.state == request.state &&
                    line.code == request.code && line.error == request.error,
                "the headers after the request line changed the answer", input);
  }
  return 0;
}
