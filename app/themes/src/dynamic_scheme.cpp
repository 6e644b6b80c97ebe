// Port of the Material colour utilities' dynamic scheme (2021 colour spec, neutral variant;
// Copyright 2022 Google LLC, Apache License 2.0). Each role's tone is resolved as the reference
// resolves it: an initial tone per brightness, raised to the contrast its background needs, and
// kept a fixed distance from its partner role.
#include "themes/dynamic_scheme.h"

#include <algorithm>
#include <cmath>

namespace meridale::material {
namespace {

// Left unscoped so that a value converts to the int that NeutralScheme::palette switches on.
enum Palette { kPrimary, kSecondary, kTertiary, kNeutral, kNeutralVariant, kError };

// A value per contrast level: low (-1), normal (0), medium (0.5) and high (1).
struct Curve {
  double low = 0, normal = 0, medium = 0, high = 0;
  // Makes get() return normal untouched at every level, which spares constant tones the rounding
  // of an interpolation.
  bool fixed = false;

  // Interpolates linearly between the two neighbouring levels and holds the end values outside
  // -1..1. For kOnCurve, level 0.25 lies halfway between 7 and 11 and gives 9.
  double get(double level) const {
    if (fixed) return normal;
    if (level <= -1.0) return low;
    if (level < 0.0) return lerp(low, normal, (level - (-1)) / 1);
    if (level < 0.5) return lerp(normal, medium, (level - 0) / 0.5);
    if (level < 1.0) return lerp(medium, high, (level - 0.5) / 0.5);
    return high;
  }
  static double lerp(double start, double stop, double amount) {
    return (1.0 - amount) * start + amount * stop;
  }
};

constexpr Curve fixedTone(double tone) {
  return {tone, tone, tone, tone, true};
}
constexpr Curve curve(double low, double normal, double medium, double high) {
  return {low, normal, medium, high, false};
}

// Tells which partner lies nearer the surface. With nearer it is roleA in both brightnesses; with
// lighter it is roleA in a light scheme and roleB in a dark one.
enum class Polarity { nearer, lighter };

// Two roles whose tones must stay at least delta apart. Both partners carry the same pair in the
// table, so whichever is asked for first, tone() works out the same two values.
struct TonePair {
  SchemeRole roleA;
  SchemeRole roleB;
  double delta;
  Polarity polarity;
  bool stayTogether;
};

// The sentinels are negative so that they can share an int with the role indices from r(), which
// start at zero.
constexpr int kNoRole = -1;
constexpr int kHighestSurface = -2;  // surfaceBright when dark, surfaceDim when light

// The tone recipe for one role. The two background fields hold a role index or a sentinel.
// Contrast is enforced only when both a background and a contrast curve are present; with either
// one missing, the initial tone stands, apart from any pair spacing.
struct RoleSpec {
  std::string_view name;
  Palette palette;
  Curve light;
  Curve dark;
  bool isBackground = false;
  int background = kNoRole;
  int secondBackground = kNoRole;
  std::optional<Curve> contrast;
  std::optional<TonePair> pair;
};

constexpr int r(SchemeRole role) {
  return static_cast<int>(role);
}

using R = SchemeRole;
// These curves hold minimum contrast ratios, not tones. The 21 at the highest level is the ratio
// of black to white, so on other backgrounds foregroundTone has to settle for the best it can
// reach.
constexpr Curve kOnCurve = curve(4.5, 7, 11, 21);
constexpr Curve kOnContainerCurve = curve(3, 4.5, 7, 11);
constexpr Curve kAccentCurve = curve(3, 4.5, 7, 7);
// A ratio of 1 is met by any two tones, so at normal contrast containers keep their initial tone
// even though it is close to the surface.
constexpr Curve kContainerCurve = curve(1, 1, 3, 4.5);

// The container is the partner nearer the surface in both brightnesses, and the accent is pushed
// away from it.
constexpr TonePair containerPair(R container, R accent) {
  return {container, accent, 10, Polarity::nearer, false};
}
constexpr TonePair fixedPair(R fixed, R fixedDim) {
  return {fixed, fixedDim, 10, Polarity::lighter, true};
}

// In the order of SchemeRole.
const std::array<RoleSpec, kSchemeRoleCount>& roleSpecs() {
  // Built on first use and then shared by every scheme. Position is the lookup key, so an entry
  // out of place would compile and give another role its name and tones. Partners must also list
  // the same background, because tone() reads it from whichever partner was asked for and applies
  // it to both. Backgrounds must never form a loop, since tone() follows them recursively.
  static const std::array<RoleSpec, kSchemeRoleCount> specs = {{
      {"primary", kPrimary, fixedTone(40), fixedTone(80), true, kHighestSurface, kNoRole,
       kAccentCurve, containerPair(R::primaryContainer, R::primary)},
      {"onPrimary",
       kPrimary,
       fixedTone(100),
       fixedTone(20),
       false,
       r(R::primary),
       kNoRole,
       kOnCurve,
       {}},
      {"primaryContainer", kPrimary, fixedTone(90), fixedTone(30), true, kHighestSurface, kNoRole,
       kContainerCurve, containerPair(R::primaryContainer, R::primary)},
      {"onPrimaryContainer",
       kPrimary,
       fixedTone(30),
       fixedTone(90),
       false,
       r(R::primaryContainer),
       kNoRole,
       kOnContainerCurve,
       {}},
      {"primaryFixed", kPrimary, fixedTone(90), fixedTone(90), true, kHighestSurface, kNoRole,
       kContainerCurve, fixedPair(R::primaryFixed, R::primaryFixedDim)},
      {"primaryFixedDim", kPrimary, fixedTone(80), fixedTone(80), true, kHighestSurface, kNoRole,
       kContainerCurve, fixedPair(R::primaryFixed, R::primaryFixedDim)},
      {"onPrimaryFixed",
       kPrimary,
       fixedTone(10),
       fixedTone(10),
       false,
       r(R::primaryFixedDim),
       r(R::primaryFixed),
       kOnCurve,
       {}},
      {"onPrimaryFixedVariant",
       kPrimary,
       fixedTone(30),
       fixedTone(30),
       false,
       r(R::primaryFixedDim),
       r(R::primaryFixed),
       kOnContainerCurve,
       {}},

      {"secondary", kSecondary, fixedTone(40), fixedTone(80), true, kHighestSurface, kNoRole,
       kAccentCurve, containerPair(R::secondaryContainer, R::secondary)},
      {"onSecondary",
       kSecondary,
       fixedTone(100),
       fixedTone(20),
       false,
       r(R::secondary),
       kNoRole,
       kOnCurve,
       {}},
      {"secondaryContainer", kSecondary, fixedTone(90), fixedTone(30), true, kHighestSurface,
       kNoRole, kContainerCurve, containerPair(R::secondaryContainer, R::secondary)},
      {"onSecondaryContainer",
       kSecondary,
       fixedTone(30),
       fixedTone(90),
       false,
       r(R::secondaryContainer),
       kNoRole,
       kOnContainerCurve,
       {}},
      {"secondaryFixed", kSecondary, fixedTone(90), fixedTone(90), true, kHighestSurface, kNoRole,
       kContainerCurve, fixedPair(R::secondaryFixed, R::secondaryFixedDim)},
      {"secondaryFixedDim", kSecondary, fixedTone(80), fixedTone(80), true, kHighestSurface,
       kNoRole, kContainerCurve, fixedPair(R::secondaryFixed, R::secondaryFixedDim)},
      {"onSecondaryFixed",
       kSecondary,
       fixedTone(10),
       fixedTone(10),
       false,
       r(R::secondaryFixedDim),
       r(R::secondaryFixed),
       kOnCurve,
       {}},
      {"onSecondaryFixedVariant",
       kSecondary,
       fixedTone(30),
       fixedTone(30),
       false,
       r(R::secondaryFixedDim),
       r(R::secondaryFixed),
       kOnContainerCurve,
       {}},

      {"tertiary", kTertiary, fixedTone(40), fixedTone(80), true, kHighestSurface, kNoRole,
       kAccentCurve, containerPair(R::tertiaryContainer, R::tertiary)},
      {"onTertiary",
       kTertiary,
       fixedTone(100),
       fixedTone(20),
       false,
       r(R::tertiary),
       kNoRole,
       kOnCurve,
       {}},
      {"tertiaryContainer", kTertiary, fixedTone(90), fixedTone(30), true, kHighestSurface, kNoRole,
       kContainerCurve, containerPair(R::tertiaryContainer, R::tertiary)},
      {"onTertiaryContainer",
       kTertiary,
       fixedTone(30),
       fixedTone(90),
       false,
       r(R::tertiaryContainer),
       kNoRole,
       kOnContainerCurve,
       {}},
      {"tertiaryFixed", kTertiary, fixedTone(90), fixedTone(90), true, kHighestSurface, kNoRole,
       kContainerCurve, fixedPair(R::tertiaryFixed, R::tertiaryFixedDim)},
      {"tertiaryFixedDim", kTertiary, fixedTone(80), fixedTone(80), true, kHighestSurface, kNoRole,
       kContainerCurve, fixedPair(R::tertiaryFixed, R::tertiaryFixedDim)},
      {"onTertiaryFixed",
       kTertiary,
       fixedTone(10),
       fixedTone(10),
       false,
       r(R::tertiaryFixedDim),
       r(R::tertiaryFixed),
       kOnCurve,
       {}},
      {"onTertiaryFixedVariant",
       kTertiary,
       fixedTone(30),
       fixedTone(30),
       false,
       r(R::tertiaryFixedDim),
       r(R::tertiaryFixed),
       kOnContainerCurve,
       {}},

      {"error", kError, fixedTone(40), fixedTone(80), true, kHighestSurface, kNoRole, kAccentCurve,
       containerPair(R::errorContainer, R::error)},
      {"onError", kError, fixedTone(100), fixedTone(20), false, r(R::error), kNoRole, kOnCurve, {}},
      {"errorContainer", kError, fixedTone(90), fixedTone(30), true, kHighestSurface, kNoRole,
       kContainerCurve, containerPair(R::errorContainer, R::error)},
      {"onErrorContainer",
       kError,
       fixedTone(30),
       fixedTone(90),
       false,
       r(R::errorContainer),
       kNoRole,
       kOnContainerCurve,
       {}},

      {"surface", kNeutral, fixedTone(98), fixedTone(6), true, kNoRole, kNoRole, {}, {}},
      {"onSurface",
       kNeutral,
       fixedTone(10),
       fixedTone(90),
       false,
       kHighestSurface,
       kNoRole,
       kOnCurve,
       {}},
      {"surfaceDim", kNeutral, curve(87, 87, 80, 75), fixedTone(6), true, kNoRole, kNoRole, {}, {}},
      {"surfaceBright",
       kNeutral,
       fixedTone(98),
       curve(24, 24, 29, 34),
       true,
       kNoRole,
       kNoRole,
       {},
       {}},
      {"surfaceContainerLowest",
       kNeutral,
       fixedTone(100),
       curve(4, 4, 2, 0),
       true,
       kNoRole,
       kNoRole,
       {},
       {}},
      {"surfaceContainerLow",
       kNeutral,
       curve(96, 96, 96, 95),
       curve(10, 10, 11, 12),
       true,
       kNoRole,
       kNoRole,
       {},
       {}},
      {"surfaceContainer",
       kNeutral,
       curve(94, 94, 92, 90),
       curve(12, 12, 16, 20),
       true,
       kNoRole,
       kNoRole,
       {},
       {}},
      {"surfaceContainerHigh",
       kNeutral,
       curve(92, 92, 88, 85),
       curve(17, 17, 21, 25),
       true,
       kNoRole,
       kNoRole,
       {},
       {}},
      {"surfaceContainerHighest",
       kNeutral,
       curve(90, 90, 84, 80),
       curve(22, 22, 26, 30),
       true,
       kNoRole,
       kNoRole,
       {},
       {}},
      {"surfaceVariant",
       kNeutralVariant,
       fixedTone(90),
       fixedTone(30),
       true,
       kNoRole,
       kNoRole,
       {},
       {}},
      {"onSurfaceVariant",
       kNeutralVariant,
       fixedTone(30),
       fixedTone(80),
       false,
       kHighestSurface,
       kNoRole,
       kOnContainerCurve,
       {}},
      {"outline",
       kNeutralVariant,
       fixedTone(50),
       fixedTone(60),
       false,
       kHighestSurface,
       kNoRole,
       curve(1.5, 3, 4.5, 7),
       {}},
      {"outlineVariant",
       kNeutralVariant,
       fixedTone(80),
       fixedTone(30),
       false,
       kHighestSurface,
       kNoRole,
       kContainerCurve,
       {}},
      {"shadow", kNeutral, fixedTone(0), fixedTone(0), false, kNoRole, kNoRole, {}, {}},
      {"scrim", kNeutral, fixedTone(0), fixedTone(0), false, kNoRole, kNoRole, {}, {}},
      {"inverseSurface", kNeutral, fixedTone(20), fixedTone(90), true, kNoRole, kNoRole, {}, {}},
      {"inverseOnSurface",
       kNeutral,
       fixedTone(95),
       fixedTone(20),
       false,
       r(R::inverseSurface),
       kNoRole,
       kOnCurve,
       {}},
      {"inversePrimary",
       kPrimary,
       fixedTone(80),
       fixedTone(40),
       false,
       r(R::inverseSurface),
       kNoRole,
       kAccentCurve,
       {}},
      {"surfaceTint", kPrimary, fixedTone(40), fixedTone(80), true, kNoRole, kNoRole, {}, {}},
      {"background", kNeutral, fixedTone(98), fixedTone(6), true, kNoRole, kNoRole, {}, {}},
      {"onBackground",
       kNeutral,
       fixedTone(10),
       fixedTone(90),
       false,
       r(R::background),
       kNoRole,
       curve(3, 3, 4.5, 7),
       {}},
  }};
  return specs;
}

// Rounds before comparing, so a tone just under 60 that rounds up to it counts as 60 and no longer
// prefers light.
bool tonePrefersLightForeground(double tone) {
  return roundHalfUp(tone) < 60.0;
}

// Picks a tone to sit on bgTone by trying one lighter and one darker candidate. Their ratios are
// measured again because a candidate may fall short of the requested ratio. The side that the
// background prefers wins if it reaches the ratio or does at least as well as the other; otherwise
// the opposite side is used.
double foregroundTone(double bgTone, double ratio) {
  const double lighterTone = contrast::lighterUnsafe(bgTone, ratio);
  const double darkerTone = contrast::darkerUnsafe(bgTone, ratio);
  const double lighterRatio = contrast::ratioOfTones(lighterTone, bgTone);
  const double darkerRatio = contrast::ratioOfTones(darkerTone, bgTone);
  if (tonePrefersLightForeground(bgTone)) {
    // Near the middle tones both candidates can miss the ratio by almost the same amount. A gap
    // under 0.1 is not worth turning light text dark, so the light one stays.
    const bool negligibleDifference =
        std::abs(lighterRatio - darkerRatio) < 0.1 && lighterRatio < ratio && darkerRatio < ratio;
    return lighterRatio >= ratio || lighterRatio >= darkerRatio || negligibleDifference
               ? lighterTone
               : darkerTone;
  }
  return darkerRatio >= ratio || darkerRatio >= lighterRatio ? darkerTone : lighterTone;
}

bool isYellow(double hue) {
  return hue >= 105 && hue < 125;
}

}  // namespace

std::string_view schemeRoleName(SchemeRole role) {
  return roleSpecs()[static_cast<std::size_t>(role)].name;
}

// Scans the table for an exact, case-sensitive match, and the index found is the role itself. An
// unknown name gives nullopt.
std::optional<SchemeRole> schemeRoleFromName(std::string_view name) {
  const auto& specs = roleSpecs();
  for (std::size_t i = 0; i < specs.size(); ++i) {
    if (specs[i].name == name) return static_cast<SchemeRole>(i);
  }
  return std::nullopt;
}

Argb TonalPalette::tone(double tone) const {
  // For yellow hues, tone 99 is mixed from its neighbours 98 and 100 instead of being solved.
  // Neither neighbour is 99, so the recursion ends after one step.
  if (tone == 99 && isYellow(hue_)) {
    const Argb a = this->tone(98);
    const Argb b = this->tone(100);
    // Averages one channel at a time so that no carry spills into the next. Channels 0xFD and 0xFE
    // sum to 507, and half of that, 253.5, rounds up to 254. Alpha is left out and set to opaque
    // in the result.
    const auto mix = [](Argb x, Argb y, int shift) {
      const int sum = static_cast<int>((x >> shift) & 0xFF) + static_cast<int>((y >> shift) & 0xFF);
      return static_cast<Argb>(roundHalfUp(sum / 2.0)) << shift;
    };
    return 0xFF000000u | mix(a, b, 16) | mix(a, b, 8) | mix(a, b, 0);
  }
  return solveToInt(hue_, chroma_, tone);
}

// Only the hue of the seed is used; its chroma and tone have no effect, so a grey and a vivid seed
// of equal hue give the same scheme. The other palettes read primary_.hue(), so primary_ must be
// declared before them in the class, as members are initialised in declaration order. The error
// palette does not depend on the seed.
NeutralScheme::NeutralScheme(Argb seed, bool isDark, double contrastLevel)
    : isDark_(isDark),
      contrastLevel_(contrastLevel),
      primary_(Hct::fromInt(seed).hue(), 12.0),
      secondary_(primary_.hue(), 8.0),
      tertiary_(primary_.hue(), 16.0),
      neutral_(primary_.hue(), 2.0),
      neutralVariant_(primary_.hue(), 2.0),
      error_(25.0, 84.0) {}

const TonalPalette& NeutralScheme::palette(int which) const {
  switch (which) {
    case kPrimary:
      return primary_;
    case kSecondary:
      return secondary_;
    case kTertiary:
      return tertiary_;
    case kNeutral:
      return neutral_;
    case kNeutralVariant:
      return neutralVariant_;
    // Serves kError, and also any value outside the enum.
    default:
      return error_;
  }
}

// The inner tone() resolves the role for this scheme's brightness and contrast; the outer one
// turns that number into a colour of the role's palette.
Argb NeutralScheme::color(SchemeRole role) const {
  const auto& spec = roleSpecs()[static_cast<std::size_t>(role)];
  return palette(spec.palette).tone(tone(role));
}

// Fills the result in role order. Backgrounds are resolved on demand by tone(), so the loop needs
// no special order.
SchemeColors NeutralScheme::colors() const {
  SchemeColors out{};
  for (std::size_t i = 0; i < kSchemeRoleCount; ++i) out[i] = color(static_cast<SchemeRole>(i));
  return out;
}

// Resolves one role and remembers it in tones_, even though the method is const. A role first
// resolves its background through the same method: onPrimary asks for primary, which asks for the
// highest surface, which has no background and ends the chain. Cached tones depend on isDark_ and
// contrastLevel_, so they hold only while those two stay the same.
double NeutralScheme::tone(SchemeRole role) const {
  auto& cached = tones_[static_cast<std::size_t>(role)];
  if (cached) return *cached;

  const auto& specs = roleSpecs();
  const auto specOf = [&](SchemeRole r) -> const RoleSpec& {
    return specs[static_cast<std::size_t>(r)];
  };
  const auto initialTone = [&](const RoleSpec& s) {
    return (isDark_ ? s.dark : s.light).get(contrastLevel_);
  };
  // The highest surface depends on brightness. At each contrast level it lies closer to the middle
  // tones than the surface containers do, which makes it the stricter background to measure
  // against.
  const auto resolve = [&](int ref) -> std::optional<SchemeRole> {
    if (ref == kNoRole) return std::nullopt;
    if (ref == kHighestSurface) return isDark_ ? SchemeRole::surfaceBright : SchemeRole::surfaceDim;
    return static_cast<SchemeRole>(ref);
  };

  const RoleSpec& spec = specOf(role);
  const bool decreasingContrast = contrastLevel_ < 0;
  double answer = 0;

  if (spec.pair) {
    const TonePair& pair = *spec.pair;
    // Nearer means closer in tone to the surface. For the fixed roles this swaps: in a light
    // scheme the fixed role at 90 is nearer, in a dark one the dim role at 80 is.
    const bool aIsNearer =
        pair.polarity == Polarity::nearer || (pair.polarity == Polarity::lighter && !isDark_);
    const SchemeRole nearer = aIsNearer ? pair.roleA : pair.roleB;
    const SchemeRole farther = aIsNearer ? pair.roleB : pair.roleA;
    const bool amNearer = role == nearer;
    // Points away from the surface: up to lighter tones in a dark scheme, down to darker ones in a
    // light scheme.
    const double expansionDir = isDark_ ? 1 : -1;
    const RoleSpec& nearerSpec = specOf(nearer);
    const RoleSpec& fartherSpec = specOf(farther);
    double nTone = initialTone(nearerSpec);
    double fTone = initialTone(fartherSpec);
    const double delta = pair.delta;

    const auto bg = resolve(spec.background);
    if (bg && nearerSpec.contrast && fartherSpec.contrast) {
      const double bgTone = tone(*bg);
      const double nContrast = nearerSpec.contrast->get(contrastLevel_);
      const double fContrast = fartherSpec.contrast->get(contrastLevel_);
      // An initial tone is replaced only if it misses its ratio. In a light scheme at normal
      // contrast, primary at 40 on surfaceDim at 87 reaches about 4.6, which is above 4.5, so 40
      // stays.
      if (contrast::ratioOfTones(bgTone, nTone) < nContrast) {
        nTone = foregroundTone(bgTone, nContrast);
      }
      if (contrast::ratioOfTones(bgTone, fTone) < fContrast) {
        fTone = foregroundTone(bgTone, fContrast);
      }
      // Below normal contrast the initial tones usually pass already and would hide the lower
      // setting, so both are derived from the reduced ratio instead.
      if (decreasingContrast) {
        nTone = foregroundTone(bgTone, nContrast);
        fTone = foregroundTone(bgTone, fContrast);
      }
    }

    // Moves the farther tone first and touches the nearer one only if the farther hits the end of
    // the scale. In a dark scheme with tones 95 and 97 and delta 10, the farther wants 105, stops
    // at 100, and the nearer drops to 90.
    if ((fTone - nTone) * expansionDir < delta) {
      fTone = std::clamp(nTone + delta * expansionDir, 0.0, 100.0);
      if ((fTone - nTone) * expansionDir < delta) {
        nTone = std::clamp(fTone - delta * expansionDir, 0.0, 100.0);
      }
    }

    // Keeps tones out of 50 to 59, where light text is still preferred but white reaches only
    // about 4.48 at tone 50, against 4.65 at 49. In a light scheme, tones 55 and 40 become 49 and
    // 39, which restores the delta of 10.
    if (50 <= nTone && nTone < 60) {
      if (expansionDir > 0) {
        nTone = 60;
        fTone = std::max(fTone, nTone + delta * expansionDir);
      } else {
        nTone = 49;
        fTone = std::min(fTone, nTone + delta * expansionDir);
      }
    } else if (50 <= fTone && fTone < 60) {
      // Fixed pairs leave the band on the same side: in a dark scheme, 45 and 55 become 60 and 70.
      // Container pairs may straddle it, so there only the farther tone moves, giving 45 and 60.
      if (pair.stayTogether) {
        if (expansionDir > 0) {
          nTone = 60;
          fTone = std::max(fTone, nTone + delta * expansionDir);
        } else {
          nTone = 49;
          fTone = std::min(fTone, nTone + delta * expansionDir);
        }
      } else {
        fTone = expansionDir > 0 ? 60 : 49;
      }
    }
    // Only the requested partner is returned and cached. The other one repeats the same
    // calculation when its own turn comes.
    answer = amNearer ? nTone : fTone;
  } else {
    answer = initialTone(spec);
    const auto bg = resolve(spec.background);
    if (bg && spec.contrast) {
      const double bgTone = tone(*bg);
      const double desiredRatio = spec.contrast->get(contrastLevel_);
      // On primaryContainer at 90, onPrimaryContainer at 30 reaches about 7.2 where 4.5 is asked
      // for, so at normal contrast in a light scheme the initial tone survives.
      if (contrast::ratioOfTones(bgTone, answer) < desiredRatio) {
        answer = foregroundTone(bgTone, desiredRatio);
      }
      if (decreasingContrast) answer = foregroundTone(bgTone, desiredRatio);
      if (spec.isBackground && 50 <= answer && answer < 60) {
        answer = contrast::ratioOfTones(49, bgTone) >= desiredRatio ? 49 : 60;
      }
      // Text on the fixed roles must be readable on both the fixed and the dim tone, but so far
      // the answer has been checked against the dim one only. At normal contrast, tone 30 reaches
      // about 5.5 on 80 and 7.2 on 90, so it is kept.
      if (const auto bg2 = resolve(spec.secondBackground)) {
        const double bgTone1 = bgTone;
        const double bgTone2 = tone(*bg2);
        const double upper = std::max(bgTone1, bgTone2);
        const double lower = std::min(bgTone1, bgTone2);
        if (!(contrast::ratioOfTones(upper, answer) >= desiredRatio &&
              contrast::ratioOfTones(lower, answer) >= desiredRatio)) {
          // A tone far enough above the lighter background also clears the darker one, and the
          // reverse holds below, so one candidate per side is enough. A result of -1 means that
          // side cannot reach the ratio.
          const double lightOption = contrast::lighter(upper, desiredRatio);
          const double darkOption = contrast::darker(lower, desiredRatio);
          const int available = (lightOption != -1 ? 1 : 0) + (darkOption != -1 ? 1 : 0);
          // One background that prefers light text is enough to choose the light side, with white
          // as the fallback. Otherwise a single reachable side wins, and dark is used when both or
          // neither are reachable, with black as the fallback.
          if (tonePrefersLightForeground(bgTone1) || tonePrefersLightForeground(bgTone2)) {
            answer = lightOption < 0 ? 100 : lightOption;
          } else if (available == 1) {
            answer = lightOption != -1 ? lightOption : darkOption;
          } else {
            answer = darkOption < 0 ? 0 : darkOption;
          }
        }
      }
    }
  }
  // The recursive calls above write other slots of tones_, so this reference relies on the storage
  // not moving meanwhile.
  cached = answer;
  return answer;
}

}  // namespace meridale::material
