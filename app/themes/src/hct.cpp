// Port of the HCT colour space and its solver from the Material colour utilities
// (Copyright 2021 Google LLC, Apache License 2.0). The arithmetic follows the reference step by
// step, including its constants and table, so results agree to the last bit.
#include "themes/hct.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace meridale::material {
namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

// Converts between packed ARGB colours and hue, chroma and tone, and works out tones that reach a
// wanted contrast. Reading a colour goes from gamma-coded bytes to linear channels on a 0 to 100
// scale, then to hue and chroma through the cached viewing conditions, and to tone through
// luminance alone. Building one goes the other way: solveToInt first iterates towards an exact
// match and, if the display cannot show it, bisects along the edge of the RGB cube. An Hct is then
// measured again from the solved ARGB. The contrast functions work on luminance only and ignore
// hue and chroma.
constexpr double kPi = std::numbers::pi;

double signum(double x) {
  return x < 0 ? -1.0 : (x == 0 ? 0.0 : 1.0);
}
double lerp(double start, double stop, double amount) {
  return (1.0 - amount) * start + amount * stop;
}

// Each output is the dot product of the vector with one row of the matrix, so the matrix acts on a
// column vector despite the parameter's name.
Vec3 matrixMultiply(const Vec3& row, const Mat3& m) {
  return {row[0] * m[0][0] + row[1] * m[0][1] + row[2] * m[0][2],
          row[0] * m[1][0] + row[1] * m[1][1] + row[2] * m[1][2],
          row[0] * m[2][0] + row[1] * m[2][1] + row[2] * m[2][2]};
}

constexpr Mat3 kSrgbToXyz = {{{0.41233895, 0.35762064, 0.18051042},
                              {0.2126, 0.7152, 0.0722},
                              {0.01932141, 0.11916382, 0.95034478}}};
constexpr Vec3 kWhitePointD65 = {95.047, 100.0, 108.883};

// Alpha is forced to 255, so no colour built here equals 0; findResultByJ relies on that to use 0
// as its "no result" value. Channels are masked, not clamped, so 256 would wrap to 0.
Argb argbFromRgb(int r, int g, int b) {
  return 0xFF000000u | (static_cast<Argb>(r & 255) << 16) | (static_cast<Argb>(g & 255) << 8) |
         static_cast<Argb>(b & 255);
}
int redOf(Argb argb) {
  return static_cast<int>((argb >> 16) & 255);
}
int greenOf(Argb argb) {
  return static_cast<int>((argb >> 8) & 255);
}
int blueOf(Argb argb) {
  return static_cast<int>(argb & 255);
}

// Maps a byte to linear light from 0 to 100. Small values use the straight part of the sRGB curve:
// 10 / 255 = 0.039 is below the threshold and gives about 0.30, while 11 already takes the power
// branch.
double linearized(int component) {
  const double normalized = component / 255.0;
  if (normalized <= 0.040449936) return normalized / 12.92 * 100.0;
  return std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
}

// Inverse of linearized, but left unrounded: bisectToLimit needs the fraction to tell on which
// side of a rounding boundary a channel lies.
double trueDelinearized(double component) {
  const double normalized = component / 100.0;
  double value = 0.0;
  if (normalized <= 0.0031308) {
    value = normalized * 12.92;
  } else {
    value = 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
  }
  return value * 255.0;
}

// The clamp absorbs small overshoots, such as the channels slightly above 100 that findResultByJ
// accepts, before argbFromRgb would wrap them.
int delinearized(double component) {
  return std::clamp(static_cast<int>(roundHalfUp(trueDelinearized(component))), 0, 255);
}

Argb argbFromLinrgb(const Vec3& linrgb) {
  return argbFromRgb(delinearized(linrgb[0]), delinearized(linrgb[1]), delinearized(linrgb[2]));
}

Vec3 xyzFromArgb(Argb argb) {
  return matrixMultiply(
      {linearized(redOf(argb)), linearized(greenOf(argb)), linearized(blueOf(argb))}, kSrgbToXyz);
}

// The two branches meet at e: the cube root gives 6/29 and the line gives (8 + 16) / 116, the same
// number. The line also avoids the steep root near black and sends 0 to 16/116, which becomes tone
// 0.
double labF(double t) {
  constexpr double e = 216.0 / 24389.0;
  constexpr double kappa = 24389.0 / 27.0;
  if (t > e) return std::pow(t, 1.0 / 3.0);
  return (kappa * t + 16) / 116;
}

// Undoes labF. Comparing the cube with e picks the same branch labF took, so the two must keep the
// same constants.
double labInvf(double ft) {
  constexpr double e = 216.0 / 24389.0;
  constexpr double kappa = 24389.0 / 27.0;
  const double ft3 = ft * ft * ft;
  if (ft3 > e) return ft3;
  return (116 * ft - 16) / kappa;
}

// Gives the grey of a tone: 50 has luminance 18.42, which becomes channel value 119. Tones outside
// 0 to 100 end as black or white through the clamp in delinearized.
Argb argbFromLstar(double lstar) {
  const int component = delinearized(yFromLstar(lstar));
  return argbFromRgb(component, component, component);
}

// The default viewing conditions of the colour system.
struct ViewingConditions {
  // makeDefaultViewingConditions fills these by position, so the order here must match its return
  // statement; all are doubles, and a swap would compile unnoticed.
  double n, aw, nbb, ncb, c, nc, fl, fLRoot, z;
  Vec3 rgbD;
};

ViewingConditions makeDefaultViewingConditions() {
  const Vec3 xyz = kWhitePointD65;
  // Luminance at tone 50 is 18.42, so this comes to about 11.73.
  const double adaptingLuminance = (200.0 / kPi) * yFromLstar(50.0) / 100.0;
  const double backgroundLstar = 50.0;
  const double surround = 2.0;
  const double rW = xyz[0] * 0.401288 + xyz[1] * 0.650173 + xyz[2] * -0.051461;
  const double gW = xyz[0] * -0.250268 + xyz[1] * 1.204414 + xyz[2] * 0.045854;
  const double bW = xyz[0] * -0.002079 + xyz[1] * 0.048952 + xyz[2] * 0.953127;
  const double f = 0.8 + surround / 10.0;
  // With surround 2, f is 1.0 and the upper range applies, giving c = 0.69.
  const double c =
      f >= 0.9 ? lerp(0.59, 0.69, (f - 0.9) * 10.0) : lerp(0.525, 0.59, (f - 0.8) * 10.0);
  double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
  // Keeps the degree of adaptation between none (0) and full (1); here it is about 0.84.
  d = d > 1.0 ? 1.0 : d < 0.0 ? 0.0 : d;
  const double nc = f;
  // Blends between leaving a channel alone and scaling it so that white reaches 100. With d = 0
  // each factor is 1; with d = 1 it is 100 divided by the white's response.
  const Vec3 rgbD = {d * (100.0 / rW) + 1.0 - d, d * (100.0 / gW) + 1.0 - d,
                     d * (100.0 / bW) + 1.0 - d};
  const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
  const double k4 = k * k * k * k;
  const double k4F = 1.0 - k4;
  const double fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
  const double n = yFromLstar(backgroundLstar) / xyz[1];
  const double z = 1.48 + std::sqrt(n);
  const double nbb = 0.725 / std::pow(n, 0.2);
  const double ncb = nbb;
  const Vec3 rgbAFactors = {std::pow((fl * rgbD[0] * rW) / 100.0, 0.42),
                            std::pow((fl * rgbD[1] * gW) / 100.0, 0.42),
                            std::pow((fl * rgbD[2] * bW) / 100.0, 0.42)};
  const Vec3 rgbA = {(400.0 * rgbAFactors[0]) / (rgbAFactors[0] + 27.13),
                     (400.0 * rgbAFactors[1]) / (rgbAFactors[1] + 27.13),
                     (400.0 * rgbAFactors[2]) / (rgbAFactors[2] + 27.13)};
  // The response of white, summed with the same weights as p2 in camHueChroma (40, 20 and 1 over
  // 20). White therefore gets a ratio of about 1 there and a lightness of about 100.
  const double aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * nbb;
  return {n, aw, nbb, ncb, c, nc, fl, std::pow(fl, 0.25), z, rgbD};
}

// Computed on the first call and kept for the life of the program, so callers may hold the
// reference; C++ makes the initialization of the static thread-safe.
const ViewingConditions& defaultViewingConditions() {
  static const ViewingConditions conditions = makeDefaultViewingConditions();
  return conditions;
}

// CAM16 hue (degrees) and chroma of an sRGB colour.
void camHueChroma(Argb argb, double& hueOut, double& chromaOut) {
  const auto& vc = defaultViewingConditions();
  const double redL = linearized(redOf(argb));
  const double greenL = linearized(greenOf(argb));
  const double blueL = linearized(blueOf(argb));
  const double x = 0.41233895 * redL + 0.35762064 * greenL + 0.18051042 * blueL;
  const double y = 0.2126 * redL + 0.7152 * greenL + 0.0722 * blueL;
  const double z = 0.01932141 * redL + 0.11916382 * greenL + 0.95034478 * blueL;
  const double rC = 0.401288 * x + 0.650173 * y - 0.051461 * z;
  const double gC = -0.250268 * x + 1.204414 * y + 0.045854 * z;
  const double bC = -0.002079 * x + 0.048952 * y + 0.953127 * z;
  const double rD = vc.rgbD[0] * rC;
  const double gD = vc.rgbD[1] * gC;
  const double bD = vc.rgbD[2] * bC;
  // The power is taken of the magnitude and the sign put back below, since a negative base with a
  // fractional exponent would give NaN.
  const double rAF = std::pow((vc.fl * std::abs(rD)) / 100.0, 0.42);
  const double gAF = std::pow((vc.fl * std::abs(gD)) / 100.0, 0.42);
  const double bAF = std::pow((vc.fl * std::abs(bD)) / 100.0, 0.42);
  const double rA = (signum(rD) * 400.0 * rAF) / (rAF + 27.13);
  const double gA = (signum(gD) * 400.0 * gAF) / (gAF + 27.13);
  const double bA = (signum(bD) * 400.0 * bAF) / (bAF + 27.13);
  const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
  const double b = (rA + gA - 2.0 * bA) / 9.0;
  const double u = (20.0 * rA + 20.0 * gA + 21.0 * bA) / 20.0;
  const double p2 = (40.0 * rA + 20.0 * gA + bA) / 20.0;
  const double atanDegrees = (std::atan2(b, a) * 180.0) / kPi;
  // atan2 answers from -180 to 180 degrees; wrapping turns -30 into 330.
  const double hue = sanitizeDegrees(atanDegrees);
  const double ac = p2 * vc.nbb;
  const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
  // A whole turn changes the cosine below by no more than rounding, which is why findResultByJ can
  // use its hue without this shift.
  const double huePrime = hue < 20.14 ? hue + 360 : hue;
  const double eHue = 0.25 * (std::cos((huePrime * kPi) / 180.0 + 2.0) + 3.8);
  const double p1 = (50000.0 / 13.0) * eHue * vc.nc * vc.ncb;
  // For black a, b and u are all 0; the added 0.305 keeps the divisor positive, so t and the
  // chroma come out as 0.
  const double t = (p1 * std::sqrt(a * a + b * b)) / (u + 0.305);
  const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
  hueOut = hue;
  chromaOut = alpha * std::sqrt(j / 100.0);
}

// The solver.

constexpr Mat3 kScaledDiscountFromLinrgb = {
    {{0.001200833568784504, 0.002389694492170889, 0.0002795742885861124},
     {0.0005891086651375999, 0.0029785502573438758, 0.0003270666104008398},
     {0.00010146692491640572, 0.0005364214359186694, 0.0032979401770712076}}};
// Inverse of the matrix above. Both already contain the sRGB to XYZ step, the cone transform, the
// rgbD factors and fl / 100 of the default viewing conditions, so changing
// makeDefaultViewingConditions means deriving both again.
constexpr Mat3 kLinrgbFromScaledDiscount = {
    {{1373.2198709594231, -1100.4251190754821, -7.278681089101213},
     {-271.815969077903, 559.6580465940733, -32.46047482791194},
     {1.9622899599665666, -57.173814538844006, 308.7233197812385}}};
// Same weights as the Y row of kSrgbToXyz. They add up to 1, so linear white has luminance 100.
constexpr Vec3 kYFromLinrgb = {0.2126, 0.7152, 0.0722};

// Linear channel values at which the rounded byte changes: entry i corresponds to i + 0.5 on the 0
// to 255 scale. Entry 0, about 0.0152, gives 0.5 through trueDelinearized. Between two
// neighbouring entries a channel rounds to one and the same byte.
constexpr std::array<double, 255> kCriticalPlanes = {
    0.015176349177441876, 0.045529047532325624, 0.07588174588720938, 0.10623444424209313,
    0.13658714259697685,  0.16693984095186062,  0.19729253930674434, 0.2276452376616281,
    0.2579979360165119,   0.28835063437139563,  0.3188300904430532,  0.350925934958123,
    0.3848314933096426,   0.42057480301049466,  0.458183274052838,   0.4976837250274023,
    0.5391024159806381,   0.5824650784040898,   0.6277969426914107,  0.6751227633498623,
    0.7244668422128921,   0.775853049866786,    0.829304845476233,   0.8848452951698498,
    0.942497089126609,    1.0022825574869039,   1.0642236851973577,  1.1283421258858297,
    1.1946592148522128,   1.2631959812511864,   1.3339731595349034,  1.407011200216447,
    1.4823302800086415,   1.5599503113873272,   1.6398909516233677,  1.7221716113234105,
    1.8068114625156377,   1.8938294463134073,   1.9832442801866852,  2.075074464868551,
    2.1693382909216234,   2.2660538449872063,   2.36523901573795,    2.4669114995532007,
    2.5710888059345764,   2.6777882626779785,   2.7870270208169257,  2.898822059350997,
    3.0131901897720907,   3.1301480604002863,   3.2497121605402226,  3.3718988244681087,
    3.4967242352587946,   3.624204428461639,    3.754355295633311,   3.887192587735158,
    4.022731918402185,    4.160988767090289,    4.301978482107941,   4.445716283538092,
    4.592217266055746,    4.741496401646282,    4.893568542229298,   5.048448422192488,
    5.20615066083972,     5.3666897647573375,   5.5300801301023865,  5.696336044816294,
    5.865471690767354,    6.037501145825082,    6.212438385869475,   6.390297286737924,
    6.571091626112461,    6.7548350853498045,   6.941541251256611,   7.131223617812143,
    7.323895587840543,    7.5195704746346665,   7.7182615035334345,  7.919981813454504,
    8.124744458384042,    8.332562408825165,    8.543448553206703,   8.757415699253682,
    8.974476575321063,    9.194643831691977,    9.417930041841839,   9.644347703669503,
    9.873909240696694,    10.106627003236781,   10.342513269534024,  10.58158024687427,
    10.8238400726681,     11.069304815507364,   11.317986476196008,  11.569896988756009,
    11.825048221409341,   12.083451977536606,   12.345119996613247,  12.610063955123938,
    12.878295467455942,   13.149826086772048,   13.42466730586372,   13.702830557985108,
    13.984327217668513,   14.269168601521828,   14.55736596900856,   14.848930523210871,
    15.143873411576273,   15.44220572664832,    15.743938506781891,  16.04908273684337,
    16.35764934889634,    16.66964922287304,    16.985093187232053,  17.30399201960269,
    17.62635644741625,    17.95219714852476,    18.281524751807332,  18.614349837764564,
    18.95068293910138,    19.290534541298456,   19.633915083172692,  19.98083495742689,
    20.331304511189067,   20.685334046541502,   21.042933821039977,  21.404114048223256,
    21.76888489811322,    22.137256497705877,   22.50923893145328,   22.884842241736916,
    23.264076429332462,   23.6469514538663,     24.033477234264016,  24.42366364919083,
    24.817520537484558,   25.21505769858089,    25.61628489293138,   26.021211842414342,
    26.429848230738664,   26.842203703840827,   27.258287870275353,  27.678110301598522,
    28.10168053274597,    28.529008062403893,   28.96010235337422,   29.39497283293396,
    29.83362889318845,    30.276079891419332,   30.722335150426627,  31.172403958865512,
    31.62629557157785,    32.08401920991837,    32.54558406207592,   33.010999283389665,
    33.4802739966603,     33.953417292456834,   34.430438229418264,  34.911345834551085,
    35.39614910352207,    35.88485700094671,    36.37747846067349,   36.87402238606382,
    37.37449765026789,    37.87891309649659,    38.38727753828926,   38.89959975977785,
    39.41588851594697,    39.93615253289054,    40.460400508064545,  40.98864111053629,
    41.520882981230194,   42.05713473317016,    42.597404951718396,  43.141702194811224,
    43.6900349931913,     44.24241185063697,    44.798841244188324,  45.35933162437017,
    45.92389141541209,    46.49252901546552,    47.065252796817916,  47.64207110610409,
    48.22299226451468,    48.808024568002054,   49.3971762874833,    49.9904556690408,
    50.587870934119984,   51.189430279724725,   51.79514187861014,   52.40501387947288,
    53.0190544071392,     53.637271562750364,   54.259673423945976,  54.88626804504493,
    55.517063457223934,   56.15206766869424,    56.79128866487574,   57.43473440856916,
    58.08241284012621,    58.734331877617365,   59.39049941699807,   60.05092333227251,
    60.715611475655585,   61.38457167773311,    62.057811747619894,  62.7353394731159,
    63.417162620860914,   64.10328893648692,    64.79372614476921,   65.48848194977529,
    66.18756403501224,    66.89098006357258,    67.59873767827808,   68.31084450182222,
    69.02730813691093,    69.74813616640164,    70.47333615344107,   71.20291564160104,
    71.93688215501312,    72.67524319850172,    73.41800625771542,   74.16517879925733,
    74.9167682708136,     75.67278210128072,    76.43322770089146,   77.1981124613393,
    77.96744375590167,    78.74122893956174,    79.51947534912904,   80.30219030335869,
    81.08938110306934,    81.88105503125999,    82.67721935322541,   83.4778813166706,
    84.28304815182372,    85.09272707154808,    85.90692527145302,   86.72564993000343,
    87.54890820862819,    88.3767072518277,     89.2090541872801,    90.04595612594655,
    90.88742016217518,    91.73345337380438,    92.58406282226491,   93.43925555268066,
    94.29903859396902,    95.16341895893969,    96.03240364439274,   96.9059996312159,
    97.78421388448044,    98.6670533535366,     99.55452497210776};

// Adding four full turns first keeps the fmod argument positive for the differences of hues used
// here, which stay well above -8 pi.
double sanitizeRadians(double angle) {
  return std::fmod(angle + kPi * 8, kPi * 2);
}

// The compression used in camHueChroma, without the fl / 100 factor because
// kScaledDiscountFromLinrgb has already applied it.
double chromaticAdaptation(double component) {
  const double af = std::pow(std::abs(component), 0.42);
  return signum(component) * 400.0 * af / (af + 27.13);
}

// Hue in radians from -pi to pi, unwrapped; callers compare hues through areInCyclicOrder, which
// copes with the jump at pi.
double hueOf(const Vec3& linrgb) {
  const Vec3 scaledDiscount = matrixMultiply(linrgb, kScaledDiscountFromLinrgb);
  const double rA = chromaticAdaptation(scaledDiscount[0]);
  const double gA = chromaticAdaptation(scaledDiscount[1]);
  const double bA = chromaticAdaptation(scaledDiscount[2]);
  const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
  const double b = (rA + gA - 2.0 * bA) / 9.0;
  return std::atan2(b, a);
}

// True when, turning upwards from a, b comes before c. For a = 6, b = 0.5 and c = 1 the distances
// are about 0.78 and 1.28, so the answer is true across the wrap. If a equals c the second
// distance is 0 and the answer is false for any b.
bool areInCyclicOrder(double a, double b, double c) {
  return sanitizeRadians(b - a) < sanitizeRadians(c - a);
}

// Fraction of the way from source to target at which mid lies. The two ends must differ, or this
// divides by zero.
double intercept(double source, double mid, double target) {
  return (mid - source) / (target - source);
}

Vec3 lerpPoint(const Vec3& source, double t, const Vec3& target) {
  return {source[0] + (target[0] - source[0]) * t, source[1] + (target[1] - source[1]) * t,
          source[2] + (target[2] - source[2]) * t};
}

// The point where the line through source and target has the given value on one axis. Both ends
// having the same luminance, so does the result, as luminance is linear in the channels.
Vec3 setCoordinate(const Vec3& source, double coordinate, const Vec3& target, int axis) {
  return lerpPoint(source, intercept(source[axis], coordinate, target[axis]), target);
}

bool isBounded(double x) {
  return 0.0 <= x && x <= 100.0;
}

// Meets the plane of luminance y with one of the cube's twelve edges. Edges 0 to 3 fix green and
// blue and solve for red, 4 to 7 solve for green, 8 to 11 for blue. For y = 50, edge 4 (red and
// blue 0) gives green 50 / 0.7152 = 69.9, while edge 0 would need red 235 and returns the -1
// marker.
Vec3 nthVertex(double y, int n) {
  const double kR = kYFromLinrgb[0];
  const double kG = kYFromLinrgb[1];
  const double kB = kYFromLinrgb[2];
  const double coordA = n % 4 <= 1 ? 0.0 : 100.0;
  const double coordB = n % 2 == 0 ? 0.0 : 100.0;
  if (n < 4) {
    const double g = coordA;
    const double b = coordB;
    const double r = (y - g * kG - b * kB) / kR;
    return isBounded(r) ? Vec3{r, g, b} : Vec3{-1.0, -1.0, -1.0};
  }
  if (n < 8) {
    const double b = coordA;
    const double r = coordB;
    const double g = (y - r * kR - b * kB) / kG;
    return isBounded(g) ? Vec3{r, g, b} : Vec3{-1.0, -1.0, -1.0};
  }
  const double r = coordA;
  const double g = coordB;
  const double b = (y - r * kR - g * kG) / kB;
  return isBounded(b) ? Vec3{r, g, b} : Vec3{-1.0, -1.0, -1.0};
}

// Finds two corners of the constant-luminance polygon whose hues enclose the target, narrowing the
// arc from left to right with each corner that falls inside it.
std::array<Vec3, 2> bisectToSegment(double y, double targetHue) {
  Vec3 left = {-1.0, -1.0, -1.0};
  Vec3 right = left;
  double leftHue = 0.0;
  double rightHue = 0.0;
  bool initialized = false;
  bool uncut = true;
  for (int n = 0; n < 12; n++) {
    const Vec3 mid = nthVertex(y, n);
    // Real corners have no negative channel, so a negative red can only be the marker from
    // nthVertex.
    if (mid[0] < 0) continue;
    const double midHue = hueOf(mid);
    if (!initialized) {
      left = mid;
      right = mid;
      leftHue = midHue;
      rightHue = midHue;
      initialized = true;
      continue;
    }
    // After the first corner left and right coincide, and areInCyclicOrder would reject all
    // others; uncut lets the second corner through to split the full circle into two arcs.
    if (uncut || areInCyclicOrder(leftHue, midHue, rightHue)) {
      uncut = false;
      if (areInCyclicOrder(leftHue, targetHue, midHue)) {
        right = mid;
        rightHue = midHue;
      } else {
        left = mid;
        leftHue = midHue;
      }
    }
  }
  return {left, right};
}

Vec3 midpoint(const Vec3& a, const Vec3& b) {
  return {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
}

// Index of the boundary at or below a channel value on the 0 to 255 scale: 100.2 gives 99, the
// boundary at 99.5. The result is -1 for 0, which lies below the table's first entry.
int criticalPlaneBelow(double x) {
  return static_cast<int>(std::floor(x - 0.5));
}
// Counterpart of criticalPlaneBelow: 100.2 gives 100, the boundary at 100.5. For 255 the result is
// 255, one past the table's last entry.
int criticalPlaneAbove(double x) {
  return static_cast<int>(std::ceil(x - 0.5));
}

// Narrows the enclosing edge segment one channel at a time until its ends fall between
// neighbouring rounding boundaries, always keeping the target hue between them.
Vec3 bisectToLimit(double y, double targetHue) {
  auto [left, right] = bisectToSegment(y, targetHue);
  double leftHue = hueOf(left);
  for (int axis = 0; axis < 3; axis++) {
    // A channel that does not vary needs no search, and setCoordinate would divide by zero on it.
    if (left[axis] == right[axis]) continue;
    int lPlane = -1;
    int rPlane = 255;
    // The starting planes are taken outwards from the segment, so its ends are covered whichever
    // way the channel runs.
    if (left[axis] < right[axis]) {
      lPlane = criticalPlaneBelow(trueDelinearized(left[axis]));
      rPlane = criticalPlaneAbove(trueDelinearized(right[axis]));
    } else {
      lPlane = criticalPlaneAbove(trueDelinearized(left[axis]));
      rPlane = criticalPlaneBelow(trueDelinearized(right[axis]));
    }
    // The planes are at most 256 apart (-1 to 255), so eight halvings are enough to bring them
    // next to each other.
    for (int i = 0; i < 8; i++) {
      if (std::abs(rPlane - lPlane) <= 1) break;
      // With a gap of at least 2 the middle lies strictly between the ends, so -1 and 255 are
      // never used as a table index.
      const int mPlane = static_cast<int>(std::floor((lPlane + rPlane) / 2.0));
      const Vec3 mid = setCoordinate(left, kCriticalPlanes[mPlane], right, axis);
      const double midHue = hueOf(mid);
      if (areInCyclicOrder(leftHue, targetHue, midHue)) {
        right = mid;
        rPlane = mPlane;
      } else {
        left = mid;
        leftHue = midHue;
        lPlane = mPlane;
      }
    }
  }
  // Both ends may sit exactly on a rounding boundary; the middle keeps away from it and rounds to
  // the byte shared by the interval.
  return midpoint(left, right);
}

// Solves chromaticAdaptation for its input: 1 is compressed to 400 / 28.13 = 14.22, and 27.13 *
// 14.22 / 385.78 leads back to 1. For magnitudes above 400 the quotient turns negative, and the
// max makes it 0 instead of letting pow return NaN.
double inverseChromaticAdaptation(double adapted) {
  const double adaptedAbs = std::abs(adapted);
  const double base = std::max(0.0, 27.13 * adaptedAbs / (400.0 - adaptedAbs));
  return signum(adapted) * std::pow(base, 1.0 / 0.42);
}

// Searches for the lightness j at which the wanted hue and chroma have luminance y, and returns 0
// if that colour lies outside the RGB cube. The hue is in radians.
Argb findResultByJ(double hueRadians, double chroma, double y) {
  // Starting guess for the iteration: y = 25 gives 55.
  double j = std::sqrt(y) * 11.0;
  const auto& vc = defaultViewingConditions();
  const double tInnerCoeff = 1 / std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
  const double eHue = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
  const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
  const double hSin = std::sin(hueRadians);
  const double hCos = std::cos(hueRadians);
  for (int iterationRound = 0; iterationRound < 5; iterationRound++) {
    const double jNormalized = j / 100.0;
    // Zero chroma needs no colour strength, and j = 0 would divide by zero.
    const double alpha = chroma == 0.0 || j == 0.0 ? 0.0 : chroma / std::sqrt(jNormalized);
    const double t = std::pow(alpha * tInnerCoeff, 1.0 / 0.9);
    const double ac = vc.aw * std::pow(jNormalized, 1.0 / vc.c / vc.z);
    const double p2 = ac / vc.nbb;
    // Reverses the formula for t in camHueChroma: given t, the hue and p2, this is the length of
    // the (a, b) vector.
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11 * t * hCos + 108.0 * t * hSin);
    const double a = gamma * hCos;
    const double b = gamma * hSin;
    // Solves the equations for p2, a and b back for the three responses. With a = b = 0 each is
    // 460 / 1403 of p2, the grey case.
    const double rA = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
    const double gA = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
    const double bA = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;
    const Vec3 linrgb =
        matrixMultiply({inverseChromaticAdaptation(rA), inverseChromaticAdaptation(gA),
                        inverseChromaticAdaptation(bA)},
                       kLinrgbFromScaledDiscount);
    // A negative channel cannot be displayed, so the search gives up and solveToInt turns to
    // bisectToLimit.
    if (linrgb[0] < 0 || linrgb[1] < 0 || linrgb[2] < 0) return 0;
    const double fnj =
        kYFromLinrgb[0] * linrgb[0] + kYFromLinrgb[1] * linrgb[1] + kYFromLinrgb[2] * linrgb[2];
    // Also protects the division by fnj in the update below.
    if (fnj <= 0) return 0;
    // The fifth round accepts whatever luminance it has reached; earlier rounds stop once the
    // error is below 0.002.
    if (iterationRound == 4 || std::abs(fnj - y) < 0.002) {
      if (linrgb[0] > 100.01 || linrgb[1] > 100.01 || linrgb[2] > 100.01) return 0;
      return argbFromLinrgb(linrgb);
    }
    // A Newton step that treats luminance as proportional to j squared, so the slope is 2 * fnj /
    // j. With j = 55, fnj = 30 and y = 25 the next j is 55 - 5 * 55 / 60, about 50.4.
    j = j - (fnj - y) * j / (2 * fnj);
  }
  return 0;
}

}  // namespace

// std::round takes halves away from zero, so only negative halves need correcting: -2.5 rounds to
// -3 and is moved to -2, while 2.5 stays 3.
double roundHalfUp(double x) {
  const double r = std::round(x);
  return r - x == -0.5 ? r + 1 : r;
}

// fmod keeps the sign of its argument: -390 becomes -30, then 330.
double sanitizeDegrees(double degrees) {
  degrees = std::fmod(degrees, 360.0);
  if (degrees < 0) degrees = degrees + 360.0;
  return degrees;
}

// Tone to luminance, both from 0 to 100: 50 gives about 18.42 and 100 gives 100. lstarFromY is the
// inverse.
double yFromLstar(double lstar) {
  return 100.0 * labInvf((lstar + 16.0) / 116.0);
}
double lstarFromY(double y) {
  return labF(y / 100.0) * 116.0 - 16.0;
}
double lstarFromArgb(Argb argb) {
  return 116.0 * labF(xyzFromArgb(argb)[1] / 100.0) - 16.0;
}

Argb solveToInt(double hueDegrees, double chroma, double lstar) {
  // Without chroma the hue has no meaning, and at the ends of the tone scale only black or white
  // is left. It also keeps y strictly between 0 and 100 for the steps below.
  if (chroma < 0.0001 || lstar < 0.0001 || lstar > 99.9999) return argbFromLstar(lstar);
  hueDegrees = sanitizeDegrees(hueDegrees);
  const double hueRadians = hueDegrees / 180 * kPi;
  const double y = yFromLstar(lstar);
  const Argb exactAnswer = findResultByJ(hueRadians, chroma, y);
  // A real colour has alpha 255, so 0 can only mean that the chroma is out of reach at this hue
  // and tone. The fallback then keeps hue and tone and settles for the chroma at the cube's
  // surface.
  if (exactAnswer != 0) return exactAnswer;
  return argbFromLinrgb(bisectToLimit(y, hueRadians));
}

// Hue, chroma and tone are measured from the colour itself, so they always describe argb_ and not
// what a caller of from asked for.
Hct::Hct(Argb argb) : argb_(argb) {
  camHueChroma(argb, hue_, chroma_);
  tone_ = lstarFromArgb(argb);
}

Hct Hct::fromInt(Argb argb) {
  return Hct(argb);
}
// The values read back can differ from the arguments: channels are rounded to bytes, and a chroma
// beyond the display's reach comes back lower.
Hct Hct::from(double hue, double chroma, double tone) {
  return Hct(solveToInt(hue, chroma, tone));
}

namespace contrast {

namespace {
// Contrast ratio whatever the order of its arguments: white against black is 105 / 5 = 21, and
// equal values give 1.
double ratioOfYs(double y1, double y2) {
  const double lighterY = y1 > y2 ? y1 : y2;
  const double darkerY = lighterY == y2 ? y1 : y2;
  return (lighterY + 5.0) / (darkerY + 5.0);
}
}  // namespace

double ratioOfTones(double toneA, double toneB) {
  toneA = std::clamp(toneA, 0.0, 100.0);
  toneB = std::clamp(toneB, 0.0, 100.0);
  return ratioOfYs(yFromLstar(toneA), yFromLstar(toneB));
}

double lighter(double tone, double ratio) {
  if (tone < 0.0 || tone > 100.0) return -1.0;
  const double darkY = yFromLstar(tone);
  const double lightY = ratio * (darkY + 5.0) - 5.0;
  const double realContrast = ratioOfYs(lightY, darkY);
  const double delta = std::abs(realContrast - ratio);
  if (realContrast < ratio && delta > 0.04) return -1;
  // The extra 0.4 moves the tone slightly past the exact solution, so the contrast ends a little
  // above the ratio.
  const double value = lstarFromY(lightY) + 0.4;
  if (value < 0 || value > 100) return -1;
  return value;
}

// Mirror of lighter: tone 50 at ratio 3 needs luminance 23.42 / 3 - 5 = 2.81, tone 19.2, and
// returns about 18.8.
double darker(double tone, double ratio) {
  if (tone < 0.0 || tone > 100.0) return -1.0;
  const double lightY = yFromLstar(tone);
  const double darkY = ((lightY + 5.0) / ratio) - 5.0;
  const double realContrast = ratioOfYs(lightY, darkY);
  const double delta = std::abs(realContrast - ratio);
  if (realContrast < ratio && delta > 0.04) return -1;
  const double value = lstarFromY(darkY) - 0.4;
  // Catches ratios that would need less than no light: tone 30 at ratio 4.5 asks for luminance
  // -2.5, which meets the ratio on paper but maps to a negative tone.
  if (value < 0 || value > 100) return -1;
  return value;
}

// Falls back to white when lighter finds nothing, so a result is always usable as a tone but may
// miss the ratio.
double lighterUnsafe(double tone, double ratio) {
  const double safe = lighter(tone, ratio);
  return safe < 0.0 ? 100.0 : safe;
}

// Falls back to black in the same way, again without a promise that the ratio is reached.
double darkerUnsafe(double tone, double ratio) {
  const double safe = darker(tone, ratio);
  return safe < 0.0 ? 0.0 : safe;
}

}  // namespace contrast

}  // namespace meridale::material
