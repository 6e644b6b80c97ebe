/*
 * Builds the same board on every call: each value is either constant or derived from the entity's
 * index, with no randomness, so timings from different runs compare like with like. The index also
 * decides which entities get coordinates and which get a second link. The function is inline, so
 * several sources can include it.
 */
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <records/json.h>

namespace meridale::bench {

// A board of 1,000 entities as stored: sharing fields for two or three accounts, name, colour,
// icon, picture, one or two links, and a location. `placed` of every ten carry coordinates
// (a gazetteer place), so reading them also computes the day's solar events.
inline std::vector<Json> storedBoard(int placed) {
  const char* zones[] = {"America/New_York", "Europe/Berlin",     "Asia/Kolkata", "Asia/Kathmandu",
                         "Australia/Sydney", "America/Sao_Paulo", "Africa/Lagos", "Asia/Tokyo"};
  std::vector<Json> out;
  out.reserve(1000);
  for (int i = 0; i < 1000; ++i) {
    const std::string n = std::to_string(i);
    // Zones repeat every eight entities; the location and the second link of one entity share the
    // same zone.
    const std::string zone = zones[i % 8];
    Json location;
    // With placed = 3, indexes ending in 0, 1 or 2 take this branch, 300 in all. Zero or less
    // places none, ten or more places all.
    if (i % 10 < placed) {
      // Latitudes cycle through 10 to 59 and longitudes through -120 to 119. The pair repeats only
      // after 1,200 entities, so no two on this board share coordinates.
      location = {{"type", "geoname"},
                  {"latitude", 10.0 + i % 50},
                  {"longitude", -120.0 + i % 240},
                  {"geoname_id", 1000 + i},
                  {"alternate_names", {"Place " + n, "Ort " + n}},
                  {"name", "Place " + n},
                  {"country_code", "XX"},
                  {"country", "Country"},
                  {"timezone", zone},
                  {"intermediate_names", {"Region"}}};
    } else {
      // The coordinates are present but null, so a reader meets the keys and must handle the
      // missing values.
      location = {
          {"type", "timezone"}, {"latitude", nullptr}, {"longitude", nullptr}, {"timezone", zone}};
    }
    // Starts as an explicit array, so the first push_back() appends to a list even when only one
    // link follows.
    Json associations = Json::array();
    associations.push_back({{"id", "contact-" + n},
                            {"type", "contactInfo"},
                            {"name", "Contact " + n},
                            {"photoUrl", "https://images.example.com/contacts/" + n + ".jpg"},
                            {"platformOrigin", "iOS"},
                            {"emails", {"person" + n + "@example.com"}},
                            {"phoneNumbers", {"+1 555 0100 " + n}}});
    // Indexes 0, 3, … 999 get the second link: 334 entities have two, the other 666 have one.
    if (i % 3 == 0)
      associations.push_back({{"id", "U0" + n},
                              {"type", "slack"},
                              {"name", "slack" + n},
                              {"photoUrl", nullptr},
                              {"teamId", "T0001"},
                              {"teamName", "Team"},
                              {"timeZone", zone}});
    // The number in the id is padded to eight digits, so ids all have 20 characters: 42 becomes
    // six zeros and "42". std::min keeps the unsigned subtraction from wrapping if a number were
    // longer than eight digits. The empty teams and invitations name their kind explicitly, as
    // bare braces would not say array or object.
    out.push_back(
        {{"owner", "owner-uid-0123456789"},
         {"users", {"owner-uid-0123456789", "friend-uid-" + n}},
         {"roles", {{"owner-uid-0123456789", "owner"}, {"friend-uid-" + n, "viewer"}}},
         {"teams", Json::array()},
         {"public", false},
         {"invitations", Json::object()},
         {"id", "0Qx3abcdEFGH" + std::string(8 - std::min<std::size_t>(8, n.size()), '0') + n},
         {"name", "Person " + n},
         {"colorKey", "blue"},
         {"iconKey", "person"},
         {"photoUrl", "https://images.example.com/entities/" + n + ".jpg"},
         {"associations", associations},
         {"userLocation", location},
         {"photoSource", "contact"},
         {"nameSource", "custom"}});
  }
  return out;
}

}  // namespace meridale::bench
