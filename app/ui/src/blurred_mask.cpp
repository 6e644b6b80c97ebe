#include "ui/blurred_mask.h"

#include <QCache>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace meridale {
namespace {

// Widths of three box filters whose succession approximates a Gaussian of `sigma` pixels.
std::array<int, 3> boxesForGauss(double sigma) {
  const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
  int lower = static_cast<int>(std::floor(ideal));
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
  if (r <= 0) {
    for (int i = 0; i < n; ++i) out[i * stride] = in[i * stride];
    return;
  }
  const int width = 2 * r + 1;
  int sum = 0;
  auto at = [&](int i) -> int { return i < 0 || i >= n ? 0 : in[i * stride]; };
  for (int i = -r; i <= r; ++i) sum += at(i);
  for (int i = 0; i < n; ++i) {
    out[i * stride] = static_cast<uchar>((sum + width / 2) / width);
    sum += at(i + r + 1) - at(i - r);
  }
}

void blurAlpha(QImage& image, double sigma) {
  if (sigma <= 0) return;
  const int w = image.width();
  const int h = image.height();
  QImage scratch(w, h, QImage::Format_Alpha8);
  for (int box : boxesForGauss(sigma)) {
    const int r = (box - 1) / 2;
    for (int y = 0; y < h; ++y) boxLine(image.constScanLine(y), scratch.scanLine(y), w, 1, r);
    const auto bpl = static_cast<int>(image.bytesPerLine());
    for (int x = 0; x < w; ++x) boxLine(scratch.constBits() + x, image.bits() + x, h, bpl, r);
  }
}

}  // namespace

BlurredMask blurPath(const QPainterPath& path, qreal sigma, qreal dpr) {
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
    QPainter p(&out.alpha);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(dpr, dpr);
    p.translate(-bounds.topLeft());
    p.fillPath(path, Qt::black);
  }
  blurAlpha(out.alpha, sigma * dpr);
  return out;
}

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
  const QByteArray full =
      key + '/' + QByteArray::number(sigma, 'g', 6) + '@' + QByteArray::number(dpr, 'g', 4);
  if (auto* hit = entries_->cache.object(full)) return *hit;
  auto made = std::make_shared<const BlurredMask>(blurPath(path, sigma, dpr));
  const auto cost = std::max<qsizetype>(1, made->alpha.sizeInBytes());
  auto* holder = new std::shared_ptr<const BlurredMask>(made);
  entries_->cache.insert(full, holder, cost);
  return made;
}

void BlurredMaskCache::clear() {
  if (entries_) entries_->cache.clear();
}

int BlurredMaskCache::size() const {
  return entries_ ? static_cast<int>(entries_->cache.count()) : 0;
}

void paintBlurredMask(QPainter& painter, const BlurredMask& mask, const QColor& color, QPointF at) {
  if (mask.alpha.isNull() || color.alpha() == 0) return;
  // Tint through a table: alpha a becomes the colour premultiplied by a.
  std::array<QRgb, 256> table{};
  const QRgb rgba = color.rgba();
  for (int a = 0; a < 256; ++a) {
    const int alpha = (qAlpha(rgba) * a + 127) / 255;
    table[a] = qRgba((qRed(rgba) * alpha + 127) / 255, (qGreen(rgba) * alpha + 127) / 255,
                     (qBlue(rgba) * alpha + 127) / 255, alpha);
  }
  QImage tinted(mask.alpha.size(), QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < tinted.height(); ++y) {
    const uchar* in = mask.alpha.constScanLine(y);
    auto* out = reinterpret_cast<QRgb*>(tinted.scanLine(y));
    for (int x = 0; x < tinted.width(); ++x) out[x] = table[in[x]];
  }
  tinted.setDevicePixelRatio(mask.dpr);
  painter.drawImage(at + mask.origin, tinted);
}

}  // namespace meridale
