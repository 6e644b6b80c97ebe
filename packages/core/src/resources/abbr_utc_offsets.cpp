/*
 * Maps time zone abbreviations to the UTC offsets they can stand for, as a table built once and
 * then only read. build() files one or more entries under each abbreviation, and abbrUtcOffsets()
 * keeps the finished table. findRelatedAbbrUTCOffsets() uses it twice: it looks up the upper-cased
 * abbreviation of the query, then scans all entries for those whose minutes equal the shifted
 * offset. The GMT entry is also available alone through gmtOffsetFromUTC(), and the table holds
 * that same object.
 */
#include "core/resources/abbr_utc_offsets.h"

#include <cstdint>
#include <memory>

namespace meridale {

namespace {

// The label and the minutes are passed separately and nothing here compares them, so both have to
// be edited together. The abbreviation is stored in the entry although it is also the key, because
// the search mixes entries found under many keys in one result and each must still say which
// abbreviation it belongs to.
AbbrUTCOffsetPtr e(const char* abbr, const char* name, const char* utcOffset,
                   std::int64_t offsetMinutes) {
  // The entry is const from the start because the search puts these same pointers into its results
  // instead of copies; a change through one result would otherwise alter the table for everyone.
  return std::make_shared<const AbbrUTCOffset>(abbr, name, utcOffset, offsetMinutes);
}

// Labels are stored, not computed: west of UTC they use U+2212, zero is "UTC±00", and one
// entry keeps a long form ("UTC+08:00").
AbbrUTCOffsetTable build() {
  // Filled only inside this function. Once returned it is bound to a const static, and the search
  // depends on that: it holds a pointer to one key's entries while it walks the whole table.
  AbbrUTCOffsetTable table;
  // The parameter has to be spelled as a vector, since a braced list of entries would not deduce a
  // type for a generic parameter. Keys are written in upper case because the search upper-cases
  // its text before the lookup, and a key with small letters would not match it.
  auto add = [&](const char* key, std::vector<AbbrUTCOffsetPtr> entries) {
    // The table is captured by reference, so the lambda is usable only while build() runs. The
    // vector arrives by value and is moved on, which spares another round of reference counting.
    // Each key is set once, with all its meanings in one call; a second meaning belongs in the
    // existing list.
    table.set(key, std::move(entries));
  };
  // Minutes are the sign times (hours * 60 + minutes), so "UTC+10:30" is 10 * 60 + 30 = 630. The
  // search calculates with this number alone; the label is only what is shown.
  add("ACDT", {e("ACDT", "Australian Central Daylight Saving Time", "UTC+10:30", 630)});
  add("ACST", {e("ACST", "Australian Central Standard Time", "UTC+09:30", 570)});
  // Two unrelated meanings share the key, at -300 and 480. The second has the long label
  // "UTC+08:00" where other entries at 480 have "UTC+08", so entries with the same offset are
  // matched by minutes and not by label.
  add("ACT", {e("ACT", "Acre Time", "UTC−05", -300),
              e("ACT", "ASEAN Common Time (proposed)", "UTC+08:00", 480)});
  // Quarter hours occur too: 8 * 60 + 45 = 525. Offsets therefore cannot be stored as whole or
  // half hours.
  add("ACWST",
      {e("ACWST", "Australian Central Western Standard Time (unofficial)", "UTC+08:45", 525)});
  add("ADT", {e("ADT", "Atlantic Daylight Time", "UTC−03", -180)});
  add("AEDT", {e("AEDT", "Australian Eastern Daylight Saving Time", "UTC+11", 660)});
  add("AEST", {e("AEST", "Australian Eastern Standard Time", "UTC+10", 600)});
  add("AFT", {e("AFT", "Afghanistan Time", "UTC+04:30", 270)});
  add("AKDT", {e("AKDT", "Alaska Daylight Time", "UTC−08", -480)});
  add("AKST", {e("AKST", "Alaska Standard Time", "UTC−09", -540)});
  add("ALMT", {e("ALMT", "Alma-Ata Time", "UTC+06", 360)});
  add("AMST", {e("AMST", "Amazon Summer Time (Brazil)", "UTC−03", -180)});
  add("AMT",
      {e("AMT", "Amazon Time (Brazil)", "UTC−04", -240), e("AMT", "Armenia Time", "UTC+04", 240)});
  add("ANAT", {e("ANAT", "Anadyr Time", "UTC+12", 720)});
  add("AQTT", {e("AQTT", "Aqtobe Time", "UTC+05", 300)});
  add("ART", {e("ART", "Argentina Time", "UTC−03", -180)});
  // The order inside a list is visible: a search without an offset returns the list as stored, so
  // "AST" gives Arabia (180) before Atlantic (-240).
  add("AST", {e("AST", "Arabia Standard Time", "UTC+03", 180),
              e("AST", "Atlantic Standard Time", "UTC−04", -240)});
  add("AWST", {e("AWST", "Australian Western Standard Time", "UTC+08", 480)});
  // A summer time can sit at zero, so an offset of 0 does not single out GMT or UTC.
  add("AZOST", {e("AZOST", "Azores Summer Time", "UTC±00", 0)});
  add("AZOT", {e("AZOT", "Azores Standard Time", "UTC−01", -60)});
  add("AZT", {e("AZT", "Azerbaijan Time", "UTC+04", 240)});
  add("BNT", {e("BNT", "Brunei Time", "UTC+08", 480)});
  add("BIOT", {e("BIOT", "British Indian Ocean Time", "UTC+06", 360)});
  add("BIT", {e("BIT", "Baker Island Time", "UTC−12", -720)});
  add("BOT", {e("BOT", "Bolivia Time", "UTC−04", -240)});
  add("BRST", {e("BRST", "Brasília Summer Time", "UTC−02", -120)});
  add("BRT", {e("BRT", "Brasília Time", "UTC−03", -180)});
  add("BST", {e("BST", "Bangladesh Standard Time", "UTC+06", 360),
              e("BST", "Bougainville Standard Time", "UTC+11", 660),
              e("BST", "British Summer Time (British Standard Time from Mar 1968 to Oct 1971)",
                "UTC+01", 60)});
  add("BTT", {e("BTT", "Bhutan Time", "UTC+06", 360)});
  add("CAT", {e("CAT", "Central Africa Time", "UTC+02", 120)});
  add("CCT", {e("CCT", "Cocos Islands Time", "UTC+06:30", 390)});
  add("CDT", {e("CDT", "Central Daylight Time (North America)", "UTC−05", -300),
              e("CDT", "Cuba Daylight Time", "UTC−04", -240)});
  add("CEST", {e("CEST", "Central European Summer Time", "UTC+02", 120)});
  add("CET", {e("CET", "Central European Time", "UTC+01", 60)});
  add("CHADT", {e("CHADT", "Chatham Daylight Time", "UTC+13:45", 825)});
  add("CHAST", {e("CHAST", "Chatham Standard Time", "UTC+12:45", 765)});
  add("CHOT", {e("CHOT", "Choibalsan Standard Time", "UTC+08", 480)});
  add("CHOST", {e("CHOST", "Choibalsan Summer Time", "UTC+09", 540)});
  add("CHST", {e("CHST", "Chamorro Standard Time", "UTC+10", 600)});
  add("CHUT", {e("CHUT", "Chuuk Time", "UTC+10", 600)});
  add("CIST", {e("CIST", "Clipperton Island Standard Time", "UTC−08", -480)});
  add("CKT", {e("CKT", "Cook Island Time", "UTC−10", -600)});
  add("CLST", {e("CLST", "Chile Summer Time", "UTC−03", -180)});
  add("CLT", {e("CLT", "Chile Standard Time", "UTC−04", -240)});
  add("COST", {e("COST", "Colombia Summer Time", "UTC−04", -240)});
  add("COT", {e("COT", "Colombia Time", "UTC−05", -300)});
  // With several meanings a shifted search starts from each one. A shift of +60 turns -360, 480
  // and -300 into -300, 540 and -240, which gives three computed results and then the table
  // entries at those offsets, such as EST, JST and EDT.
  add("CST", {e("CST", "Central Standard Time (Central America)", "UTC−06", -360),
              e("CST", "China Standard Time", "UTC+08", 480),
              e("CST", "Cuba Standard Time", "UTC−05", -300)});
  add("CVT", {e("CVT", "Cape Verde Time", "UTC−01", -60)});
  add("CWST",
      {e("CWST", "Central Western Standard Time (Australia) unofficial", "UTC+08:45", 525)});
  add("CXT", {e("CXT", "Christmas Island Time", "UTC+07", 420)});
  add("DAVT", {e("DAVT", "Davis Time", "UTC+07", 420)});
  add("DDUT", {e("DDUT", "Dumont d'Urville Time", "UTC+10", 600)});
  add("DFT", {e("DFT", "AIX-specific equivalent of Central European Time[NB 1]", "UTC+01", 60)});
  add("EASST", {e("EASST", "Easter Island Summer Time", "UTC−05", -300)});
  add("EAST", {e("EAST", "Easter Island Standard Time", "UTC−06", -360)});
  add("EAT", {e("EAT", "East Africa Time", "UTC+03", 180)});
  add("ECT", {e("ECT", "Eastern Caribbean Time (does not recognise DST)", "UTC−04", -240),
              e("ECT", "Ecuador Time", "UTC−05", -300)});
  add("EDT", {e("EDT", "Eastern Daylight Time (North America)", "UTC−04", -240)});
  add("EEST", {e("EEST", "Eastern European Summer Time", "UTC+03", 180)});
  add("EET", {e("EET", "Eastern European Time", "UTC+02", 120)});
  add("EGST", {e("EGST", "Eastern Greenland Summer Time", "UTC±00", 0)});
  add("EGT", {e("EGT", "Eastern Greenland Time", "UTC−01", -60)});
  add("EST", {e("EST", "Eastern Standard Time (North America)", "UTC−05", -300)});
  add("ET", {e("ET", "Eastern Time", "UTC−04", -240)});
  add("FET", {e("FET", "Further-eastern European Time", "UTC+03", 180)});
  add("FJT", {e("FJT", "Fiji Time", "UTC+12", 720)});
  add("FKST", {e("FKST", "Falkland Islands Summer Time", "UTC−03", -180)});
  add("FKT", {e("FKT", "Falkland Islands Time", "UTC−04", -240)});
  add("FNT", {e("FNT", "Fernando de Noronha Time", "UTC−02", -120)});
  add("GALT", {e("GALT", "Galápagos Time", "UTC−06", -360)});
  add("GAMT", {e("GAMT", "Gambier Islands Time", "UTC−09", -540)});
  add("GET", {e("GET", "Georgia Standard Time", "UTC+04", 240)});
  add("GFT", {e("GFT", "French Guiana Time", "UTC−03", -180)});
  add("GILT", {e("GILT", "Gilbert Island Time", "UTC+12", 720)});
  add("GIT", {e("GIT", "Gambier Island Time", "UTC−09", -540)});
  // Reuses the shared object instead of building an equal one, so the pointer found under "GMT" is
  // the one gmtOffsetFromUTC() returns. The call is allowed during the table's own initialisation
  // because that function does not use the table.
  add("GMT", {gmtOffsetFromUTC()});
  add("GST", {e("GST", "South Georgia and the South Sandwich Islands Time", "UTC−02", -120),
              e("GST", "Gulf Standard Time", "UTC+04", 240)});
  add("GYT", {e("GYT", "Guyana Time", "UTC−04", -240)});
  // The name has an en dash, while the group table writes "Hawaii-Aleutian" with a hyphen, so the
  // two names do not compare equal.
  add("HDT", {e("HDT", "Hawaii–Aleutian Daylight Time", "UTC−09", -540)});
  add("HAEC",
      {e("HAEC", "Heure Avancée d'Europe Centrale French-language name for CEST", "UTC+02", 120)});
  add("HST", {e("HST", "Hawaii–Aleutian Standard Time", "UTC−10", -600)});
  add("HKT", {e("HKT", "Hong Kong Time", "UTC+08", 480)});
  add("HMT", {e("HMT", "Heard and McDonald Islands Time", "UTC+05", 300)});
  add("HOVST", {e("HOVST", "Hovd Summer Time (not used from 2017-present)", "UTC+08", 480)});
  add("HOVT", {e("HOVT", "Hovd Time", "UTC+07", 420)});
  add("ICT", {e("ICT", "Indochina Time", "UTC+07", 420)});
  add("IDLW", {e("IDLW", "International Date Line West time zone", "UTC−12", -720)});
  add("IDT", {e("IDT", "Israel Daylight Time", "UTC+03", 180)});
  add("IOT", {e("IOT", "Indian Ocean Time", "UTC+06", 360)});
  add("IRDT", {e("IRDT", "Iran Daylight Time", "UTC+04:30", 270)});
  add("IRKT", {e("IRKT", "Irkutsk Time", "UTC+08", 480)});
  add("IRST", {e("IRST", "Iran Standard Time", "UTC+03:30", 210)});
  // A shift of +15 gives 345, 75 and 135. Three results are computed from these, labelled
  // "UTC+05:45", "UTC+01:15" and "UTC+02:15", but only 345 is found in the table, under NPT, so
  // one related entry follows them.
  add("IST", {e("IST", "Indian Standard Time", "UTC+05:30", 330),
              e("IST", "Irish Standard Time", "UTC+01", 60),
              e("IST", "Israel Standard Time", "UTC+02", 120)});
  add("JST", {e("JST", "Japan Standard Time", "UTC+09", 540)});
  add("KALT", {e("KALT", "Kaliningrad Time", "UTC+02", 120)});
  add("KGT", {e("KGT", "Kyrgyzstan Time", "UTC+06", 360)});
  add("KOST", {e("KOST", "Kosrae Time", "UTC+11", 660)});
  add("KRAT", {e("KRAT", "Krasnoyarsk Time", "UTC+07", 420)});
  add("KST", {e("KST", "Korea Standard Time", "UTC+09", 540)});
  // Both Lord Howe clocks are filed under this one key, 30 minutes apart, so a plain search for it
  // returns 630 and 660.
  add("LHST", {e("LHST", "Lord Howe Standard Time", "UTC+10:30", 630),
               e("LHST", "Lord Howe Summer Time", "UTC+11", 660)});
  // The largest offset in the table, 14 * 60 = 840; the smallest is -720, so the range is not
  // symmetric around UTC.
  add("LINT", {e("LINT", "Line Islands Time", "UTC+14", 840)});
  add("MAGT", {e("MAGT", "Magadan Time", "UTC+12", 720)});
  // West of UTC the minutes add to the distance: 9:30 behind is -(9 * 60 + 30) = -570. Adding 30
  // to -540 would give -510, which is 8:30 behind.
  add("MART", {e("MART", "Marquesas Islands Time", "UTC−09:30", -570)});
  add("MAWT", {e("MAWT", "Mawson Station Time", "UTC+05", 300)});
  add("MDT", {e("MDT", "Mountain Daylight Time (North America)", "UTC−06", -360)});
  add("MET", {e("MET", "Middle European Time (same zone as CET)", "UTC+01", 60)});
  add("MEST", {e("MEST", "Middle European Summer Time (same zone as CEST)", "UTC+02", 120)});
  add("MHT", {e("MHT", "Marshall Islands Time", "UTC+12", 720)});
  add("MIST", {e("MIST", "Macquarie Island Station Time", "UTC+11", 660)});
  add("MIT", {e("MIT", "Marquesas Islands Time", "UTC−09:30", -570)});
  add("MMT", {e("MMT", "Myanmar Standard Time", "UTC+06:30", 390)});
  add("MSK", {e("MSK", "Moscow Time", "UTC+03", 180)});
  add("MST", {e("MST", "Malaysia Standard Time", "UTC+08", 480),
              e("MST", "Mountain Standard Time (North America)", "UTC−07", -420)});
  add("MUT", {e("MUT", "Mauritius Time", "UTC+04", 240)});
  add("MVT", {e("MVT", "Maldives Time", "UTC+05", 300)});
  add("MYT", {e("MYT", "Malaysia Time", "UTC+08", 480)});
  add("NCT", {e("NCT", "New Caledonia Time", "UTC+11", 660)});
  add("NDT", {e("NDT", "Newfoundland Daylight Time", "UTC−02:30", -150)});
  add("NFT", {e("NFT", "Norfolk Island Time", "UTC+11", 660)});
  add("NOVT", {e("NOVT", "Novosibirsk Time", "UTC+07", 420)});
  add("NPT", {e("NPT", "Nepal Time", "UTC+05:45", 345)});
  add("NST", {e("NST", "Newfoundland Standard Time", "UTC−03:30", -210)});
  add("NT", {e("NT", "Newfoundland Time", "UTC−03:30", -210)});
  add("NUT", {e("NUT", "Niue Time", "UTC−11", -660)});
  add("NZDT", {e("NZDT", "New Zealand Daylight Time", "UTC+13", 780)});
  add("NZST", {e("NZST", "New Zealand Standard Time", "UTC+12", 720)});
  add("OMST", {e("OMST", "Omsk Time", "UTC+06", 360)});
  add("ORAT", {e("ORAT", "Oral Time", "UTC+05", 300)});
  add("PDT", {e("PDT", "Pacific Daylight Time (North America)", "UTC−07", -420)});
  add("PET", {e("PET", "Peru Time", "UTC−05", -300)});
  add("PETT", {e("PETT", "Kamchatka Time", "UTC+12", 720)});
  add("PGT", {e("PGT", "Papua New Guinea Time", "UTC+10", 600)});
  add("PHOT", {e("PHOT", "Phoenix Island Time", "UTC+13", 780)});
  add("PHT", {e("PHT", "Philippine Time", "UTC+08", 480)});
  add("PHST", {e("PHST", "Philippine Standard Time", "UTC+08", 480)});
  add("PKT", {e("PKT", "Pakistan Standard Time", "UTC+05", 300)});
  add("PMDT", {e("PMDT", "Saint Pierre and Miquelon Daylight Time", "UTC−02", -120)});
  add("PMST", {e("PMST", "Saint Pierre and Miquelon Standard Time", "UTC−03", -180)});
  add("PONT", {e("PONT", "Pohnpei Standard Time", "UTC+11", 660)});
  add("PST", {e("PST", "Pacific Standard Time (North America)", "UTC−08", -480)});
  add("PWT", {e("PWT", "Palau Time", "UTC+09", 540)});
  // Entries record what an abbreviation means, not which clock a country keeps now. Paraguay's
  // pair stays at -180 and -240 although its group describes one clock all year, so text written
  // with the older abbreviation still resolves.
  add("PYST", {e("PYST", "Paraguay Summer Time", "UTC−03", -180)});
  add("PYT", {e("PYT", "Paraguay Time", "UTC−04", -240)});
  add("RET", {e("RET", "Réunion Time", "UTC+04", 240)});
  add("ROTT", {e("ROTT", "Rothera Research Station Time", "UTC−03", -180)});
  add("SAKT", {e("SAKT", "Sakhalin Island Time", "UTC+11", 660)});
  add("SAMT", {e("SAMT", "Samara Time", "UTC+04", 240)});
  add("SAST", {e("SAST", "South African Standard Time", "UTC+02", 120)});
  add("SBT", {e("SBT", "Solomon Islands Time", "UTC+11", 660)});
  add("SCT", {e("SCT", "Seychelles Time", "UTC+04", 240)});
  add("SDT", {e("SDT", "Samoa Daylight Time", "UTC−10", -600)});
  add("SGT", {e("SGT", "Singapore Time", "UTC+08", 480)});
  add("SLST", {e("SLST", "Sri Lanka Standard Time", "UTC+05:30", 330)});
  add("SRET", {e("SRET", "Srednekolymsk Time", "UTC+11", 660)});
  add("SRT", {e("SRT", "Suriname Time", "UTC−03", -180)});
  add("SST", {e("SST", "Samoa Standard Time", "UTC−11", -660),
              e("SST", "Singapore Standard Time", "UTC+08", 480)});
  add("SYOT", {e("SYOT", "Showa Station Time", "UTC+03", 180)});
  add("TAHT", {e("TAHT", "Tahiti Time", "UTC−10", -600)});
  add("THA", {e("THA", "Thailand Standard Time", "UTC+07", 420)});
  add("TFT", {e("TFT", "French Southern and Antarctic Time", "UTC+05", 300)});
  add("TJT", {e("TJT", "Tajikistan Time", "UTC+05", 300)});
  add("TKT", {e("TKT", "Tokelau Time", "UTC+13", 780)});
  add("TLT", {e("TLT", "Timor Leste Time", "UTC+09", 540)});
  add("TMT", {e("TMT", "Turkmenistan Time", "UTC+05", 300)});
  add("TRT", {e("TRT", "Turkey Time", "UTC+03", 180)});
  add("TOT", {e("TOT", "Tonga Time", "UTC+13", 780)});
  add("TST", {e("TST", "Taiwan Standard Time", "UTC+08", 480)});
  add("TVT", {e("TVT", "Tuvalu Time", "UTC+12", 720)});
  add("ULAST", {e("ULAST", "Ulaanbaatar Summer Time", "UTC+09", 540)});
  add("ULAT", {e("ULAT", "Ulaanbaatar Standard Time", "UTC+08", 480)});
  add("UTC", {e("UTC", "Coordinated Universal Time", "UTC±00", 0)});
  add("UYST", {e("UYST", "Uruguay Summer Time", "UTC−02", -120)});
  add("UYT", {e("UYT", "Uruguay Standard Time", "UTC−03", -180)});
  add("UZT", {e("UZT", "Uzbekistan Time", "UTC+05", 300)});
  add("VET", {e("VET", "Venezuelan Standard Time", "UTC−04", -240)});
  add("VLAT", {e("VLAT", "Vladivostok Time", "UTC+10", 600)});
  add("VOLT", {e("VOLT", "Volgograd Time", "UTC+03", 180)});
  add("VOST", {e("VOST", "Vostok Station Time", "UTC+06", 360)});
  add("VUT", {e("VUT", "Vanuatu Time", "UTC+11", 660)});
  add("WAKT", {e("WAKT", "Wake Island Time", "UTC+12", 720)});
  add("WAST", {e("WAST", "West Africa Summer Time", "UTC+02", 120)});
  add("WAT", {e("WAT", "West Africa Time", "UTC+01", 60)});
  add("WEST", {e("WEST", "Western European Summer Time", "UTC+01", 60)});
  add("WET", {e("WET", "Western European Time", "UTC±00", 0)});
  add("WIB", {e("WIB", "Western Indonesian Time", "UTC+07", 420)});
  add("WIT", {e("WIT", "Eastern Indonesian Time", "UTC+09", 540)});
  add("WITA", {e("WITA", "Central Indonesia Time", "UTC+08", 480)});
  add("WGST", {e("WGST", "West Greenland Summer Time", "UTC−02", -120)});
  add("WGT", {e("WGT", "West Greenland Time", "UTC−03", -180)});
  add("WST", {e("WST", "Western Standard Time", "UTC+08", 480)});
  add("YAKT", {e("YAKT", "Yakutsk Time", "UTC+09", 540)});
  add("YEKT", {e("YEKT", "Yekaterinburg Time", "UTC+05", 300)});
  // Handed over by value and built in place or moved; the lambda's reference to the local ends
  // here.
  return table;
}

}  // namespace

// Gives direct access to the zero entry without building or searching the table. The reference
// refers to a static pointer, so it stays valid between calls, and a copy of the pointer shares
// the one object.
const AbbrUTCOffsetPtr& gmtOffsetFromUTC() {
  static const AbbrUTCOffsetPtr gmt =
      std::make_shared<const AbbrUTCOffset>("GMT", "Greenwich Mean Time", "UTC\u00b100", 0);
  return gmt;
}

// Callers get the one shared table, so pointers to its entry lists remain usable after the call.
// An abbreviation without an entry is an ordinary case that callers must handle: the search checks
// for a null or empty list and returns no results.
const AbbrUTCOffsetTable& abbrUtcOffsets() {
  // Built on the first call, with other threads waiting until it is complete, so no caller sees a
  // half-filled table. Keeping it matters for cost, since building allocates an object for nearly
  // every entry and each search with an offset walks the whole table.
  static const AbbrUTCOffsetTable table = build();
  return table;
}

}  // namespace meridale
