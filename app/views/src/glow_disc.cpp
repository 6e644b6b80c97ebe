#include "views/glow_disc.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <list>
#include <tuple>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace meridale {

namespace {

// The pixels of a row of a disc's image that are not clear: from `first` to before `end`.
struct Span {
  int first = 0;
  int end = 0;
};

struct Entry {
  std::tuple<double, QRgb, double, double> key;
  QImage image;
  std::vector<Span> rows;  // the image's rows' spans (its corners and the halo's tail are clear)
  QRect shown;             // what the spans cover
};

// A few sizes are in use at a time (suns, event dots, markers); the least recently used goes.
constexpr std::size_t kCacheCapacity = 16;
std::list<Entry>& cache() {
  static std::list<Entry> entries;
  return entries;
}

std::vector<float> gaussianKernel(double sigma) {
  const int reach = static_cast<int>(std::ceil(3 * sigma));
  std::vector<float> kernel(2 * reach + 1);
  double sum = 0;
  for (int i = -reach; i <= reach; ++i) {
    const double w = std::exp(-(i * i) / (2 * sigma * sigma));
    kernel[i + reach] = static_cast<float>(w);
    sum += w;
  }
  for (float& w : kernel) w = static_cast<float>(w / sum);
  return kernel;
}

QImage render(double radius, QColor color, double sigma, double pixelRatio) {
  const double r = radius * pixelRatio;
  const double s = sigma * pixelRatio;
  const int half = static_cast<int>(std::ceil(r + 3 * s)) + 1;
  const int side = 2 * half;
  const double c = half;
  // Coverage of the disc, anti-aliased over one pixel.
  std::vector<float> disc(static_cast<std::size_t>(side) * side);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
      disc[y * side + x] = static_cast<float>(std::clamp(r - d + 0.5, 0.0, 1.0));
    }
  }
  std::vector<float> blurred = disc;
  if (s > 0) {
    const std::vector<float> kernel = gaussianKernel(s);
    const int reach = static_cast<int>(kernel.size() / 2);
    std::vector<float> pass(disc.size());
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        float sum = 0;
        for (int k = -reach; k <= reach; ++k) {
          const int xx = x + k;
          if (xx >= 0 && xx < side) sum += kernel[k + reach] * disc[y * side + xx];
        }
        pass[y * side + x] = sum;
      }
    }
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        float sum = 0;
        for (int k = -reach; k <= reach; ++k) {
          const int yy = y + k;
          if (yy >= 0 && yy < side) sum += kernel[k + reach] * pass[yy * side + x];
        }
        blurred[y * side + x] = sum;
      }
    }
  }
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  const double alpha = color.alphaF();
  for (int y = 0; y < side; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < side; ++x) {
      // Solid inside, the blur's halo outside.
      const double a = std::max(disc[y * side + x], blurred[y * side + x]) * alpha;
      line[x] = qPremultiply(
          qRgba(color.red(), color.green(), color.blue(), static_cast<int>(std::lround(a * 255))));
    }
  }
  image.setDevicePixelRatio(pixelRatio);
  return image;
}

std::vector<Span> rowSpans(const QImage& image) {
  std::vector<Span> rows(static_cast<std::size_t>(image.height()));
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    int first = 0;
    int end = image.width();
    while (first < end && qAlpha(line[first]) == 0) ++first;
    while (end > first && qAlpha(line[end - 1]) == 0) --end;
    rows[y] = {first, end};
  }
  return rows;
}

// The rectangle the rows' spans take.
QRect coveredBy(const std::vector<Span>& rows) {
  QRect shown;
  for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
    const Span& span = rows[y];
    if (span.end > span.first) shown |= QRect(span.first, y, span.end - span.first, 1);
  }
  return shown;
}

// The cached entry of `disc`, if it is one of the cached images.
const Entry* entryOf(const QImage& disc) {
  for (const Entry& entry : cache()) {
    if (entry.image.cacheKey() == disc.cacheKey()) return &entry;
  }
  return nullptr;
}

}  // namespace

QImage GlowDisc::image(double radius, QColor color, double sigma, double pixelRatio) {
  auto& entries = cache();
  const auto key = std::make_tuple(radius, color.rgba(), sigma, pixelRatio);
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->key == key) {
      entries.splice(entries.begin(), entries, it);
      return it->image;
    }
  }
  QImage made = render(std::max(radius, 0.0), color, std::max(sigma, 0.0), pixelRatio);
  std::vector<Span> rows = rowSpans(made);
  const QRect shown = coveredBy(rows);
  entries.push_front({key, std::move(made), std::move(rows), shown});
  if (entries.size() > kCacheCapacity) entries.pop_back();
  return entries.front().image;
}

void GlowDisc::paint(QPainter& painter, QPointF centre, double radius, QColor color, double sigma) {
  const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const QImage disc = image(radius, color, sigma, ratio);
  const QSizeF size = disc.deviceIndependentSize();
  painter.drawImage(QPointF(centre.x() - size.width() / 2, centre.y() - size.height() / 2), disc);
}

std::size_t GlowDisc::cacheSize() {
  return cache().size();
}

QRect GlowDisc::shownRect(const QImage& disc) {
  const Entry* entry = entryOf(disc);
  return entry != nullptr ? entry->shown : disc.rect();
}

bool GlowDisc::blend(QImage& target, QPointF corner, const QImage& disc, QRect clip) {
  if (target.devicePixelRatio() != 1 || disc.devicePixelRatio() != 1 ||
      target.format() != QImage::Format_ARGB32_Premultiplied ||
      disc.format() != QImage::Format_ARGB32_Premultiplied) {
    return false;
  }
  const QPoint at(qRound(corner.x()), qRound(corner.y()));
  const QRect area = QRect(at, disc.size()) & clip & target.rect();
  if (area.isEmpty()) return true;
  // Each channel times alpha / 255, rounded as Qt's raster engine rounds it.
  const auto times = [](quint32 x, quint32 a) {
    quint32 t = (x & 0xff00ffu) * a;
    t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return x | t;
  };
  // A clear pixel leaves what lies under it as it is: only each row's span is blended.
  const Entry* entry = entryOf(disc);
  const std::vector<Span>* spans = entry != nullptr ? &entry->rows : nullptr;
  quint32* bits = reinterpret_cast<quint32*>(target.bits());
  const qsizetype stride = target.bytesPerLine() / 4;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    int left = area.left();
    int right = area.right() + 1;
    if (spans != nullptr) {
      const Span& span = (*spans)[y - at.y()];
      left = std::max(left, at.x() + span.first);
      right = std::min(right, at.x() + span.end);
      if (left >= right) continue;
    }
    const auto* source = reinterpret_cast<const quint32*>(disc.constScanLine(y - at.y()));
    const quint32* from = source + (left - at.x());
    quint32* to = bits + y * stride + left;
    const int width = right - left;
    int i = 0;
#if defined(__SSE2__)
    // Four pixels at a time, a channel in 16 bits: the same products and rounding as `times`.
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi16(255);
    const __m128i half = _mm_set1_epi16(0x80);
    const auto under = [&](__m128i pixels, __m128i alphas) {
      __m128i t = _mm_mullo_epi16(pixels, _mm_sub_epi16(opaque, alphas));
      t = _mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), half);
      return _mm_srli_epi16(t, 8);
    };
    for (; i + 4 <= width; i += 4) {
      const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
      __m128i a = _mm_srli_epi32(s, 24);
      a = _mm_or_si128(a, _mm_slli_epi32(a, 16));  // each pixel's alpha in both its halves
      const __m128i low = under(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(a, a));
      const __m128i high = under(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(a, a));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                       _mm_add_epi32(s, _mm_packus_epi16(low, high)));
    }
#endif
    // Without a branch: an opaque pixel keeps none of what lay under it and a clear one all of
    // it, exactly.
    for (; i < width; ++i) {
      const quint32 s = from[i];
      to[i] = s + times(to[i], 255 - (s >> 24));
    }
  }
  return true;
}

}  // namespace meridale
