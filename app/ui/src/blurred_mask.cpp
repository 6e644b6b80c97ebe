/*
 * Turns a path into a blurred 8-bit coverage mask and paints that mask in any colour. The path is
 * drawn with padding, blurred by three box passes in each direction, and kept in a cache under a
 * key from the caller; colour is applied only at paint time, so one mask serves every colour. Full
 * images are blurred by the same passes, but with their edge pixels repeated instead of fading to
 * nothing.
 */
#include "ui/blurred_mask.h"

#include <QCache>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace meridale {
namespace {

// Widths of three box filters whose succession approximates a Gaussian of `sigma` pixels.
std::array<int, 3> boxesForGauss(double sigma) {
  // For sigma 2 the ideal width is sqrt(17), about 4.1, so lower becomes 3 and upper 5; m rounds
  // 1.5 to 2, giving widths 3, 3 and 5.
  const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
  int lower = static_cast<int>(std::floor(ideal));
  // Widths stay odd so that each box has a centre pixel and the mask does not shift.
  if (lower % 2 == 0) --lower;
  const int upper = lower + 2;
  const double m = std::round((12 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9) /
                              (-4.0 * lower - 4));
  std::array<int, 3> out{};
  for (int i = 0; i < 3; ++i) out[i] = i < m ? lower : upper;
  return out;
}

// One box pass of radius r along a line of n values, `stride` apart.
void boxLine(const uchar* in, uchar* out, int n, int stride, int r) {
  // The copy is still needed at radius zero, because the callers read the next pass from the
  // output buffer.
  if (r <= 0) {
    for (int i = 0; i < n; ++i) out[i * stride] = in[i * stride];
    return;
  }
  const int width = 2 * r + 1;
  int sum = 0;
  // Past the ends the coverage is zero, so a shape fades out there.
  auto at = [&](int i) -> int { return i < 0 || i >= n ? 0 : in[i * stride]; };
  for (int i = -r; i <= r; ++i) sum += at(i);
  for (int i = 0; i < n; ++i) {
    out[i * stride] = static_cast<uchar>((sum + width / 2) / width);
    // Slides the window by one value, so the cost does not depend on the radius. The leaving value
    // is read again from the input, so input and output must not overlap.
    sum += at(i + r + 1) - at(i - r);
  }
}

void blurAlpha(QImage& image, double sigma) {
  if (sigma <= 0) return;
  const int w = image.width();
  const int h = image.height();
  // Needs no clearing: each horizontal pass writes all of it before the vertical pass reads it
  // back into the image.
  QImage scratch(w, h, QImage::Format_Alpha8);
  for (int box : boxesForGauss(sigma)) {
    const int r = (box - 1) / 2;
    for (int y = 0; y < h; ++y) boxLine(image.constScanLine(y), scratch.scanLine(y), w, 1, r);
    // One stride serves both buffers, since they have the same width and format.
    const auto bpl = static_cast<int>(image.bytesPerLine());
    for (int x = 0; x < w; ++x) boxLine(scratch.constBits() + x, image.bits() + x, h, bpl, r);
  }
}

// One box pass of radius r along a line of n pixels, `stride` pixels apart, each of its four
// channels on its own; the edge pixels stand in for what lies past the ends.
void boxLineClamped(const quint32* in, quint32* out, int n, int stride, int r) {
  // An empty line must stop here, because clamping to the range 0 to n - 1 is undefined when n is
  // zero.
  if (r <= 0 || n <= 0) {
    for (int i = 0; i < n; ++i) out[i * stride] = in[i * stride];
    return;
  }
  const int width = 2 * r + 1;
  auto at = [&](int i) { return in[std::clamp(i, 0, n - 1) * stride]; };
  std::array<int, 4> sum{};
  const auto add = [&](quint32 p, int sign) {
    for (int c = 0; c < 4; ++c) sum[c] += sign * static_cast<int>((p >> (8 * c)) & 0xFFu);
  };
  // With radius 1 and a channel of 90, 0, 0 the first sum is 90 + 90 + 0, giving 60, where the
  // zero-padded version would give 30.
  for (int i = -r; i <= r; ++i) add(at(i), 1);
  for (int i = 0; i < n; ++i) {
    quint32 p = 0;
    // All channels share the same weights and rounding, so no colour exceeds its alpha and the
    // pixel stays validly premultiplied.
    for (int c = 0; c < 4; ++c) p |= static_cast<quint32>((sum[c] + width / 2) / width) << (8 * c);
    out[i * stride] = p;
    add(at(i + r + 1), 1);
    add(at(i - r), -1);
  }
}

}  // namespace

QImage blurImage(const QImage& image, qreal sigma) {
  QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (sigma <= 0 || out.isNull()) return out;
  const int w = out.width();
  const int h = out.height();
  QImage scratch(w, h, QImage::Format_ARGB32_Premultiplied);
  // Counted in pixels, not bytes, because the lines are walked as 32-bit values.
  const auto stride = static_cast<int>(out.bytesPerLine() / 4);
  for (int box : boxesForGauss(sigma)) {
    const int r = (box - 1) / 2;
    for (int y = 0; y < h; ++y) {
      boxLineClamped(reinterpret_cast<const quint32*>(out.constScanLine(y)),
                     reinterpret_cast<quint32*>(scratch.scanLine(y)), w, 1, r);
    }
    const auto* in = reinterpret_cast<const quint32*>(scratch.constBits());
    // bits() detaches the copy, so the caller's image keeps its pixels even when the conversion
    // only shared them.
    auto* into = reinterpret_cast<quint32*>(out.bits());
    for (int x = 0; x < w; ++x) boxLineClamped(in + x, into + x, h, stride, r);
  }
  return out;
}

BlurredMask blurPath(const QPainterPath& path, qreal sigma, qreal dpr) {
  // Three sigmas on each side leave room for the tails. A 100 by 40 path with sigma 4 becomes 124
  // by 64, or 248 by 128 pixels at ratio 2.
  const qreal pad = std::ceil(3 * sigma);
  const QRectF bounds = path.boundingRect().adjusted(-pad, -pad, pad, pad);
  const QSize pixels(static_cast<int>(std::ceil(bounds.width() * dpr)),
                     static_cast<int>(std::ceil(bounds.height() * dpr)));
  BlurredMask out;
  out.origin = bounds.topLeft();
  out.dpr = dpr;
  out.alpha = QImage(pixels, QImage::Format_Alpha8);
  out.alpha.fill(0);
  if (pixels.isEmpty()) return out;
  {
    // The painter lives in its own block so that it has finished with the image before the blur
    // rewrites it.
    QPainter p(&out.alpha);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(dpr, dpr);
    p.translate(-bounds.topLeft());
    p.fillPath(path, Qt::black);
  }
  // Sigma is in logical units up to here, while the blur counts device pixels.
  blurAlpha(out.alpha, sigma * dpr);
  return out;
}

// Holds shared pointers, so an evicted mask lives on for whoever still uses it.
struct BlurredMaskCache::Entry {
  // About 64 MB of masks.
  QCache<QByteArray, std::shared_ptr<const BlurredMask>> cache{64 * 1024 * 1024};
};

BlurredMaskCache& BlurredMaskCache::shared() {
  static BlurredMaskCache instance;
  return instance;
}

std::shared_ptr<const BlurredMask> BlurredMaskCache::mask(const QByteArray& key,
                                                          const QPainterPath& path, qreal sigma,
                                                          qreal dpr) {
  if (!entries_) entries_ = std::make_shared<Entry>();
  // The path is not part of the key and is not compared on a hit, so the caller's key must change
  // whenever the outline does.
  const QByteArray full =
      key + '/' + QByteArray::number(sigma, 'g', 6) + '@' + QByteArray::number(dpr, 'g', 4);
  if (auto* hit = entries_->cache.object(full)) return *hit;
  auto made = std::make_shared<const BlurredMask>(blurPath(path, sigma, dpr));
  const auto cost = std::max<qsizetype>(1, made->alpha.sizeInBytes());
  auto* holder = new std::shared_ptr<const BlurredMask>(made);
  // The cache owns the holder from here and may delete it at once if the mask exceeds the limit,
  // which is why the separate pointer is returned.
  entries_->cache.insert(full, holder, cost);
  return made;
}

void BlurredMaskCache::clear() {
  if (entries_) entries_->cache.clear();
}

int BlurredMaskCache::size() const {
  return entries_ ? static_cast<int>(entries_->cache.count()) : 0;
}

void tintBlurredMask(const BlurredMask& mask, const QColor& color, QImage& into) {
  tintCoverage(mask.alpha, mask.alpha.rect(), color, mask.dpr, into);
}

// The area must lie within the coverage image. A target that already has the right size and format
// is reused, and each of its pixels is overwritten.
void tintCoverage(const QImage& alpha, const QRect& area, const QColor& color, qreal dpr,
                  QImage& into) {
  if (into.size() != area.size() || into.format() != QImage::Format_ARGB32_Premultiplied) {
    into = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
  }
  into.setDevicePixelRatio(dpr);
  // Every channel of the premultiplied colour scaled by the coverage, rounded as x·a/255:
  // t = x·a + 128, (t + t / 256) / 256. A large halo has a million pixels, so four at a time.
  const QRgb premultiplied = qPremultiply(color.rgba());
  const int width = into.width();
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi16(128);
  const __m128i channels = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(premultiplied)), zero);
  // The largest product, 255 * 255 + 128 = 65153, and the sum after it both fit in 16 unsigned
  // bits, so no lane overflows.
  const auto scale = [&](__m128i coverage) {
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(coverage, channels), half);
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  };
#endif
  for (int y = 0; y < into.height(); ++y) {
    const uchar* in = alpha.constScanLine(area.y() + y) + area.x();
    auto* out = reinterpret_cast<quint32*>(into.scanLine(y));
    int x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= width; x += 4) {
      quint32 four;
      std::memcpy(&four, in + x, sizeof four);
      __m128i a = _mm_cvtsi32_si128(static_cast<int>(four));
      a = _mm_unpacklo_epi8(a, a);
      a = _mm_unpacklo_epi16(a, a);  // each pixel's coverage in its four bytes
      const __m128i low = scale(_mm_unpacklo_epi8(a, zero));
      const __m128i high = scale(_mm_unpackhi_epi8(a, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
    }
#endif
    // Handles two channels per multiplication, each with 16 bits of room. For a channel of 200 and
    // coverage 128, t is 25728 and the result 100. The loop also finishes the up to three pixels
    // left over by the vector code.
    const quint32 rb = premultiplied & 0x00FF00FFu;
    const quint32 ag = (premultiplied >> 8) & 0x00FF00FFu;
    for (; x < width; ++x) {
      const quint32 a = in[x];
      quint32 low = rb * a + 0x00800080u;
      low = ((low + ((low >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
      quint32 high = ag * a + 0x00800080u;
      high = (high + ((high >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
      out[x] = low | high;
    }
  }
}

void paintBlurredMask(QPainter& painter, const BlurredMask& mask, const QColor& color, QPointF at) {
  if (mask.alpha.isNull() || color.alpha() == 0) return;
  QImage tinted;
  tintBlurredMask(mask, color, tinted);
  // The origin carries the padding, so `at` is where the path's own zero point lands.
  painter.drawImage(at + mask.origin, tinted);
}

}  // namespace meridale
