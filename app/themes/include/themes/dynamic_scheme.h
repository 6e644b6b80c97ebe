#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "themes/hct.h"

namespace meridale::material {

// Every colour role the Material 3 scheme generator produces.
enum class SchemeRole {
  primary,
  onPrimary,
  primaryContainer,
  onPrimaryContainer,
  primaryFixed,
  primaryFixedDim,
  onPrimaryFixed,
  onPrimaryFixedVariant,
  secondary,
  onSecondary,
  secondaryContainer,
  onSecondaryContainer,
  secondaryFixed,
  secondaryFixedDim,
  onSecondaryFixed,
  onSecondaryFixedVariant,
  tertiary,
  onTertiary,
  tertiaryContainer,
  onTertiaryContainer,
  tertiaryFixed,
  tertiaryFixedDim,
  onTertiaryFixed,
  onTertiaryFixedVariant,
  error,
  onError,
  errorContainer,
  onErrorContainer,
  surface,
  onSurface,
  surfaceDim,
  surfaceBright,
  surfaceContainerLowest,
  surfaceContainerLow,
  surfaceContainer,
  surfaceContainerHigh,
  surfaceContainerHighest,
  surfaceVariant,
  onSurfaceVariant,
  outline,
  outlineVariant,
  shadow,
  scrim,
  inverseSurface,
  inverseOnSurface,
  inversePrimary,
  surfaceTint,
  background,
  onBackground,
};
inline constexpr std::size_t kSchemeRoleCount =
    static_cast<std::size_t>(SchemeRole::onBackground) + 1;

// The role's name in lower camel case ("surfaceContainerHigh").
std::string_view schemeRoleName(SchemeRole role);
std::optional<SchemeRole> schemeRoleFromName(std::string_view name);

// The tones 0-100 of one hue at one chroma (as much of it as each tone allows).
class TonalPalette {
 public:
  TonalPalette(double hue, double chroma) : hue_(hue), chroma_(chroma) {}
  Argb tone(double tone) const;
  double hue() const { return hue_; }
  double chroma() const { return chroma_; }

 private:
  double hue_;
  double chroma_;
};

using SchemeColors = std::array<Argb, kSchemeRoleCount>;

// The scheme of the neutral variant (muted palettes around the seed's hue) for a brightness and a
// contrast level between -1 and 1 (0 is the standard contrast).
class NeutralScheme {
 public:
  NeutralScheme(Argb seed, bool isDark, double contrastLevel);

  Argb color(SchemeRole role) const;
  SchemeColors colors() const;

  bool isDark() const { return isDark_; }
  double contrastLevel() const { return contrastLevel_; }

 private:
  friend struct SchemeRoleResolver;
  double tone(SchemeRole role) const;
  const TonalPalette& palette(int which) const;

  bool isDark_;
  double contrastLevel_;
  TonalPalette primary_;
  TonalPalette secondary_;
  TonalPalette tertiary_;
  TonalPalette neutral_;
  TonalPalette neutralVariant_;
  TonalPalette error_;
  mutable std::array<std::optional<double>, kSchemeRoleCount> tones_;
};

}  // namespace meridale::material
