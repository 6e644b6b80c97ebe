/*
 * Checks how an Entity is read from JSON, written back, compared, copied and shown. The JSON tests
 * parse a base text, patch some keys and pass it through read(), which supplies a fixed clock;
 * they then check the written dump or the class and key of the DecodingError. Further tests cover
 * sharing of location objects during a bulk read and the repair of records stored without
 * userLocation. The EntityValueTest fixture builds entities directly, without JSON, for equality,
 * copyWith, display sources and createId.
 */
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <core/location/geo_name_model.h>
#include <core/location/timezone_model.h>
#include <core/model/entity.h>
#include <records/shared_reads.h>
#include <records_testing/fake_clock.h>

namespace meridale {
namespace {

// One clock serves all reads made through read(). It matters for more than the time: the bulk read
// test shows that locations read under different clocks are not shared.
const FakeClock kClock = FakeClock::atMillis(1'773'144'000'000);

Entity read(const Json& json) {
  return Entity::fromJson(json, kClock);
}

// Holds just the keys needed for a successful read, so the tests below can patch or erase one key
// and know that the failure comes from that change.
const char* kMinimal = R"({"id":"e1","owner":"u1","roles":{"u1":"owner"},)"
                       R"("userLocation":{"type":"timezone","timezone":"Europe/Paris"}})";

// Every key is present in stored order, so the text is its own expected output. The name comes
// from github and the picture from contact, two different associations, which shows that the two
// sources are chosen independently.
const char* kFull =
    R"({"owner":"u1","users":["u1","u2"],"roles":{"u1":"owner","u2":"editor"},"teams":["t"],)"
    R"("public":true,"invitations":{"i1":"viewer"},"id":"e1","name":"Ann","colorKey":"red",)"
    R"("iconKey":"star","photoUrl":"https://p/1","associations":[{"id":"c1","type":"contactInfo",)"
    R"("name":"Ann C","photoUrl":"https://c/1","platformOrigin":"iOS","emails":["a@x"],)"
    R"("phoneNumbers":[]},{"id":"g1","type":"github","name":"Ann G","photoUrl":null,)"
    R"("username":"ann"}],"userLocation":{"type":"timezone","latitude":48.85,"longitude":2.35,)"
    R"("timezone":"Europe/Paris"},"photoSource":"contact","nameSource":"github"})";

// Every key, null where allowed, written back in the stored order.
TEST(EntityJsonTest, WritesEveryKeyInOrderAndRoundTrips) {
  // Absent optional keys are still written: lists and maps come out empty, texts and coordinates
  // as null, public as false, and the two sources as icon and custom.
  const Entity minimal = read(Json::parse(kMinimal));
  EXPECT_EQ(minimal.toJson().dump(),
            R"({"owner":"u1","users":[],"roles":{"u1":"owner"},"teams":[],"public":false,)"
            R"("invitations":{},"id":"e1","name":null,"colorKey":null,"iconKey":null,)"
            R"("photoUrl":null,"associations":[],"userLocation":{"type":"timezone",)"
            R"("latitude":null,"longitude":null,"timezone":"Europe/Paris"},)"
            R"("photoSource":"icon","nameSource":"custom"})");

  const Entity full = read(Json::parse(kFull));
  EXPECT_EQ(full.toJson().dump(), Json::parse(kFull).dump());
  EXPECT_EQ(read(full.toJson()), full);
  EXPECT_EQ(full.associations().size(), 2u);
  EXPECT_TRUE(full.isPublic());
  EXPECT_EQ(full.displayName(), "Ann G");
  EXPECT_EQ(full.displayPhotoUrl(), "https://c/1");
}

// Older role words are accepted on reading and normalised on writing, so the written text can
// differ from the stored one. Null for users' sibling collections teams and invitations means
// empty, and null for public means false, although null roles are refused in the failure table
// below.
TEST(EntityJsonTest, RolesSetsAndSourcesReadAsStored) {
  Json json = Json::parse(kMinimal);
  // A braced list of pairs that each start with a string becomes a JSON object, while the plain
  // list of strings for users becomes an array.
  json["roles"] = {
      {"a", "owner"}, {"b", "admin"}, {"c", "editor"}, {"d", "viewer"}, {"e", "member"}};
  json["users"] = {"a", "a", "b"};
  json["teams"] = nullptr;
  json["invitations"] = nullptr;
  json["public"] = nullptr;
  const Entity entity = read(json);
  // Five stored words map onto three roles: owner and admin both become admin, member and viewer
  // both become viewer.
  EXPECT_EQ(entity.roles(), (Roles{{"a", Role::admin},
                                   {"b", Role::admin},
                                   {"c", Role::editor},
                                   {"d", Role::viewer},
                                   {"e", Role::viewer}}));
  const Json written = entity.toJson();
  // Admin is written as "owner", so "b" goes in as "admin" and comes out as "owner". Reading that
  // again gives the same role, so nothing is lost by a second round trip.
  EXPECT_EQ(written["roles"].dump(),
            R"({"a":"owner","b":"owner","c":"editor","d":"viewer","e":"viewer"})");
  // Users form a set, so the repeated "a" is written once.
  EXPECT_EQ(written["users"].dump(), R"(["a","b"])");
  EXPECT_TRUE(entity.teams().empty());
  EXPECT_TRUE(entity.invitations().empty());
  EXPECT_FALSE(entity.isPublic());
  EXPECT_EQ(entity.photoSource(), PhotoSource::icon);
  EXPECT_EQ(entity.nameSource(), NameSource::custom);
}

// Each row damages the minimal record in one way, except the order rows, which damage two keys to
// show which is read first. A list or location of the wrong shape or unknown type is blamed on
// Entity; once the type is known, a bad key inside is blamed on that type, such as SlackLink and
// teamId.
TEST(EntityJsonTest, FirstFailingKeyNamesTheRecordThatFailed) {
  using Patch = std::function<void(Json&)>;
  // The key pointer and the value are captured by copy because the patch runs later, in the loop,
  // after this call's parameters are gone.
  const auto set = [](const char* key, Json value) -> Patch {
    return [=](Json& json) { json[key] = value; };
  };
  const auto erase = [](const char* key) -> Patch { return [=](Json& json) { json.erase(key); }; };
  const struct {
    const char* what;
    Patch patch;
    const char* className;
    const char* key;
  } cases[] = {
      {"id missing", erase("id"), "Entity", "id"},
      {"id null", set("id", nullptr), "Entity", "id"},
      {"owner not text", set("owner", 1), "Entity", "owner"},
      {"name not text", set("name", 1), "Entity", "name"},
      {"location null", set("userLocation", nullptr), "Entity", "userLocation"},
      {"location not an object", set("userLocation", "Europe/Paris"), "Entity", "userLocation"},
      {"location of unknown type", set("userLocation", {{"type", "planet"}}), "Entity",
       "userLocation"},
      {"location kind's own key", set("userLocation", {{"type", "timezone"}, {"timezone", 5}}),
       "TimezoneModel", "timezone"},
      {"colorKey", set("colorKey", true), "Entity", "colorKey"},
      {"iconKey", set("iconKey", Json::array()), "Entity", "iconKey"},
      {"photoUrl", set("photoUrl", 2.5), "Entity", "photoUrl"},
      {"associations not a list", set("associations", Json::object()), "Entity", "associations"},
      {"association not an object", set("associations", {"x"}), "Entity", "associations"},
      {"association without type", set("associations", {{{"id", "1"}}}), "Entity", "associations"},
      {"association of unknown type", set("associations", {{{"type", "email"}}}), "Entity",
       "associations"},
      {"association kind's own key",
       set("associations", {{{"type", "slack"}, {"id", "U"}, {"name", "S"}, {"teamId", 3}}}),
       "SlackLink", "teamId"},
      {"photoSource", set("photoSource", "photo"), "Entity", "photoSource"},
      {"nameSource", set("nameSource", 1), "Entity", "nameSource"},
      {"teams element", set("teams", {1}), "Entity", "teams"},
      {"users not a list", set("users", "u1"), "Entity", "users"},
      {"roles missing", erase("roles"), "Entity", "roles"},
      {"roles null", set("roles", nullptr), "Entity", "roles"},
      {"role not text", set("roles", {{"u1", 1}}), "Entity", "roles"},
      {"public", set("public", "yes"), "Entity", "public"},
      {"invitations not an object", set("invitations", Json::array()), "Entity", "invitations"},
      {"invitation not text", set("invitations", {{"i", nullptr}}), "Entity", "invitations"},
      // The reading order: "id" before everything, "name" before "userLocation".
      {"order", [](Json& j) { j.erase("id"), j["name"] = 1; }, "Entity", "id"},
      {"order 2", [](Json& j) { j["name"] = 1, j["userLocation"] = nullptr; }, "Entity", "name"},
      {"order 3", [](Json& j) { j["owner"] = 1, j["nameSource"] = "x"; }, "Entity", "nameSource"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The base is parsed afresh for each row, so one row's damage cannot reach the next.
    Json json = Json::parse(kMinimal);
    c.patch(json);
    try {
      read(json);
      ADD_FAILURE() << "read without error";
    } catch (const DecodingError& e) {
      EXPECT_EQ(e.className(), c.className);
      EXPECT_EQ(e.key(), c.key);
    }
  }
}

// The error's cause must list the accepted codes in this order, so that a bad stored value can be
// understood from the message alone.
TEST(EntityJsonTest, UnknownSourceCodeListsTheSupportedOnes) {
  Json json = Json::parse(kMinimal);
  json["photoSource"] = "photo";
  try {
    read(json);
    FAIL() << "read without error";
  } catch (const DecodingError& e) {
    EXPECT_NE(e.cause().find("icon, custom, contact, slack, discord, github"), std::string::npos)
        << e.cause();
  }
}

// Here == on userLocation() compares pointers, so equality means one shared object and not merely
// equal content. Content is compared only where the pointers are dereferenced.
TEST(EntityJsonTest, ABulkReadSharesOneLocationAmongRecordsStoredWithIt) {
  // Yields the minimal record as text with its location replaced, so that two records built from
  // the same argument hold identical location JSON.
  const auto location = [](const char* text) {
    Json json = Json::parse(kMinimal);
    json["userLocation"] = Json::parse(text);
    return json.dump();
  };
  const std::string paris = location(R"({"type":"timezone","timezone":"Europe/Paris"})");
  const std::string tokyo = location(R"({"type":"timezone","timezone":"Asia/Tokyo"})");
  const std::string placed =
      location(R"({"type":"timezone","timezone":"Europe/Paris","latitude":48.85})");
  // The parsed text is destroyed when this returns, so the entity has to outlive the JSON it was
  // read from.
  const auto parse = [](const std::string& text) {
    const ParsedJson parsed(text);
    return Entity::fromJson(*parsed.root(), kClock);
  };
  // Both temporaries live until the end of the statement, so the two addresses cannot coincide by
  // reuse of freed memory.
  EXPECT_NE(parse(paris).userLocation(), parse(paris).userLocation());  // outside a bulk read
  std::vector<Entity> read;
  {
    // Sharing lasts as long as this object lives. The inner braces end it before the checks, which
    // also shows that shared locations stay valid afterwards through the entities holding them.
    const SharedReads shared;
    for (const auto* text : {&paris, &tokyo, &paris, &placed, &paris}) read.push_back(parse(*text));
  }
  // Records 0, 2 and 4 were stored with the same Paris location and share one object, even with
  // other locations read in between.
  EXPECT_EQ(read[0].userLocation(), read[2].userLocation());
  EXPECT_EQ(read[0].userLocation(), read[4].userLocation());
  EXPECT_NE(read[0].userLocation(), read[1].userLocation());
  // The zone is the same, but record 3 also stores a latitude. Sharing by zone name alone would
  // hand it a location without coordinates or give the others one they never had.
  EXPECT_NE(read[0].userLocation(), read[3].userLocation());
  // A read outside the bulk scope makes a separate object, yet one of equal value, so sharing does
  // not change what is read.
  EXPECT_EQ(*read[0].userLocation(), *parse(paris).userLocation());
  EXPECT_EQ(read[3].userLocation()->latitude(), 48.85);
  EXPECT_NE(parse(paris).userLocation(), read[0].userLocation());  // the read is over
  // A location of another clock is its own.
  const FakeClock other = FakeClock::atMillis(1'000);
  // The same parsed record is read twice inside one sharing scope with only the clock changed, so
  // the clock must be the reason for the two objects.
  const SharedReads shared;
  const ParsedJson parsed(paris);
  EXPECT_NE(Entity::fromJson(*parsed.root(), kClock).userLocation(),
            Entity::fromJson(*parsed.root(), other).userLocation());
}

// A record without userLocation is repaired from its city object. The city wins over timeZoneName:
// the result is in Europe/Paris although the record also names Asia/Tokyo.
TEST(EntityLegacyTest, CityObjectBecomesAPlaceWithoutTouchingTheCallersMap) {
  const Json json = Json::parse(
      R"({"id":"e1","owner":"u1","roles":{"u1":"owner"},"city":{"geoname_id":2988507,)"
      R"("name":"Paris","country_code":"FR","timezone":"Europe/Paris"},"timeZoneName":"Asia/Tokyo"})");
  const Json before = json;
  const Entity entity = read(json);
  // The cast gives null if the repair produced another kind of location, and the assertion then
  // stops the test before the pointer is used.
  const auto* place = dynamic_cast<const GeoNameModel*>(entity.userLocation().get());
  ASSERT_NE(place, nullptr);
  EXPECT_EQ(place->timezone(), "Europe/Paris");
  EXPECT_EQ(place->placeName(), "Paris");
  // The repair must work on its own data. Had it added userLocation or removed city in the
  // argument, this comparison with the earlier copy would fail.
  EXPECT_EQ(json, before);
}

// With no city, the zone name alone is enough for a location. Coordinates stay empty rather than
// being filled in as zero, which would be a real place on the map.
TEST(EntityLegacyTest, BareZoneNameBecomesAZoneWithoutCoordinates) {
  const Json json =
      Json::parse(R"({"id":"e1","owner":"u1","roles":{},"timeZoneName":"Europe/Paris"})");
  const Json before = json;
  const Entity entity = read(json);
  const auto* zone = dynamic_cast<const TimezoneModel*>(entity.userLocation().get());
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->timezone(), "Europe/Paris");
  EXPECT_FALSE(zone->latitude());
  EXPECT_FALSE(zone->longitude());
  EXPECT_EQ(json, before);
}

// Repair depends on the key being absent. The first row offers both a usable city and a zone name,
// yet its null userLocation still fails. In the second row, a city that is plain text and a null
// zone name give nothing to build from.
TEST(EntityLegacyTest, OnlyAMissingLocationIsRepaired) {
  const struct {
    const char* in;
    const char* key;
  } cases[] = {
      // A null location is not repaired.
      {R"({"id":"e1","owner":"u1","roles":{},"userLocation":null,"timeZoneName":"Europe/Paris",)"
       R"("city":{"geoname_id":1,"name":"P","country_code":"FR","timezone":"Europe/Paris"}})",
       "userLocation"},
      // Nothing to repair from.
      {R"({"id":"e1","owner":"u1","roles":{},"city":"Paris","timeZoneName":null})", "userLocation"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    try {
      read(Json::parse(c.in));
      ADD_FAILURE() << "read without error";
    } catch (const DecodingError& e) {
      EXPECT_EQ(e.className(), "Entity");
      EXPECT_EQ(e.key(), c.key);
    }
  }
  // A zone name that is not text fails before the strict reader.
  EXPECT_THROW(read(Json::parse(R"({"id":"e1","owner":"u1","roles":{},"timeZoneName":5})")),
               Json::type_error);
}

// GoogleTest builds a new fixture for each test, so these objects are not carried from one test to
// another. The two contacts differ in name and picture so that a test can tell which of them was
// picked.
class EntityValueTest : public ::testing::Test {
 protected:
  LocationModelPtr paris = std::make_shared<TimezoneModel>("Europe/Paris");
  AssociationPtr contact1 =
      std::make_shared<ContactLink>("c1", "Contact One", "https://c/1", ContactPlatformOrigin::iOS);
  AssociationPtr contact2 = std::make_shared<ContactLink>("c2", "Contact Two", "https://c/2",
                                                          ContactPlatformOrigin::android);
  AssociationPtr slack = std::make_shared<SlackLink>("s", "Slack Name", "https://s");

  // Supplies an id and a location only where the caller gave none, so a test names just the fields
  // it cares about. Owner, users and roles are the same in each result, which leaves the named
  // fields as the sole difference.
  Entity make(Entity::Fields fields = {}) const {
    if (fields.id.empty()) fields.id = "e1";
    if (!fields.userLocation) fields.userLocation = paris;
    return Entity({.owner = "u1", .users = {"u1"}, .roles = {{"u1", Role::admin}}},
                  std::move(fields));
  }
};

// Two entities that differ only in owner or invitations are equal. Code that uses == to detect
// changes will therefore not notice a change in those two.
TEST_F(EntityValueTest, OwnerAndInvitationsTakeNoPartInEquality) {
  const Entity a = make({.name = "A"});
  const Entity b(
      {.owner = "other",
       .users = {"u1"},
       .roles = {{"u1", Role::admin}},
       .invitations = {{"i", Role::editor}}},
      {.id = "e1", .name = "A", .userLocation = std::make_shared<TimezoneModel>("Europe/Paris")});
  // The locations are separate objects with the same zone, so this also shows that equality looks
  // through the pointer.
  EXPECT_EQ(a, b);
  // Equal entities must hash alike, so the hash has to leave out the same fields as the comparison
  // and must not depend on a location's address.
  EXPECT_EQ(a.hash(), b.hash());

  // Sets and maps compare by content, lists and locations by value.
  const Entity reordered(
      {.owner = "u1", .users = {"u2", "u1"}, .roles = {{"u2", Role::viewer}, {"u1", Role::admin}}},
      {.id = "e1", .userLocation = paris});
  const Entity ordered(
      {.owner = "u1", .users = {"u1", "u2"}, .roles = {{"u1", Role::admin}, {"u2", Role::viewer}}},
      {.id = "e1", .userLocation = paris});
  EXPECT_EQ(reordered, ordered);
  EXPECT_EQ(reordered.hash(), ordered.hash());

  // Each of these pairs differs in one respect that does count: the zone, the order of
  // associations, the colour and the public flag.
  EXPECT_NE(make(), make({.userLocation = std::make_shared<TimezoneModel>("Asia/Tokyo")}));
  EXPECT_NE(make({.associations = {contact1, slack}}), make({.associations = {slack, contact1}}));
  EXPECT_NE(make(), make({.colorKey = "red"}));
  EXPECT_NE(
      make(),
      Entity({.owner = "u1", .users = {"u1"}, .roles = {{"u1", Role::admin}}, .isPublic = true},
             {.id = "e1", .userLocation = paris}));
}

// The fields follow different rules. A colour or icon is taken only with its force flag, and
// forcing without a value clears it. A name or photo is taken as soon as it is given; a name can
// also be cleared by force, while no row clears the photo, which copyWithPhotoUrl does in the next
// test.
TEST_F(EntityValueTest, CopyWithFollowsTheForceFlags) {
  const Entity base = make({.name = "Ann", .colorKey = "red", .iconKey = "star", .photoUrl = "p"});
  const struct {
    const char* what;
    Entity::Changes changes;
    std::optional<std::string> name, colorKey, iconKey, photoUrl;
  } cases[] = {
      {"nothing", {}, "Ann", "red", "star", "p"},
      {"colour without force is ignored", {.colorKey = "blue"}, "Ann", "red", "star", "p"},
      {"forced colour", {.colorKey = "blue", .forceColorKey = true}, "Ann", "blue", "star", "p"},
      {"forced no colour clears", {.forceColorKey = true}, "Ann", std::nullopt, "star", "p"},
      {"icon without force is ignored", {.iconKey = "moon"}, "Ann", "red", "star", "p"},
      {"forced no icon clears", {.forceIconKey = true}, "Ann", "red", std::nullopt, "p"},
      {"name", {.name = "Bo"}, "Bo", "red", "star", "p"},
      {"forced no name clears", {.forceName = true}, std::nullopt, "red", "star", "p"},
      {"photo", {.photoUrl = "q"}, "Ann", "red", "star", "q"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Entity copy = base.copyWith(c.changes);
    EXPECT_EQ(copy.name(), c.name);
    EXPECT_EQ(copy.colorKey(), c.colorKey);
    EXPECT_EQ(copy.iconKey(), c.iconKey);
    EXPECT_EQ(copy.photoUrl(), c.photoUrl);
    EXPECT_EQ(copy.id(), base.id());
    EXPECT_EQ(copy.owner(), base.owner());
    EXPECT_EQ(copy.users(), base.users());
    EXPECT_EQ(copy.roles(), base.roles());
  }
  // Replacing the association list and both sources in one call makes the copy show the Slack name
  // and picture. The stored name "Ann" is still there but no longer chosen.
  const Entity moved =
      base.copyWith({.associations = Associations{slack},
                     .nameSource = NameSource::slack,
                     .photoSource = PhotoSource::slack,
                     .userLocation = std::make_shared<TimezoneModel>("Asia/Tokyo")});
  EXPECT_EQ(moved.displayName(), "Slack Name");
  EXPECT_EQ(moved.displayPhotoUrl(), "https://s");
  EXPECT_EQ(moved.userLocation()->name(), "Asia/Tokyo");
}

// Called without an argument, this clears the photo and also sets the source back to icon. Were
// the source left at custom, it would point to a picture that no longer exists.
TEST_F(EntityValueTest, CopyWithPhotoUrlDropsThePictureOnly) {
  const Entity base = make({.name = "Ann", .photoUrl = "p", .photoSource = PhotoSource::custom});
  const Entity copy = base.copyWithPhotoUrl();
  EXPECT_EQ(copy.photoUrl(), std::nullopt);
  EXPECT_EQ(copy.photoSource(), PhotoSource::icon);
  EXPECT_EQ(copy.name(), "Ann");
  EXPECT_EQ(copy.roles(), base.roles());
  EXPECT_NE(copy, base);
}

// For a linked source, the first association of that kind in list order supplies the value:
// contact1 comes before contact2, so "Contact One" is used. A source with no matching association
// gives nothing and does not fall back to the entity's own name or photo.
TEST_F(EntityValueTest, DisplayNameAndPictureComeFromTheChosenSourceOnly) {
  const Entity entity =
      make({.name = "Own", .photoUrl = "own", .associations = {slack, contact1, contact2}});
  const struct {
    NameSource source;
    std::optional<std::string> name;
  } names[] = {{NameSource::custom, "Own"},
               {NameSource::contact, "Contact One"},
               {NameSource::slack, "Slack Name"},
               {NameSource::discord, std::nullopt},
               {NameSource::github, std::nullopt}};
  for (const auto& c : names) EXPECT_EQ(entity.getNameForSource(c.source), c.name);
  const struct {
    PhotoSource source;
    std::optional<std::string> url;
  } photos[] = {{PhotoSource::icon, std::nullopt},
                {PhotoSource::custom, "own"},
                {PhotoSource::contact, "https://c/1"},
                {PhotoSource::slack, "https://s"},
                {PhotoSource::github, std::nullopt}};
  for (const auto& c : photos) EXPECT_EQ(entity.getPhotoUrlForSource(c.source), c.url);

  // An empty own name counts as no name, so callers have a single case to handle.
  EXPECT_EQ(make({.name = ""}).displayName(), std::nullopt);
  EXPECT_EQ(make({.name = "Own", .nameSource = NameSource::contact}).displayName(), std::nullopt);
}

// The arguments leave out name, associations and sources, so a new entity starts with none of the
// first two and with icon and custom as its sources.
TEST_F(EntityValueTest, CreateIdStartsAFreshEntity) {
  const Entity entity = Entity::createId("u1", {"u1"}, {{"u1", Role::admin}}, {}, {}, paris, "red",
                                         std::nullopt, kClock);
  EXPECT_EQ(entity.id().size(), 20u);
  // Only the first eight characters can be compared, because they come from the clock's
  // millisecond; the other twelve differ from id to id.
  EXPECT_EQ(entity.id().substr(0, 8),
            Entity::createId("u1", {}, {}, {}, {}, paris, {}, {}, kClock).id().substr(0, 8));
  EXPECT_FALSE(entity.isPublic());
  EXPECT_TRUE(entity.associations().empty());
  EXPECT_EQ(entity.photoSource(), PhotoSource::icon);
  EXPECT_EQ(entity.nameSource(), NameSource::custom);
  EXPECT_EQ(entity.name(), std::nullopt);
  EXPECT_EQ(entity.colorKey(), "red");
}

}  // namespace
}  // namespace meridale
