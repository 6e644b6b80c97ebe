// The document database client's decoding of what the server sends and of what its cache keeps.
// The first byte picks the reader:
// 'd' — a Document message: its snapshot's data converts to protocol values and back unchanged;
// 'l' — a Listen response: its documents as above, its read time through the version text, a
//       deleted or removed document's name read as its path and cached as missing;
// 'r' — a cached document record: one that reads writes back to a record that reads the same;
// 'w' — the stored record of pending writes: refused with an exception of the JSON reader or
//       std::invalid_argument (the cache then drops it), or read and written back unchanged.
#include <google/firestore/v1/firestore.pb.h>
#include <nlohmann/json.hpp>

#include <exception>
#include <stdexcept>
#include <string>

#include "fuzz_support.h"
#include "local_store.h"
#include "protocol.h"

using namespace meridale;
using namespace meridale::firestore_detail;
namespace v1 = google::firestore::v1;

namespace {

const std::string kRoot = "projects/demo-meridale/databases/(default)/documents";

// Equal as JSON text: a NaN the server sends has no JSON form and is compared (and cached) as
// null.
bool same(const Json& a, const Json& b) {
  return a.dump() == b.dump();
}

void checkDocument(const v1::Document& document) {
  const DocumentSnapshot snapshot = toSnapshot(document, kRoot);
  fuzz::check(snapshot.data.is_object(), "document data is no object");
  fuzz::check(same(fromValue(toValue(snapshot.data)), snapshot.data),
              "document data changed through protocol values");
  const Version version = versionOf(snapshot.updateTime);
  fuzz::check(versionText(version) == snapshot.updateTime, "update time changed through its text");
  const auto cached = documentFromRecord(snapshot.path, documentRecord(snapshot));
  fuzz::check(cached && same(cached->data, snapshot.data) && cached->id == snapshot.id &&
                  cached->updateTime == snapshot.updateTime,
              "cached document reads back changed");
}

// A document the server says is gone is cached as missing under its path.
void checkGone(const std::string& name) {
  const std::string path = relativePath(name, kRoot);
  if (name.size() > kRoot.size() + 1 && name.compare(0, kRoot.size() + 1, kRoot + "/") == 0)
    fuzz::check(kRoot + "/" + path == name, "a document name read as another path", name);
  const DocumentSnapshot missing = missingSnapshot(path);
  const auto cached = documentFromRecord(path, documentRecord(missing));
  fuzz::check(cached && !cached->exists && cached->path == path && cached->id == missing.id,
              "a missing document reads back changed", name);
}

void checkListen(const v1::ListenResponse& response) {
  if (response.has_document_change()) checkDocument(response.document_change().document());
  if (response.has_document_delete()) checkGone(response.document_delete().document());
  if (response.has_document_remove()) checkGone(response.document_remove().document());
  if (response.has_target_change() && response.target_change().has_read_time()) {
    const auto& time = response.target_change().read_time();
    const Version version{time.seconds(), time.nanos()};
    fuzz::check(versionOf(versionText(version)) == version, "read time changed through its text");
  }
}

void checkRecord(std::string_view text) {
  const auto snapshot = documentFromRecord("c/d", text);
  if (!snapshot) return;
  const auto again = documentFromRecord("c/d", documentRecord(*snapshot));
  fuzz::check(again && same(again->data, snapshot->data) && again->id == snapshot->id &&
                  again->exists == snapshot->exists && again->updateTime == snapshot->updateTime,
              "cached document record reads back changed");
}

void checkWrites(std::string_view text) {
  std::vector<DocumentWrite> writes;
  try {
    writes = writesFromJson(Json::parse(text));
  } catch (const nlohmann::json::exception&) {
    return;
  } catch (const std::invalid_argument&) {  // an unknown code or an empty field path
    return;
  }
  fuzz::check(writesFromJson(Json::parse(writesToJson(writes).dump())) == writes,
              "pending writes read back changed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const auto input = fuzz::text(data + 1, size - 1);
  try {
    switch (data[0]) {
      case 'd': {
        v1::Document document;
        if (document.ParseFromArray(input.data(), static_cast<int>(input.size())))
          checkDocument(document);
        break;
      }
      case 'l': {
        v1::ListenResponse response;
        if (response.ParseFromArray(input.data(), static_cast<int>(input.size())))
          checkListen(response);
        break;
      }
      case 'r':
        checkRecord(input);
        break;
      case 'w':
        checkWrites(input);
        break;
    }
  } catch (const std::exception& error) {
    fuzz::fail("document database decoding threw", error.what());
  }
  return 0;
}
