/*
 * Holds a fixed table of time zone groups, each pairing a standard clock with a daylight clock,
 * and serves it as shared, read-only model objects. The literal rows are the source data: on the
 * first request build() walks them in order, gathers each into a Fields value and wraps that in a
 * const AbbrGroupModel. abbrGroups() keeps the finished vector and hands out the same reference on
 * each call. Nothing here computes a time. Offsets, regions and prose are text entered by hand, so
 * a change in a country's rules has to be carried through several fields of its row together.
 */
#include "core/resources/abbr_groups.h"

#include <initializer_list>

namespace meridale {

namespace {

// The thirteen fields of each group, in field order. A group's clock follows its zone, so each
// zone keeps the clock of the regions the group names all year.
struct GroupRow {
  // Rows are filled by position and nearly all fields are plain C strings, so two swapped values
  // still compile and show up only as wrong text. A label takes one of two forms: a generic short
  // name such as "ET", or standardAbbr and daylightAbbr joined by a slash, as "CET" and "CEST"
  // give "CET/CEST". In the slash form, a change to either abbreviation has to be repeated here.
  const char* label;
  // The name that covers both clocks. In some rows it equals standardName, as with "Central
  // European Time" and "Paraguay Time", so the two fields cannot be relied on to differ. Letters
  // outside ASCII occur ("Brasília Time"), so the byte length can exceed the number of letters.
  const char* fullName;
  // The wording is independent of the entry names in abbrUtcOffsets(): "CST" is "Central Standard
  // Time" here and "Central Standard Time (Central America)" there. Comparing names across the two
  // tables therefore misses pairs; the abbreviation is what they have in common.
  const char* standardName;
  // An abbreviation need not be unique outside its row. "IST" means Israel here, at UTC+2, while
  // abbrUtcOffsets() lists Indian, Irish and Israel entries under it at 330, 60 and 120 minutes. A
  // lookup by abbreviation alone can thus give several offsets, and standardUtcOffset tells which
  // of them belongs to the group.
  const char* standardAbbr;
  // Some rows say "Daylight Time" and others "Summer Time", as in "Central European Summer Time",
  // so a test for the word "Daylight" would not recognise this half of every group.
  const char* daylightName;
  // Stays filled in where the seasonal change has ended: "IRDT", "BRST" and "PYST" are kept
  // although the descriptions of their rows say so. A non-empty value therefore does not mean that
  // the group still moves its clocks.
  const char* daylightAbbr;
  // Written with an ASCII sign, no leading zero, and minutes only when they are not zero: "UTC-5",
  // "UTC-3:30", "UTC+0". The table behind abbrUtcOffsets() writes the same values as "UTC−05",
  // "UTC−03:30" and "UTC±00", so comparing the texts fails even where the offsets agree. Compare
  // minutes instead: 3:30 west is -(3 * 60 + 30) = -210.
  const char* standardUtcOffset;
  // One hour ahead of the standard offset in every row but Lord Howe's, which goes from UTC+10:30
  // (630 minutes) to UTC+11 (660), only 30 minutes. It is therefore stored and cannot be derived
  // by adding 60. West of UTC, moving ahead makes the number smaller: "UTC-5" becomes "UTC-4".
  const char* daylightUtcOffset;
  // An initializer_list only refers to its elements. The braces written directly in kGroups give
  // the hidden array the lifetime of the table, so build() can read it much later; a row assigned
  // a list made elsewhere could be left pointing at an array that is gone. The list lets rows name
  // different numbers of places, one for Iran and six for "CET/CEST", and it does not name every
  // place in the zone: Queensland appears only in the texts of its group.
  std::initializer_list<const char*> regions;
  // May state the law in force, such as "Abolished DST in 2022, now permanent IRST", so it ages
  // with the rules. The Iran row tells that fact again in detailedDescription and in notes, and
  // the three have to be changed together.
  const char* shortDescription;
  // Offsets are mostly spelled out in words here ("five hours behind UTC"), so looking for "UTC-5"
  // does not find the sentences that depend on it. Adjacent string literals are joined with
  // nothing between them: a paragraph split into pieces needs its own space at each join, and a
  // comma dropped after it would merge it with notes, pull the zone into notes and leave timezone
  // null.
  const char* detailedDescription;
  // Holds "" when there is nothing to add. The empty text has to be written out, because leaving
  // it out would move the zone name into this place and leave timezone null. A null pointer is not
  // a substitute either: build() constructs a std::string from this field, which is undefined for
  // null.
  const char* notes;
  // An IANA zone name, and the one field that leads to real clock rules; the offsets above are
  // only text. The city need not lie in the group's regions: Paraguay's row uses Buenos Aires,
  // which keeps UTC-3 all year, the clock its description gives for 2025 onwards. For a group that
  // still changes its clocks the zone has to change too. Australia/Brisbane, for example, stays at
  // UTC+10 and would never reach the AEDT half of "AEST/AEDT", while the Macquarie zone does.
  const char* timezone;
};

// clang-format off
const GroupRow kGroups[] = {
    {"ET", "Eastern Time", "Eastern Standard Time", "EST", "Eastern Daylight Time", "EDT", "UTC-5", "UTC-4",
     {"Eastern United States", "Eastern Canada", "Caribbean Islands"},
     "Most populous North American time zone, covering major cities from NYC to Toronto",
     "Eastern Time encompasses the most densely populated part of North America, from New York, Boston, Philadelphia, Washington and Atlanta to Toronto, Ottawa and Montreal in Canada, along with several Caribbean islands. Standard time is five hours behind UTC. From the second Sunday in March until the first Sunday in November, the United States and Canada move their clocks one hour ahead to Eastern Daylight Time, four hours behind UTC. Financial markets in New York and Toronto set their hours by this zone, making it a reference point for business across the continent.",
     "", "America/New_York"},
    {"CT", "Central Time", "Central Standard Time", "CST", "Central Daylight Time", "CDT", "UTC-6", "UTC-5",
     {"Central United States", "Central Canada", "Eastern Mexico"},
     "Second-largest North American zone, from Chicago to Mexico City",
     "Central Time covers the heart of North America, from Chicago, Dallas, Houston and New Orleans to Saskatchewan in Canada, while much of Mexico, including Mexico City, keeps the zone's standard time. Standard time is six hours behind UTC, and daylight time is five hours behind. The United States switches to daylight time on the second Sunday in March and returns on the first Sunday in November. Most of Mexico ended seasonal changes in 2022, Saskatchewan keeps Central Standard Time all year, and since November 2026 Manitoba stays five hours behind UTC all year.",
     "Saskatchewan uses CST year-round without DST", "America/Chicago"},
    {"MT", "Mountain Time", "Mountain Standard Time", "MST", "Mountain Daylight Time", "MDT", "UTC-7", "UTC-6",
     {"Mountain West US", "Western Nunavut", "Northwest Mexico"},
     "Covers Rocky Mountain region from Denver to Salt Lake City",
     "Mountain Time spans the Rocky Mountain region, including Denver, Salt Lake City, Albuquerque and Boise in the United States and Cambridge Bay in western Nunavut, Canada. Standard time is seven hours behind UTC, and daylight time is six hours behind. Clocks move forward on the second Sunday in March and back on the first Sunday in November. Most of Arizona stays on Mountain Standard Time all year, except the Navajo Nation. Since November 2026 Alberta and the Northwest Territories stay six hours behind UTC all year, and British Columbia seven, as Yukon does.",
     "Arizona mostly stays on MST year-round, except Navajo Nation", "America/Denver"},
    {"PT", "Pacific Time", "Pacific Standard Time", "PST", "Pacific Daylight Time", "PDT", "UTC-8", "UTC-7",
     {"West Coast US", "Northwest Mexico"},
     "North American west coast from Los Angeles to Seattle",
     "Pacific Time covers the western edge of North America, including Los Angeles, San Francisco, Seattle, Portland and Las Vegas in the United States and Tijuana in Mexico. Standard time is eight hours behind UTC, and daylight time is seven hours behind. Clocks move forward on the second Sunday in March and back on the first Sunday in November. British Columbia, including Vancouver and Victoria, left the zone in November 2026 and stays seven hours behind UTC all year. As home to Silicon Valley and Hollywood, the zone sets working hours for the technology and film industries.",
     "", "America/Los_Angeles"},
    {"AKT", "Alaska Time", "Alaska Standard Time", "AKST", "Alaska Daylight Time", "AKDT", "UTC-9", "UTC-8",
     {"Alaska (most areas)"},
     "Used throughout most of Alaska except Aleutian Islands",
     "Alaska Time covers most of America's largest state, including Anchorage, Fairbanks and Juneau, and it is used everywhere in Alaska except the western Aleutian Islands. Standard time is nine hours behind UTC, and daylight time is eight hours behind. Alaska follows the national schedule, moving clocks forward on the second Sunday in March and back on the first Sunday in November. Because the state lies so far north, daylight varies greatly through the year, from nearly round-the-clock sun in summer to only a few hours of light in winter.",
     "", "America/Anchorage"},
    {"HAT", "Hawaii-Aleutian Time", "Hawaii-Aleutian Standard Time", "HST", "Hawaii-Aleutian Daylight Time", "HDT", "UTC-10", "UTC-9",
     {"Aleutian Islands"},
     "Only Aleutian Islands observe DST; Hawaii uses HST year-round",
     "This zone presents an unusual situation: it is shared by two regions that handle daylight time differently. Hawaii uses Hawaii-Aleutian Standard Time, ten hours behind UTC, all year and has not observed daylight time since 1945. The Aleutian Islands west of 169.5 degrees west, including Adak, follow the American schedule and move to daylight time, nine hours behind UTC, from the second Sunday in March to the first Sunday in November. For much of the year the islands are therefore one hour ahead of Honolulu.",
     "Hawaii does not observe DST", "America/Adak"},
    {"AT", "Atlantic Time", "Atlantic Standard Time", "AST", "Atlantic Daylight Time", "ADT", "UTC-4", "UTC-3",
     {"Atlantic Canada", "Puerto Rico", "US Virgin Islands"},
     "Eastern Caribbean and Canadian Maritime provinces",
     "Atlantic Time serves a diverse collection of places on the western Atlantic, including Nova Scotia, New Brunswick and Prince Edward Island in Canada, Bermuda, and many Caribbean islands such as Puerto Rico and the US Virgin Islands. Standard time is four hours behind UTC. The Canadian Maritime provinces and Bermuda move to daylight time, three hours behind UTC, between March and November, while Puerto Rico, the Virgin Islands and most of the eastern Caribbean stay on Atlantic Standard Time all year.",
     "", "America/Halifax"},
    {"NT", "Newfoundland Time", "Newfoundland Standard Time", "NST", "Newfoundland Daylight Time", "NDT", "UTC-3:30", "UTC-2:30",
     {"Newfoundland", "Labrador (southeast)"},
     "Unique half-hour offset used only in Newfoundland",
     "Newfoundland Time is one of the few time zones in the world offset from its neighbours by half an hour. It is used on the island of Newfoundland and in southeastern Labrador, including St. John's. Standard time is three and a half hours behind UTC, and daylight time is two and a half hours behind. Clocks move forward on the second Sunday in March and back on the first Sunday in November, in step with the rest of Canada. The half-hour offset reflects the province's history as a separate dominion before it joined Canada in 1949.",
     "", "America/St_Johns"},
    {"WET/WEST", "Western European Time", "Western European Time", "WET", "Western European Summer Time", "WEST", "UTC+0", "UTC+1",
     {"Portugal", "Ireland", "UK", "Canary Islands", "Faroe Islands"},
     "Westernmost EU time zone, includes British Isles",
     "Western European Time aligns with GMT/UTC in winter and is used in the United Kingdom, Ireland, Portugal, the Canary Islands and the Faroe Islands. In summer these places move one hour ahead to Western European Summer Time, one hour ahead of UTC, which the UK calls British Summer Time and Ireland calls Irish Standard Time. The change follows the European schedule: clocks go forward at 01:00 UTC on the last Sunday in March and back on the last Sunday in October, so every region in Europe switches at the same moment.",
     "UK calls WEST 'British Summer Time' (BST)", "Europe/Lisbon"},
    {"CET/CEST", "Central European Time", "Central European Time", "CET", "Central European Summer Time", "CEST", "UTC+1", "UTC+2",
     {"Germany", "France", "Italy", "Spain", "Poland", "Most of EU"},
     "Main European time zone used by most EU countries",
     "Central European Time is the dominant time zone of the European Union, used by Germany, France, Italy, Spain, Poland, the Netherlands, Belgium, Austria, Sweden, Norway and many other countries. Standard time is one hour ahead of UTC, and Central European Summer Time is two hours ahead. Clocks go forward at 01:00 UTC on the last Sunday in March and back on the last Sunday in October. Spain and France lie geographically closer to Greenwich, so their clocks run well ahead of the sun, which partly explains the late meal times in Spain.",
     "", "Europe/Berlin"},
    {"EET/EEST", "Eastern European Time", "Eastern European Time", "EET", "Eastern European Summer Time", "EEST", "UTC+2", "UTC+3",
     {"Finland", "Greece", "Romania", "Baltic States", "Ukraine"},
     "Eastern EU zone from Helsinki to Athens",
     "Eastern European Time covers the eastern edge of the European Union and its neighbours, including Finland, Estonia, Latvia, Lithuania, Romania, Bulgaria, Greece, Cyprus and Ukraine. Standard time is two hours ahead of UTC, and Eastern European Summer Time is three hours ahead. The European Union members change their clocks at 01:00 UTC on the last Sunday in March and on the last Sunday in October, and Ukraine and Moldova follow the same dates. Cities such as Helsinki, Athens, Bucharest and Kyiv share this clock.",
     "", "Europe/Helsinki"},
    {"AEST/AEDT", "Australian Eastern Time", "Australian Eastern Standard Time", "AEST", "Australian Eastern Daylight Time", "AEDT", "UTC+10", "UTC+11",
     {"New South Wales", "Victoria", "Tasmania", "ACT"},
     "Eastern Australia including Sydney and Melbourne",
     "Australian Eastern Time covers the most populous part of Australia, including Sydney, Melbourne, Canberra and Hobart in New South Wales, Victoria, the Australian Capital Territory and Tasmania, along with Queensland. Standard time is ten hours ahead of UTC. The southeastern states and Tasmania move to daylight time, eleven hours ahead of UTC, from the first Sunday in October to the first Sunday in April. Queensland, including Brisbane, keeps standard time all year, so in summer it is one hour behind Sydney even though both lie in the same zone.",
     "Queensland uses AEST year-round without DST", "Antarctica/Macquarie"},
    {"ACST/ACDT", "Australian Central Time", "Australian Central Standard Time", "ACST", "Australian Central Daylight Time", "ACDT", "UTC+9:30", "UTC+10:30",
     {"South Australia"},
     "Central Australia with unique half-hour offset",
     "Australian Central Time features a distinctive half-hour offset and is used in South Australia and the Northern Territory. Standard time is nine and a half hours ahead of UTC. South Australia, including Adelaide, moves to daylight time, ten and a half hours ahead of UTC, from the first Sunday in October to the first Sunday in April. The Northern Territory, including Darwin and Alice Springs, stays on standard time all year, so during the southern summer the two regions show different clocks.",
     "Northern Territory uses ACST year-round without DST", "Australia/Adelaide"},
    {"LHST/LHDT", "Lord Howe Time", "Lord Howe Standard Time", "LHST", "Lord Howe Daylight Time", "LHDT", "UTC+10:30", "UTC+11",
     {"Lord Howe Island"},
     "World's only 30-minute DST shift (most use 60 minutes)",
     "Lord Howe Island maintains the world's only daylight time change of thirty minutes instead of the usual hour. The small island in the Tasman Sea belongs to New South Wales and has a few hundred residents. Its standard time is ten and a half hours ahead of UTC, half an hour ahead of Sydney. From the first Sunday in October to the first Sunday in April the island moves to eleven hours ahead of UTC, which puts it level with Sydney for the southern summer while staying apart in winter.",
     "Unique 30-minute DST adjustment instead of standard 1 hour", "Australia/Lord_Howe"},
    {"NZST/NZDT", "New Zealand Time", "New Zealand Standard Time", "NZST", "New Zealand Daylight Time", "NZDT", "UTC+12", "UTC+13",
     {"New Zealand"},
     "Used throughout New Zealand's main islands",
     "New Zealand Standard Time covers both main islands of New Zealand and most smaller islands, including Auckland, Wellington and Christchurch, and it is also kept at some Antarctic research stations supplied from New Zealand. Standard time is twelve hours ahead of UTC, and New Zealand Daylight Time is thirteen hours ahead. Clocks move forward on the last Sunday in September and back on the first Sunday in April. New Zealand is among the first countries to greet each new day.",
     "", "Antarctica/McMurdo"},
    {"CHAST/CHADT", "Chatham Time", "Chatham Island Standard Time", "CHAST", "Chatham Island Daylight Time", "CHADT", "UTC+12:45", "UTC+13:45",
     {"Chatham Islands"},
     "Unique 45-minute offset from UTC",
     "The Chatham Islands, 800km east of New Zealand's South Island, keep one of the few time zones with a 45-minute offset. About six hundred people live on the islands. Standard time is twelve hours and 45 minutes ahead of UTC, and daylight time is thirteen hours and 45 minutes ahead, always 45 minutes ahead of mainland New Zealand. The islands change their clocks on the same dates as the rest of New Zealand, from the last Sunday in September to the first Sunday in April.",
     "One of only two populated places with 45-minute offset", "Pacific/Chatham"},
    {"IST/IDT", "Israel Time", "Israel Standard Time", "IST", "Israel Daylight Time", "IDT", "UTC+2", "UTC+3",
     {"Israel"},
     "Israel's time zone with unique DST schedule",
     "Israel Time follows a unique DST schedule that differs from both Europe and its other neighbours. Israel Standard Time is two hours ahead of UTC, and Israel Daylight Time is three hours ahead. Under the law passed in 2013, clocks move forward on the Friday before the last Sunday in March and back on the last Sunday in October. Earlier rules tied the end of daylight time to the Jewish calendar and the autumn holidays, which made the dates change every year. The zone covers Jerusalem, Tel Aviv, Haifa and the rest of Israel.",
     "DST dates vary yearly based on Jewish calendar", "Asia/Jerusalem"},
    {"CLT/CLST", "Chile Time", "Chile Standard Time", "CLT", "Chile Summer Time", "CLST", "UTC-4", "UTC-3",
     {"Chile (continental)"},
     "Continental Chile observes DST during Southern summer",
     "Chile maintains one of the few daylight time schedules in South America. Continental Chile, including Santiago, Valparaiso and Concepcion, uses Chile Standard Time, four hours behind UTC, in the southern winter and Chile Summer Time, three hours behind UTC, from early September to early April. The exact dates are set by government decree and have often been changed. The southern Magallanes Region, including Punta Arenas, stays three hours behind UTC all year, and Easter Island has a zone of its own.",
     "Magallanes Region uses permanent UTC-3", "America/Santiago"},
    {"EAST/EASST", "Easter Island Time", "Easter Island Standard Time", "EAST", "Easter Island Summer Time", "EASST", "UTC-6", "UTC-5",
     {"Easter Island (Rapa Nui)"},
     "Remote Pacific island territory of Chile",
     "Easter Island (Rapa Nui), located 3,700km west of the Chilean coast, is a Chilean territory famous for its moai statues. The island keeps its own time zone, two hours behind continental Chile. Easter Island Standard Time is six hours behind UTC, and Easter Island Summer Time is five hours behind. The island changes its clocks on the same dates as continental Chile, moving forward in early September and back in early April, so the two hour gap remains.",
     "", "Pacific/Easter"},
    {"IRST/IRDT", "Iran Time", "Iran Standard Time", "IRST", "Iran Daylight Time", "IRDT", "UTC+3:30", "UTC+4:30",
     {"Iran"},
     "Abolished DST in 2022, now permanent IRST",
     "Iran historically observed DST from March to September, moving its clocks forward around the spring equinox and the Persian new year, Nowruz, and back in late September. Iran Standard Time is three and a half hours ahead of UTC, one of the few half-hour offsets in use, and Iran Daylight Time was four and a half hours ahead. Parliament voted to abolish daylight time in 2022, and since September of that year the whole country, including Tehran, has kept standard time throughout the year.",
     "Unique half-hour offset, DST ended September 2022", "Asia/Tehran"},
    {"BRT/BRST", "Brasília Time", "Brasília Time", "BRT", "Brasília Summer Time", "BRST", "UTC-3", "UTC-2",
     {"Brazil (most regions)"},
     "Brazil abolished DST in 2019 after decades of use",
     "Brazil observed DST for over 30 years, mainly in the southern, southeastern and central-western states, including Sao Paulo, Rio de Janeiro and Brasilia. Brasilia Time, three hours behind UTC, is the official time of most of the country's population, and during the southern summer the participating states moved to Brasilia Summer Time, two hours behind UTC. In 2019 the government abolished daylight time, citing changing habits of electricity use and minimal energy savings. Since then every region of Brazil keeps the same clock all year round.",
     "DST ended 2019, citing minimal energy savings", "America/Araguaina"},
    {"PYT/PYST", "Paraguay Time", "Paraguay Time", "PYT", "Paraguay Summer Time", "PYST", "UTC-4", "UTC-3",
     {"Paraguay"},
     "Paraguay abolished DST in 2025, now permanent UTC-3",
     "Paraguay was one of the last countries in South America to keep changing its clocks twice a year. Paraguay Time was four hours behind UTC, and in the southern summer the country, including Asuncion, moved to Paraguay Summer Time, three hours behind UTC, from early October to late March. In late 2024 the government made the summer offset permanent, and from 2025 the country stays three hours behind UTC all year, matching Argentina, Uruguay and much of Brazil. Paraguay therefore no longer observes daylight time or switches its clocks.",
     "Recently moved to permanent UTC-3 in 2025", "America/Argentina/Buenos_Aires"},
};
// clang-format on

std::vector<std::shared_ptr<const AbbrGroupModel>> build() {
  // The vector holds shared pointers and not the models themselves, so copying an element refers
  // to the same group, and a caller that keeps such a copy keeps the group alive by itself.
  std::vector<std::shared_ptr<const AbbrGroupModel>> groups;
  // std::size counts the rows of the real array, so an added row is included without a separate
  // constant to update. Reserving only avoids regrowth while the loop appends; the result would be
  // the same without it.
  groups.reserve(std::size(kGroups));
  // Table order becomes result order: nothing is sorted, skipped or checked for duplicates, so two
  // rows with the same label would both reach the callers. The reference avoids copying a row,
  // whose region list would still refer to the same array.
  for (const auto& row : kGroups) {
    // The values follow the field order of GroupRow, so a field added or moved there needs the
    // same change here. Two of them are converted explicitly: the regions become a vector of owned
    // strings, as {"Iran"} gives a vector with one element, and notes becomes a std::string, so ""
    // arrives as an empty text and not as a null.
    AbbrGroupModel::Fields fields{
        row.label,
        row.fullName,
        row.standardName,
        row.standardAbbr,
        row.daylightName,
        row.daylightAbbr,
        row.standardUtcOffset,
        row.daylightUtcOffset,
        std::vector<std::string>(row.regions.begin(), row.regions.end()),
        row.shortDescription,
        row.detailedDescription,
        std::string(row.notes),
        row.timezone,
    };
    // The move passes the region vector and the texts on without asking for another copy, so
    // fields must not be read after this point; each pass of the loop makes a new one. Making the
    // model const at creation means that no holder of the pointer can change a group that others
    // share.
    groups.push_back(std::make_shared<const AbbrGroupModel>(std::move(fields)));
  }
  // Returning the local by value lets it be built in place or moved, so the pointers are not
  // copied and the static in abbrGroups() becomes their owner.
  return groups;
}

}  // namespace

// The reference and the order of the groups stay the same for the whole run, so callers may keep
// the reference or an index into it. Code that runs while static objects are being destroyed at
// exit should hold its own shared_ptr, because the vector itself is gone by then.
const std::vector<std::shared_ptr<const AbbrGroupModel>>& abbrGroups() {
  // A function-local static is initialised on the first call, and callers arriving meanwhile on
  // other threads wait for it to finish. If build() throws, for instance because memory runs out,
  // the static counts as not initialised and the next call tries again. build() must not call
  // abbrGroups(), since re-entering the initialisation is undefined.
  static const std::vector<std::shared_ptr<const AbbrGroupModel>> groups = build();
  // Returned by reference, so a call after the first costs no allocation. A caller that writes
  // plain auto copies the vector, which duplicates the pointers and raises their counts but still
  // shares the models.
  return groups;
}

}  // namespace meridale
