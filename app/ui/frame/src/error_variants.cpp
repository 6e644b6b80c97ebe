/*
 * Draws which wording an error screen shows, turns that draw into text, and holds the list of
 * loading lines. A draw yields two indexes, for title and message, made from the 32-bit numbers of
 * a RandomSource passed in by the caller. The texts are looked up separately through tables of
 * AppLocalizations getters, so one draw can be read in whichever language the caller supplies. The
 * same two constants size the tables and bound the draws, which keeps a drawn index inside its
 * table.
 */
#include "frame/error_variants.h"

#include <array>
#include <random>

#include "l10n/app_localizations.h"

namespace meridale {

namespace {

using Getter = QString (AppLocalizations::*)() const;

// The size comes from kErrorTitleCount, not from this list. Too many getters fail to compile, but
// too few still compile and leave null member pointers at the end, so change the list and the
// constant together. The same holds for kMessages.
constexpr std::array<Getter, kErrorTitleCount> kTitles{
    &AppLocalizations::shellErrorTitleVariant1, &AppLocalizations::shellErrorTitleVariant2,
    &AppLocalizations::shellErrorTitleVariant3, &AppLocalizations::shellErrorTitleVariant4,
    &AppLocalizations::shellErrorTitleVariant5, &AppLocalizations::shellErrorTitleVariant6,
    &AppLocalizations::shellErrorTitleVariant7, &AppLocalizations::shellErrorTitleVariant8};

constexpr std::array<Getter, kErrorMessageCount> kMessages{
    &AppLocalizations::shellErrorMessageVariant1,  &AppLocalizations::shellErrorMessageVariant2,
    &AppLocalizations::shellErrorMessageVariant3,  &AppLocalizations::shellErrorMessageVariant4,
    &AppLocalizations::shellErrorMessageVariant5,  &AppLocalizations::shellErrorMessageVariant6,
    &AppLocalizations::shellErrorMessageVariant7,  &AppLocalizations::shellErrorMessageVariant8,
    &AppLocalizations::shellErrorMessageVariant9,  &AppLocalizations::shellErrorMessageVariant10,
    &AppLocalizations::shellErrorMessageVariant11, &AppLocalizations::shellErrorMessageVariant12,
    &AppLocalizations::shellErrorMessageVariant13, &AppLocalizations::shellErrorMessageVariant14,
    &AppLocalizations::shellErrorMessageVariant15, &AppLocalizations::shellErrorMessageVariant16,
    &AppLocalizations::shellErrorMessageVariant17, &AppLocalizations::shellErrorMessageVariant18,
    &AppLocalizations::shellErrorMessageVariant19, &AppLocalizations::shellErrorMessageVariant20,
    &AppLocalizations::shellErrorMessageVariant21, &AppLocalizations::shellErrorMessageVariant22,
    &AppLocalizations::shellErrorMessageVariant23, &AppLocalizations::shellErrorMessageVariant24,
    &AppLocalizations::shellErrorMessageVariant25, &AppLocalizations::shellErrorMessageVariant26,
    &AppLocalizations::shellErrorMessageVariant27, &AppLocalizations::shellErrorMessageVariant28,
    &AppLocalizations::shellErrorMessageVariant29, &AppLocalizations::shellErrorMessageVariant30,
    &AppLocalizations::shellErrorMessageVariant31, &AppLocalizations::shellErrorMessageVariant32,
    &AppLocalizations::shellErrorMessageVariant33, &AppLocalizations::shellErrorMessageVariant34,
    &AppLocalizations::shellErrorMessageVariant35};

}  // namespace

// Built on the first call and shared by all callers. The reference is not const, so assigning to
// it changes the numbers that later callers draw.
RandomSource& errorScreenRandomSource() {
  static RandomSource source = [] {
    std::random_device device;
    return static_cast<std::uint32_t>(device());
  };
  return source;
}

// Maps a raw 32-bit number to the range 0 to bound - 1. The bound must be positive, because zero
// would make the remainder undefined. The source must at some point return a value below the
// limit, or the loop does not end.
int uniformIndex(const RandomSource& source, int bound) {
  // Rejection keeps every index equally likely.
  const std::uint32_t n = static_cast<std::uint32_t>(bound);
  // The largest multiple of n that is not above UINT32_MAX. For n = 35 the remainder is 10, so the
  // limit is 4294967285 and the 11 values from there up are drawn again.
  const std::uint32_t limit = UINT32_MAX - UINT32_MAX % n;
  std::uint32_t value = source();
  while (value >= limit) value = source();
  return static_cast<int>(value % n);
}

// The title is drawn before the message, so a scripted source must supply its numbers in that
// order. A rejected value makes one index use up more than one number.
ErrorVariant ErrorVariant::draw(const RandomSource& source) {
  ErrorVariant variant;
  variant.titleIndex = uniformIndex(source, kErrorTitleCount);
  variant.messageIndex = uniformIndex(source, kErrorMessageCount);
  return variant;
}

// at() throws std::out_of_range for an index past the table, and for a negative one too, because
// the cast turns -1 into the largest size_t.
QString errorTitle(const AppLocalizations& texts, int index) {
  return (texts.*kTitles.at(static_cast<std::size_t>(index)))();
}

QString errorMessage(const AppLocalizations& texts, int index) {
  return (texts.*kMessages.at(static_cast<std::size_t>(index)))();
}

// These are plain literals rather than AppLocalizations getters, so they read the same in every
// language.
const QStringList& loadingQuips() {
  static const QStringList quips{QStringLiteral("Making time work for us..."),
                                 QStringLiteral("Taking time by the hands..."),
                                 QStringLiteral("Watching the sands of time..."),
                                 QStringLiteral("Racing against the clock..."),
                                 QStringLiteral("Making up for lost time..."),
                                 QStringLiteral("Giving time a piece of our mind..."),
                                 QStringLiteral("Living on borrowed time..."),
                                 QStringLiteral("Winning the test of time..."),
                                 QStringLiteral("Consulting Father Time..."),
                                 QStringLiteral("Winding up the time machine..."),
                                 QStringLiteral("Calculating time differences in dog years..."),
                                 QStringLiteral("Borrowing a minute from tomorrow..."),
                                 QStringLiteral("Time traveling to fetch your data..."),
                                 QStringLiteral("Consulting the Doctor..."),
                                 QStringLiteral("Asking Big Ben for directions..."),
                                 QStringLiteral("Untangling the space-time continuum..."),
                                 QStringLiteral("Recalibrating the flux capacitor..."),
                                 QStringLiteral("Convincing time to fly..."),
                                 QStringLiteral("Waiting for the right moment..."),
                                 QStringLiteral("Turning back the hands of time..."),
                                 QStringLiteral("Searching through yesterday's tomorrow..."),
                                 QStringLiteral("Asking the groundhog for six more weeks..."),
                                 QStringLiteral("Stealing time in a bottle..."),
                                 QStringLiteral("Waiting for time to tell..."),
                                 QStringLiteral("Finding where time flies..."),
                                 QStringLiteral("Taking a walk down memory lane..."),
                                 QStringLiteral("Putting time in a bottle...")};
  return quips;
}

}  // namespace meridale
