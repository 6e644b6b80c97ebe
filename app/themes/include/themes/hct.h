#pragma once

#include <cstdint>

namespace meridale::material {

// Colours as 0xAARRGGBB.
using Argb = std::uint32_t;

// A colour in the HCT space (CAM16 hue and chroma, L* tone) that the Material 3 colour system
// works in. Computed exactly as the reference implementation does, so generated schemes match it
// bit for bit.
class Hct {
 public:
  static Hct fromInt(Argb argb);
  // The sRGB colour nearest to the wish: the hue and tone as given, the chroma as high as fits.
  static Hct from(double hue, double chroma, double tone);

  double hue() const { return hue_; }
  double chroma() const { return chroma_; }
  double tone() const { return tone_; }
  Argb toInt() const { return argb_; }

 private:
  explicit Hct(Argb argb);

  Argb argb_;
  double hue_;
  double chroma_;
  double tone_;
};

// The sRGB colour with the given HCT coordinates (gamut-mapped by chroma).
Argb solveToInt(double hueDegrees, double chroma, double lstar);

double yFromLstar(double lstar);
double lstarFromY(double y);
double lstarFromArgb(Argb argb);
double sanitizeDegrees(double degrees);
// Rounds halves up (towards +infinity), as the reference does.
double roundHalfUp(double x);

// WCAG-style contrast between two tones and the tones that reach a ratio (-1 when none does).
namespace contrast {
double ratioOfTones(double toneA, double toneB);
double lighter(double tone, double ratio);
double darker(double tone, double ratio);
double lighterUnsafe(double tone, double ratio);
double darkerUnsafe(double tone, double ratio);
}  // namespace contrast

}  // namespace meridale::material
