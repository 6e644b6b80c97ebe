// The database rules, row by row: every rule has a row that would change its answer if the
// rule were any looser.
#include <firestore/firebase_firestore.h>
#include <gtest/gtest.h>

#include <map>

#include "firestore_cloud.h"

namespace meridale {
namespace {

using testing::failureCode;
using testing::FirestoreCloud;
using testing::runTask;
using testing::uniqueUid;

// merge is a set with the merge option and arrayUnion is an update of one field. list reads a
// whole collection, listWhere one with a single filter.
enum class Op { get, set, merge, arrayUnion, remove, list, listWhere };

// One request with its expected answer. outcome() puts the world's ids into path and data and
// sends the request as `who`; the test then compares the resulting code with `allowed`.
struct Row {
  const char* who;  // "A", "B" or "" (nobody)
  Op op;
  const char* path;  // a document, or a collection for the lists; {X} names the world's ids
  Json data;         // what is written; for listWhere {field, "==" or "contains", value}
  bool allowed;
};

// Fresh documents for each row: users A and B with uid-long ids, an entity shared by both, one
// of B's alone, B's own entity, reminders of each, and the server's documents.
class World {
 public:
  World() {
    // The lengths matter to the rules: A may create entities/{N} with 20 characters and
    // entities/{B}x with 29, but not entities/{U} with 28, the length of a uid.
    ids_["A"] = padded(uniqueUid("a"), 28);
    ids_["B"] = padded(uniqueUid("b"), 28);
    ids_["U"] = padded(uniqueUid("u"), 28);  // a user without documents yet
    // S is the shared entity, O is B's alone, RA and RB are the reminders of A and B. N, M and RN
    // get no document: rows create N and RN, and ask for M as something missing.
    for (const char* name : {"S", "O", "N", "M", "RA", "RB", "RN"}) {
      ids_[name] = padded(uniqueUid(name), 20);
    }
    // The setup goes through the owner's client because the rules under test would refuse much of
    // it to a user, such as writing configs or changelogs.
    auto owner = FirestoreCloud::instance().ownerClient();
    auto batch = owner->batch();
    // References into the map stay valid while it is used below, since std::map does not move its
    // elements.
    const auto& a = ids_["A"];
    const auto& b = ids_["B"];
    // A gets an account but no onboarding document and no entity of its own, so the rows that set
    // onboarding/{A} and entities/{A} are creates. A set on accounts/{A} replaces an existing
    // document instead.
    batch.set(owner->doc("accounts/" + a), {{"id", a}, {"entityIds", Json::array()}})
        .set(owner->doc("accounts/" + b), {{"id", b}, {"entityIds", Json::array()}})
        .set(owner->doc("onboarding/" + b), {{"signpostsShown", Json::array()}})
        .set(owner->doc("entities/" + b), {{"id", b}, {"users", {b}}})
        .set(owner->doc("entities/" + ids_["S"]), {{"id", ids_["S"]}, {"users", {a, b}}})
        .set(owner->doc("entities/" + ids_["O"]), {{"id", ids_["O"]}, {"users", {b}}})
        .set(owner->doc("reminders/" + ids_["RA"]), {{"id", ids_["RA"]}, {"userId", a}})
        .set(owner->doc("reminders/" + ids_["RB"]), {{"id", ids_["RB"]}, {"userId", b}})
        .set(owner->doc("configs/search"), {{"url", "x"}})
        .set(owner->doc("changelogs/c"), {{"version", "1"}})
        .set(owner->doc("meta/m"), {{"n", 1}});
    // Waits for the commit, so the documents are there before the row's own request is sent.
    runTask(batch.commit());
  }

  // `text` with every {X} replaced by the world's id X.
  std::string fill(std::string text) const {
    for (const auto& [name, id] : ids_) {
      // The braces are part of what is searched for, so {A} is not found inside {RA}.
      const std::string key = "{" + name + "}";
      // The search starts over from the front after each replacement, which ends only as long as
      // no id contains its own key in braces.
      for (auto at = text.find(key); at != std::string::npos; at = text.find(key)) {
        text.replace(at, key.size(), id);
      }
    }
    return text;
  }
  // Walks nested arrays and objects and fills the strings in them. Object keys are left as they
  // are, so a placeholder works only as a value; numbers, booleans and null come back unchanged.
  Json fill(const Json& json) const {
    if (json.is_string()) return fill(json.get<std::string>());
    Json out = json;
    if (json.is_array() || json.is_object()) {
      for (auto it = out.begin(); it != out.end(); ++it) *it = fill(*it);
    }
    return out;
  }

  // at() throws on a name the world does not know, so a mistyped `who` cannot pass as somebody
  // without rights. The empty name stays empty and stands for nobody signed in.
  std::string uid(const std::string& who) const { return who.empty() ? "" : ids_.at(who); }

 private:
  static std::string padded(std::string id, std::size_t size) {
    // resize() also cuts: an id longer than `size` loses its tail, so the part that makes it
    // unique must lie within the first 20 characters.
    id.resize(size, 'x');
    return id;
  }
  std::map<std::string, std::string> ids_;
};

// Builds a new World for each call, so a row that removes or replaces a document cannot change the
// answer of a later one, and rows can be added or reordered freely. The price is one setup commit
// per row.
std::string outcome(const Row& row) {
  const World world;
  auto client = FirestoreCloud::instance().clientAs(world.uid(row.who));
  const std::string path = world.fill(std::string(row.path));
  const Json data = world.fill(row.data);
  switch (row.op) {
    case Op::get:
      // Read from the server, since an answer from the local cache would not pass through the
      // rules.
      return failureCode(client->doc(path).get(Source::server));
    case Op::set:
      return failureCode(client->doc(path).set(data));
    case Op::merge:
      return failureCode(client->doc(path).set(data, SetOptions{.merge = true}));
    case Op::arrayUnion:
      // For this operation data is {field, element}: {"entityIds", "e"} becomes a union of ["e"]
      // into entityIds. The element is wrapped here, so a row gives it bare.
      return failureCode(client->doc(path).update(
          {{data.at(0).get<std::string>(), FieldValue::arrayUnion(Json::array({data.at(1)}))}}));
    case Op::remove:
      return failureCode(client->doc(path).remove());
    case Op::list:
      return failureCode(client->collection(path).get(Source::server));
    // A query is allowed or refused as a whole, by what it could return and not by what it finds.
    // Its filter therefore has to match the rule: users containing A's own id passes, while B's id
    // or a plain list of the collection is refused.
    case Op::listWhere: {
      const auto field = data.at(0).get<std::string>();
      // Only "contains" is told apart; another operator text would run as an equality filter.
      const auto query = data.at(1) == "contains"
                             ? client->collection(path).whereArrayContains(field, data.at(2))
                             : client->collection(path).whereEqualTo(field, data.at(2));
      return failureCode(query.get(Source::server));
    }
  }
  // Matches neither of the two expected codes, so a row that got here would fail whatever its
  // `allowed` says.
  return "unknown op";
}

// The copies are equal, so many(50, "{A}") is a list of 50 entries naming one user. The limits on
// lists count entries, not distinct ones.
Json many(std::size_t count, const Json& item = "x") {
  return Json(std::vector<Json>(count, item));
}

// The letter is one byte in UTF-8, so the length is the same whether characters or bytes are
// counted.
std::string chars(std::size_t count) {
  return std::string(count, 'n');
}

// `base` with extra fields k0, k1, … up to `count` fields in all.
Json fields(std::size_t count, Json base) {
  // The count includes what `base` already holds: fields(24, {{"id", "{A}"}}) adds k0 to k22,
  // which makes 24. A base that already has `count` fields or more is returned unchanged.
  for (std::size_t i = 0; base.size() < count; ++i) base["k" + std::to_string(i)] = 1;
  return base;
}

// A new entity of A's with `extra` over its id and users.
Json newEntity(Json extra) {
  // Acceptable as it stands, so a row that adds one oversized field is refused for that field. A
  // key in `extra` replaces the default whole: giving users drops the {A} entry set here, so the
  // row must name A again if A is to stay a member.
  Json data = {{"id", "{N}"}, {"users", {"{A}"}}};
  data.update(extra);
  return data;
}

// Many limits are held from both sides, as with 24 account fields accepted and 25 refused. A row
// over a limit should keep the rest of its data acceptable, or it would be refused for another
// reason and say nothing about the limit. When a limit in the rules moves, the row at it and the
// row past it have to move together.
TEST(RulesTest, EveryRuleHoldsRowByRow) {
  // The entity at every bound has 12 named fields, id and users included, and fields() adds k0 to
  // k11 to reach 24, so the limits are shown to hold together. Rows on {M} ask for documents that
  // do not exist: a signed-in user gets "ok" for reading or removing one, while nobody signed in
  // is refused.
  const std::vector<Row> rows = {
      // Nobody signed in: the search configuration only.
      {"", Op::get, "accounts/{A}", nullptr, false},
      {"", Op::get, "entities/{M}", nullptr, false},
      {"", Op::get, "reminders/{M}", nullptr, false},
      {"", Op::get, "configs/search", nullptr, true},
      {"", Op::list, "configs", nullptr, true},
      {"", Op::get, "changelogs/c", nullptr, false},
      {"", Op::list, "changelogs", nullptr, false},
      {"", Op::get, "meta/m", nullptr, false},
      {"", Op::set, "entities/{N}", {{"id", "{N}"}, {"users", Json::array()}}, false},
      {"", Op::remove, "entities/{M}", nullptr, false},
      {"", Op::remove, "reminders/{M}", nullptr, false},
      // Accounts and onboarding: the user's own.
      {"A", Op::get, "accounts/{A}", nullptr, true},
      {"A", Op::get, "accounts/{B}", nullptr, false},
      {"A", Op::set, "accounts/{B}", {{"id", "{B}"}}, false},
      {"A", Op::merge, "accounts/{B}", {{"name", "x"}}, false},
      {"A", Op::arrayUnion, "accounts/{B}", {"entityIds", "e"}, false},
      {"A", Op::remove, "accounts/{B}", nullptr, false},
      {"A", Op::merge, "accounts/{A}", {{"name", "Ann"}, {"tags", {{"e", {"t"}}}}}, true},
      {"A", Op::arrayUnion, "accounts/{A}", {"entityIds", "e"}, true},
      {"A", Op::merge, "accounts/{A}", {{"name", chars(501)}}, false},
      {"A", Op::merge, "accounts/{A}", {{"entityIds", many(5001)}}, false},
      {"A", Op::set, "accounts/{A}", fields(24, {{"id", "{A}"}}), true},
      {"A", Op::set, "accounts/{A}", fields(25, {{"id", "{A}"}}), false},
      {"A", Op::merge, "accounts/{A}", {{"email", chars(321)}}, false},
      {"A", Op::merge, "accounts/{A}", {{"tags", fields(5001, Json::object())}}, false},
      {"A", Op::remove, "accounts/{A}", nullptr, true},
      {"A", Op::list, "accounts", nullptr, false},
      {"A", Op::listWhere, "accounts", {"id", "==", "{A}"}, false},
      {"A", Op::get, "onboarding/{B}", nullptr, false},
      {"A", Op::set, "onboarding/{B}", {{"signpostsShown", Json::array()}}, false},
      {"A", Op::set, "onboarding/{A}", {{"signpostsShown", {"home"}}}, true},
      {"A", Op::set, "onboarding/{A}", {{"signpostsShown", many(201)}}, false},
      {"A", Op::set, "onboarding/{A}", fields(9, Json::object()), false},
      {"A", Op::get, "onboarding/{A}", nullptr, true},
      // Entities: the own one, generated ids, shared ones.
      {"A", Op::set, "entities/{A}", {{"id", "{A}"}, {"users", {"{A}"}}}, true},
      {"A", Op::set, "entities/{N}", {{"id", "{N}"}, {"users", {"{A}"}}}, true},
      {"A", Op::set, "entities/{N}", {{"id", "{N}"}, {"users", {"{B}"}}}, false},
      {"A", Op::set, "entities/{N}", {{"id", "{M}"}, {"users", {"{A}"}}}, false},
      {"A", Op::set, "entities/{A}", {{"id", "{B}"}, {"users", {"{A}"}}}, false},
      // Another user's own-entity id, before that user made it.
      {"A", Op::set, "entities/{U}", {{"id", "{U}"}, {"users", {"{A}"}}}, false},
      {"A", Op::set, "entities/{B}x", {{"id", "{B}x"}, {"users", {"{A}"}}}, true},
      {"A", Op::set, "accounts/{A}", {{"id", "{A}"}}, true},
      // A new entity at every bound at once, then one over each bound.
      {"A", Op::set, "entities/{N}",
       fields(24, newEntity({{"name", chars(500)},
                             {"photoUrl", chars(2048)},
                             {"colorKey", chars(64)},
                             {"iconKey", chars(64)},
                             {"owner", chars(128)},
                             {"users", many(50, "{A}")},
                             {"teams", many(50)},
                             {"associations", many(50)},
                             {"roles", fields(50, Json::object())},
                             {"invitations", fields(50, Json::object())},
                             {"userLocation", fields(16, Json::object())}})),
       true},
      {"A", Op::set, "entities/{N}", fields(25, newEntity(Json::object())), false},
      {"A", Op::set, "entities/{N}", newEntity({{"name", chars(501)}}), false},
      {"A", Op::set, "entities/{N}", newEntity({{"photoUrl", chars(2049)}}), false},
      {"A", Op::set, "entities/{N}", newEntity({{"colorKey", chars(65)}}), false},
      {"A", Op::set, "entities/{N}", newEntity({{"iconKey", chars(65)}}), false},
      {"A", Op::set, "entities/{N}", newEntity({{"owner", chars(129)}}), false},
      {"A", Op::set, "entities/{N}", newEntity({{"users", many(51, "{A}")}}), false},
      {"A", Op::set, "entities/{N}", newEntity({{"teams", many(51)}}), false},
      {"A", Op::set, "entities/{N}", newEntity({{"associations", many(51)}}), false},
      {"A", Op::set, "entities/{N}", newEntity({{"roles", fields(51, Json::object())}}), false},
      {"A", Op::set, "entities/{N}", newEntity({{"invitations", fields(51, Json::object())}}),
       false},
      {"A", Op::set, "entities/{N}", newEntity({{"userLocation", fields(17, Json::object())}}),
       false},
      {"A", Op::set, "entities/{A}", newEntity({{"id", "{A}"}, {"name", chars(501)}}), false},
      {"B", Op::remove, "entities/{B}", nullptr, true},
      {"A", Op::get, "entities/{B}", nullptr, false},
      {"A", Op::get, "entities/{S}", nullptr, true},
      {"A", Op::get, "entities/{O}", nullptr, false},
      {"A", Op::get, "entities/{M}", nullptr, true},
      {"A", Op::merge, "entities/{S}", {{"id", "{S}"}, {"name", "Shared"}}, true},
      {"A", Op::merge, "entities/{S}", {{"id", "{M}"}}, false},
      {"A", Op::merge, "entities/{O}", {{"id", "{O}"}, {"name", "x"}}, false},
      {"A", Op::arrayUnion, "entities/{S}", {"users", "c"}, true},
      {"A", Op::arrayUnion, "entities/{O}", {"users", "{A}"}, false},
      {"A", Op::merge, "entities/{S}", {{"id", "{S}"}, {"users", many(49, "{A}")}}, true},
      {"A", Op::merge, "entities/{S}", {{"id", "{S}"}, {"users", many(51, "{A}")}}, false},
      {"A", Op::merge, "entities/{S}", {{"id", "{S}"}, {"name", chars(501)}}, false},
      {"A", Op::merge, "entities/{S}", {{"id", "{S}"}, {"associations", many(51)}}, false},
      {"A", Op::merge, "entities/{S}", {{"id", "{S}"}, {"photoUrl", chars(2049)}}, false},
      {"A", Op::merge, "entities/{S}", {{"id", "{S}"}, {"teams", many(51)}}, false},
      {"A",
       Op::merge,
       "entities/{S}",
       {{"id", "{S}"}, {"roles", fields(51, Json::object())}},
       false},
      {"A", Op::set, "entities/{S}", fields(24, {{"id", "{S}"}, {"users", {"{A}"}}}), true},
      {"A", Op::set, "entities/{S}", fields(25, {{"id", "{S}"}, {"users", {"{A}"}}}), false},
      {"A", Op::remove, "entities/{S}", nullptr, true},
      {"A", Op::remove, "entities/{O}", nullptr, false},
      {"A", Op::remove, "entities/{M}", nullptr, true},
      {"A", Op::listWhere, "entities", {"users", "contains", "{A}"}, true},
      {"A", Op::listWhere, "entities", {"users", "contains", "{B}"}, false},
      {"A", Op::list, "entities", nullptr, false},
      // Reminders: the user's own, by "userId".
      {"A", Op::set, "reminders/{RN}", {{"id", "{RN}"}, {"userId", "{A}"}}, true},
      {"A", Op::set, "reminders/{RN}", {{"id", "{RN}"}, {"userId", "{B}"}}, false},
      {"A", Op::set, "reminders/{RN}", {{"userId", "{A}"}, {"note", chars(5001)}}, false},
      {"A", Op::set, "reminders/{RN}", {{"userId", "{A}"}, {"title", chars(501)}}, false},
      {"A", Op::set, "reminders/{RN}", fields(24, {{"userId", "{A}"}}), true},
      {"A", Op::set, "reminders/{RN}", fields(25, {{"userId", "{A}"}}), false},
      {"A", Op::merge, "reminders/{RA}", {{"scheduledLocallyBy", many(51)}}, false},
      {"A", Op::get, "reminders/{RA}", nullptr, true},
      {"A", Op::get, "reminders/{RB}", nullptr, false},
      {"A", Op::get, "reminders/{M}", nullptr, true},
      {"A", Op::merge, "reminders/{RA}", {{"title", "Call"}}, true},
      {"A", Op::merge, "reminders/{RA}", {{"userId", "{B}"}}, false},
      {"A", Op::merge, "reminders/{RB}", {{"userId", "{A}"}}, false},
      {"A", Op::arrayUnion, "reminders/{RA}", {"scheduledLocallyBy", "pc"}, true},
      {"A", Op::remove, "reminders/{RA}", nullptr, true},
      {"A", Op::remove, "reminders/{RB}", nullptr, false},
      {"A", Op::remove, "reminders/{M}", nullptr, true},
      {"A", Op::listWhere, "reminders", {"userId", "==", "{A}"}, true},
      {"A", Op::listWhere, "reminders", {"userId", "==", "{B}"}, false},
      {"A", Op::list, "reminders", nullptr, false},
      // The server's own documents: read-only.
      {"A", Op::get, "changelogs/c", nullptr, true},
      {"A", Op::list, "changelogs", nullptr, true},
      {"A", Op::get, "meta/m", nullptr, true},
      {"A", Op::list, "meta", nullptr, true},
      {"A", Op::set, "configs/search", {{"url", "y"}}, false},
      {"A", Op::set, "changelogs/c", {{"version", "2"}}, false},
      {"A", Op::merge, "meta/m", {{"n", 2}}, false},
      {"A", Op::remove, "meta/m", nullptr, false},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    const auto code = outcome(row);
    // The code must match exactly: a refused row that fails with anything other than
    // permission-denied, such as an unreachable emulator, is a failure too. EXPECT lets the
    // remaining rows run, so one pass reports all the rows that differ.
    EXPECT_EQ(code, row.allowed ? "ok" : "permission-denied")
        << "row " << i << ": " << row.who << " on " << row.path << " "
        << row.data.dump().substr(0, 80);
  }
}

}  // namespace
}  // namespace meridale
