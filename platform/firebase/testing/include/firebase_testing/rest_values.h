#pragma once

#include <records/json.h>

namespace meridale::testing {

// A JSON value in the document database's REST form ({"stringValue": "…"}, {"mapValue":
// {"fields": …}}, …), for tests and benchmarks that write to or read from the emulator over HTTP.
Json toRestValue(const Json& value);
// The plain JSON of a REST value; timestamps come back as their text, unknown kinds as null.
Json fromRestValue(const Json& value);
// The plain JSON object of a document's "fields".
Json fromRestFields(const Json& fields);

}  // namespace meridale::testing
