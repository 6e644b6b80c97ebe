#include "sky_node.h"

#include <QCache>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>

#include "shared_pictures.h"
#include "views/sky_painter.h"

namespace meridale {

namespace {

bool rounded(const CornerRadii& radii) {
  return radii.topLeft > 0 || radii.topRight > 0 || radii.bottomRight > 0 || radii.bottomLeft > 0;
}

// Premultiplied `pixel` times `a` / 255, rounded as Qt's own blends round.
quint32 byteMul(quint32 pixel, quint32 a) {
  quint32 t = (pixel & 0xff00ffu) * a;
  t = (t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8;
  t &= 0xff00ffu;
  quint32 x = ((pixel >> 8) & 0xff00ffu) * a;
  x = x + ((x >> 8) & 0xff00ffu) + 0x800080u;
  x &= 0xff00ff00u;
  return x | t;
}

// Qt's raster engine hands a fill of more than about 95 spans to its pool and waits; a fill
// clipped to this many rows of a one pixel wide image has one span a row.
constexpr int kColumnRows = 64;

void paintShapeClip(QPainter& painter, const SkyLook& look) {
  if (!rounded(look.radii)) return;
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setClipPath(roundedSuperellipse(QRectF(QPointF(), look.area), look.radii));
}

void paintFill(QPainter& painter, const SkyLook& look, QSizeF area) {
  if (look.flatColor.isValid()) {
    painter.fillRect(QRectF(QPointF(), area), look.flatColor);
  } else {
    paintSkyGradient(painter, area, look.frame.gradient, look.enforceMinHeight, look.minHeight,
                     look.grayscale);
  }
}

QByteArray shapeKeyOf(const SkyLook& look) {
  QByteArray key;
  appendToKey(key, look.pixels.width());
  appendToKey(key, look.pixels.height());
  appendToKey(key, look.dpr);
  appendToKey(key, look.area.width());
  appendToKey(key, look.area.height());
  appendToKey(key, look.radii.topLeft);
  appendToKey(key, look.radii.topRight);
  appendToKey(key, look.radii.bottomRight);
  appendToKey(key, look.radii.bottomLeft);
  return key;
}

// The fill of the whole sky, one pixel wide (every column of it is alike), kept by its look
// and shape: a scrub back and forth, and the cards of one zone, meet the same skies again.
QImage columnOf(const SkyLook& look, const QByteArray& key) {
  static std::mutex mutex;
  // About two thousand card skies' columns.
  static QCache<QByteArray, QImage> columns(1024 * 1024);
  std::lock_guard lock(mutex);
  if (const QImage* hit = columns.object(key)) return *hit;
  const int h = look.pixels.height();
  QImage column(1, h, QImage::Format_ARGB32_Premultiplied);
  column.fill(Qt::transparent);
  {
    QPainter painter(&column);
    for (int top = 0; top < h; top += kColumnRows) {
      painter.resetTransform();
      painter.setClipRect(QRect(0, top, 1, kColumnRows));
      painter.scale(look.dpr, look.dpr);
      if (rounded(look.radii)) painter.setRenderHint(QPainter::Antialiasing);
      paintFill(painter, look, QSizeF(1 / look.dpr, look.area.height()));
    }
  }
  columns.insert(key, new QImage(column), std::max<qsizetype>(1, column.sizeInBytes()));
  return column;
}

}  // namespace

void paintSky(QPainter& painter, const SkyLook& look, double starOpacity) {
  painter.save();
  paintShapeClip(painter, look);
  paintFill(painter, look, look.area);
  if (!look.flatColor.isValid()) paintSkyStars(painter, look.area, starOpacity);
  painter.restore();
}

int skyStarLevel(double starOpacity) {
  // Whether any star shows at each level, worked out once.
  static const std::array<bool, SkyNode::kStarLevels + 1> shows = [] {
    std::array<bool, SkyNode::kStarLevels + 1> levels{};
    for (int level = 0; level <= SkyNode::kStarLevels; ++level) {
      double brightest = 0;
      for (const SkyStar& star : skyStars(QSizeF(1, 1), double(level) / SkyNode::kStarLevels)) {
        brightest = std::max(brightest, star.alpha);
      }
      // About noon the stars are all but transparent: fainter than three levels of 255 over
      // the sky, none of them is drawn.
      levels[level] = brightest * 255 >= 3;
    }
    return levels;
  }();
  const int level =
      static_cast<int>(std::lround(std::clamp(starOpacity, 0.0, 1.0) * SkyNode::kStarLevels));
  return shows[level] ? level : 0;
}

// How much of each pixel the shape covers, and the shape cut into rectangles the sky shows
// whole (the column stretched) or in part (the column times the coverage).
struct SkyNode::Shape {
  QSize pixels;
  std::vector<quint8> coverage;  // row by row
  // Per row, the run of whole pixels (a convex shape has one): [left, right], empty when
  // left > right.
  std::vector<int> left, right;
  struct Piece {
    QRect rect;
    bool partial;
  };
  std::vector<Piece> pieces;

  quint8 at(int x, int y) const {
    return coverage[static_cast<std::size_t>(y) * pixels.width() + x];
  }

  static std::shared_ptr<const Shape> of(const SkyLook& look, const QByteArray& key) {
    static std::mutex mutex;
    static QCache<QByteArray, std::shared_ptr<const Shape>> shapes(16);
    std::lock_guard lock(mutex);
    if (auto* hit = shapes.object(key)) return *hit;
    auto shape = std::make_shared<Shape>();
    shape->build(look);
    shapes.insert(key, new std::shared_ptr<const Shape>(shape));
    return shape;
  }

  void build(const SkyLook& look) {
    pixels = look.pixels;
    const int w = pixels.width();
    const int h = pixels.height();
    QImage mask(pixels, QImage::Format_ARGB32_Premultiplied);
    mask.setDevicePixelRatio(look.dpr);
    // Painted once per shape (every card of a list has one); a tall one in one piece.
    const auto paint = [&] {
      mask.fill(Qt::transparent);
      QPainter painter(&mask);
      paintShapeClip(painter, look);
      // The clip's coverage alone: the fill's own edges are the column's.
      painter.fillRect(QRectF(QPointF(), QSizeF(pixels) / look.dpr), Qt::white);
    };
    if (h >= SharedPictures::kOnePieceRows) {
      paintInOnePiece(paint);
    } else {
      paint();
    }
    coverage.resize(static_cast<std::size_t>(w) * h);
    left.assign(h, w);
    right.assign(h, -1);
    for (int y = 0; y < h; ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
      for (int x = 0; x < w; ++x) {
        const quint8 a = static_cast<quint8>(qAlpha(row[x]));
        coverage[static_cast<std::size_t>(y) * w + x] = a;
        if (a == 255) {
          left[y] = std::min(left[y], x);
          right[y] = x;
        }
      }
    }
    // The straight middle (rows alike) in bands: the whole pixels, and the edges on either
    // side where they lie between two pixels. Above and below it, the corners and any row with
    // no whole pixel: one piece across each, so that a card's sky is a few pieces the frame
    // goes over, not one per corner.
    const int middle = h / 2;
    const auto same = [&](int y) { return left[y] == left[middle] && right[y] == right[middle]; };
    int top = 0;
    while (top < h && left[top] > right[top]) ++top;
    int bottom = h;
    while (bottom > top && left[bottom - 1] > right[bottom - 1]) --bottom;
    if (bottom <= top) {
      if (h > 0) pieces.push_back({QRect(0, 0, w, h), true});
      return;
    }
    int midTop = std::min(std::max(top, middle), bottom);
    while (midTop > top && same(midTop - 1)) --midTop;
    int midBottom = std::max(midTop, std::min(middle + 1, bottom));
    while (midBottom < bottom && same(midBottom)) ++midBottom;
    const auto across = [&](int from, int to) {
      if (to <= from) return;
      bool whole = true;
      for (int y = from; y < to && whole; ++y) whole = left[y] == 0 && right[y] == w - 1;
      pieces.push_back({QRect(0, from, w, to - from), !whole});
    };
    const auto band = [&](int from, int to) {
      if (to <= from) return;
      int l = 0, r = w - 1;
      for (int y = from; y < to; ++y) {
        l = std::max(l, left[y]);
        r = std::min(r, right[y]);
      }
      if (r < l) {
        pieces.push_back({QRect(0, from, w, to - from), true});
        return;
      }
      if (l > 0) pieces.push_back({QRect(0, from, l, to - from), true});
      pieces.push_back({QRect(l, from, r - l + 1, to - from), false});
      if (r < w - 1) pieces.push_back({QRect(r + 1, from, w - 1 - r, to - from), true});
    };
    across(0, midTop);
    band(midTop, midBottom);
    across(midBottom, h);
  }
};

// The stars of one shape at one brightness, as the pixels they lighten (premultiplied, cut to
// the shape), row by row: a hundred small discs over a sky of tens of thousands of pixels.
struct SkyNode::Stars {
  struct Pixel {
    int x, y;
    quint32 color;
  };
  std::vector<Pixel> pixels;

  template <typename Image>
  static std::shared_ptr<const Stars> of(const QByteArray& key, Image&& imageOf) {
    static std::mutex mutex;
    static QCache<QByteArray, std::shared_ptr<const Stars>> known(64);
    std::lock_guard lock(mutex);
    if (auto* hit = known.object(key)) return *hit;
    const QImage image = imageOf();
    auto stars = std::make_shared<Stars>();
    for (int y = 0; y < image.height(); ++y) {
      const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        if (row[x] != 0) stars->pixels.push_back({x, y, row[x]});
      }
    }
    known.insert(key, new std::shared_ptr<const Stars>(stars));
    return stars;
  }

  // Calls `at(pixel, x, y)` for each of the stars' pixels within `rect`, `x` and `y` taken from
  // its top left.
  template <typename At>
  void within(const QRect& rect, At&& at) const {
    // Row by row: the first one in the rect's rows is looked up, not gone to.
    auto star = std::lower_bound(pixels.begin(), pixels.end(), rect.y(),
                                 [](const Pixel& pixel, int y) { return pixel.y < y; });
    for (; star != pixels.end(); ++star) {
      const int x = star->x - rect.x(), y = star->y - rect.y();
      if (y >= rect.height()) break;
      if (x < 0 || x >= rect.width()) continue;
      at(*star, x, y);
    }
  }

  // Lays the stars over `image`, which shows `rect` of the sky, as the frame would blend them,
  // in the rows `laid` (by the rect's rows) says.
  template <typename Laid>
  void over(QImage& image, const QRect& rect, Laid&& laid) const {
    auto* bits = reinterpret_cast<quint32*>(image.bits());
    const qsizetype stride = image.bytesPerLine() / 4;
    within(rect, [&](const Pixel& star, int x, int y) {
      if (!laid(y)) return;
      quint32& at = bits[y * stride + x];
      at = star.color + byteMul(at, 255 - qAlpha(star.color));
    });
  }
};

struct SkyNode::Part {
  Shape::Piece piece;
  // A piece in part: its picture, and the colour of the column each of its rows was last laid
  // with.
  QImage image;
  std::vector<quint32> colors;
  std::unique_ptr<QSGTexture> texture;
  std::vector<QSGImageNode*> bands;  // children of the node once attached, which owns them
  bool attached = false;
};

SkyNode::SkyNode(QQuickWindow* window) : window_(window) {}

SkyNode::~SkyNode() = default;

int SkyNode::parts() const {
  return static_cast<int>(parts_.size());
}

void SkyNode::show(const SkyLook& look, SharedPictures& stars) {
  const QByteArray shapeKey = shapeKeyOf(look);
  const int bandRows = look.bandRows > 0 ? look.bandRows : kBandRows;
  if (shapeKey != shapeKey_ || !shape_ || bandRows != bandRows_) {
    shapeKey_ = shapeKey;
    bandRows_ = bandRows;
    shape_ = Shape::of(look, shapeKey);
    layOut(look);
    columnKey_.clear();
  }
  const int level = look.flatColor.isValid() ? 0 : skyStarLevel(look.frame.starOpacity);
  starsShown_ = level > 0;
  showColumn(look, level, starsShown_ ? starsOf(look, stars, level) : nullptr);
}

std::shared_ptr<const SkyNode::Stars> SkyNode::starsOf(const SkyLook& look, SharedPictures& stars,
                                                       int level) const {
  // The stars lie in the upper half, none more than a pixel across.
  const int rows =
      std::min(look.pixels.height(),
               static_cast<int>(std::ceil((look.area.height() / 2 + 1) * look.dpr)) + 1);
  const QSize pixels(look.pixels.width(), rows);
  QByteArray key = QByteArrayLiteral("stars") + shapeKey_;
  appendToKey(key, level);
  return Stars::of(key, [&] {
    return stars.madeImage(key, pixels, look.dpr, [&](QImage& image) {
      image.fill(Qt::transparent);
      {
        // Small discs, each a fill of a few spans: painted on this thread.
        QPainter painter(&image);
        paintSkyStars(painter, look.area, double(level) / kStarLevels);
      }
      // Cut to the shape as the sky is.
      for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
          const quint8 a = shape_->at(x, y);
          if (a != 255) row[x] = byteMul(row[x], a);
        }
      }
    });
  });
}

void SkyNode::layOut(const SkyLook& look) {
  for (Part& part : parts_) {
    for (QSGImageNode* band : part.bands) {
      if (part.attached) removeChildNode(band);
      delete band;
    }
  }
  parts_.clear();
  fillRows_ = QRect();
  for (const Shape::Piece& piece : shape_->pieces) {
    if (!piece.partial) {
      fillRows_ |= QRect(0, piece.rect.y(), look.pixels.width(), piece.rect.height());
    }
  }
  for (const Shape::Piece& piece : shape_->pieces) {
    Part part;
    part.piece = piece;
    // Bands of at most bandRows_ rows: a blend of more spans would go to Qt's pool on the
    // software scene graph.
    for (int top = 0; top < piece.rect.height(); top += bandRows_) {
      const int rows = std::min(bandRows_, piece.rect.height() - top);
      QSGImageNode* band = window_->createImageNode();
      band->setOwnsTexture(false);
      // Whole pixels, and a column stretched across without blending its neighbour in.
      band->setFiltering(QSGTexture::Nearest);
      const QRect shows(piece.rect.x(), piece.rect.y() + top, piece.rect.width(), rows);
      band->setRect(QRectF(QPointF(shows.topLeft()) / look.dpr, QSizeF(shows.size()) / look.dpr));
      // The fill is as wide as the sky: a whole piece is copied from it, not stretched.
      band->setSourceRect(piece.partial
                              ? QRectF(0, top, shows.width(), rows)
                              : QRectF(shows.x(), shows.y() - fillRows_.y(), shows.width(), rows));
      part.bands.push_back(band);
    }
    parts_.push_back(std::move(part));
  }
  fill_ = QImage();
  fillColors_.clear();
  shownStars_.reset();
}

namespace {

// `count` pixels of `color` from `row`: the first, then what is done so far copied after
// itself, a few block copies a row.
void fillRow(quint32* row, int count, quint32 color) {
  if (count <= 0) return;
  row[0] = color;
  for (int done = 1; done < count; done *= 2) {
    std::memcpy(row + done, row, sizeof(quint32) * std::min(done, count - done));
  }
}

}  // namespace

void SkyNode::showColumn(const SkyLook& look, int starLevel, std::shared_ptr<const Stars> stars) {
  const int h = look.pixels.height();
  QByteArray key;
  key.reserve(96);
  if (look.flatColor.isValid()) {
    appendToKey(key, look.flatColor.rgba64());
  } else {
    for (const SkyColor& color : look.frame.gradient.colors()) appendToKey(key, color.toArgb());
  }
  appendToKey(key, look.grayscale);
  appendToKey(key, look.enforceMinHeight);
  appendToKey(key, look.minHeight);
  const QByteArray lookKey = key + shapeKey_;
  appendToKey(key, starLevel);
  if (key == columnKey_ && columnTexture_) return;
  columnKey_ = key;

  column_ = columnOf(look, lookKey);
  const auto* pixels = reinterpret_cast<const quint32*>(column_.constBits());
  const qsizetype stride = column_.bytesPerLine() / 4;
  const auto colorAt = [&](int y) { return pixels[std::min(y, h - 1) * stride]; };
  // A step lays again only the rows whose colour moved, and the stars where they changed: a
  // scrub's step moves some of a sky's colours, or only its stars' brightness.
  const Stars* before = shownStars_.get();
  const auto starsIn = [](const Stars* some, const QRect& rect) {
    bool any = false;
    if (some != nullptr) some->within(rect, [&](const Stars::Pixel&, int, int) { any = true; });
    return any;
  };
  // Whether what `image` shows of `rect`, laid with `colors` (the column's, by the rect's
  // rows), changed.
  const auto moved = [&](const QImage& image, const std::vector<quint32>& colors, const QRect& rect,
                         QImage::Format format) {
    if (image.size() != rect.size() || image.format() != format ||
        colors.size() != static_cast<std::size_t>(rect.height())) {
      return true;
    }
    for (int y = 0; y < rect.height(); ++y) {
      if (colors[y] != colorAt(rect.y() + y)) return true;
    }
    return stars != shownStars_ && (starsIn(before, rect) || starsIn(stars.get(), rect));
  };
  // Lays the column into `image`, which shows `rect` of the sky: `layRow(row, y, color)` for
  // each row whose colour moved, then the stars, where they changed. `base(x, y, color)` is
  // the sky's pixel there without them.
  const auto lay = [&](QImage& image, std::vector<quint32>& colors, const QRect& rect,
                       QImage::Format format, auto&& layRow, auto&& base) {
    const bool fresh = image.size() != rect.size() || image.format() != format ||
                       colors.size() != static_cast<std::size_t>(rect.height());
    if (fresh) {
      image = QImage(rect.size(), format);
      colors.assign(static_cast<std::size_t>(rect.height()), 0);
    }
    std::vector<char>& laid = laidRows_;
    laid.assign(static_cast<std::size_t>(rect.height()), 0);
    auto* bits = reinterpret_cast<quint32*>(image.bits());
    const qsizetype imageStride = image.bytesPerLine() / 4;
    for (int y = 0; y < rect.height(); ++y) {
      const quint32 color = colorAt(rect.y() + y);
      if (!fresh && colors[y] == color) continue;
      laid[y] = 1;
      colors[y] = color;
      layRow(bits + y * imageStride, rect.y() + y, color);
    }
    const bool starsMoved = stars != shownStars_;
    if (starsMoved && before != nullptr) {
      // The stars before go from the rows kept: their pixels are the sky's again.
      before->within(rect, [&](const Stars::Pixel&, int x, int y) {
        if (!laid[y]) bits[y * imageStride + x] = base(rect.x() + x, rect.y() + y, colors[y]);
      });
    }
    if (stars != nullptr) {
      stars->over(image, rect, [&](int y) { return starsMoved || laid[y]; });
    }
  };

  // Only the rows the whole pieces show: the pieces in part make their own rows, and a fill
  // of every row wrote a third of the sky's pixels again for nothing at every step.
  const QRect rows = fillRows_.isEmpty() ? QRect(0, 0, 1, 1) : fillRows_;
  // An opaque fill is shown as such: the raster engine copies its rows instead of blending
  // them.
  bool opaque = true;
  for (int y = rows.top(); y <= rows.bottom() && y < h && opaque; ++y) {
    opaque = qAlpha(pixels[y * stride]) == 255;
  }
  // The column laid across the sky's width: the whole pieces are then copied row by row,
  // where a one pixel wide picture would be scaled, pixel by pixel, at every frame. The stars
  // are laid into it, as into the pieces in part: the frame blends no picture of them.
  // The last step's texture holds the pictures' pixels: it goes before they are laid again,
  // so that they are not copied first.
  const QImage::Format fillFormat =
      opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
  const bool fillMoves = moved(fill_, fillColors_, rows, fillFormat);
  if (fillMoves || !columnTexture_) {
    columnTexture_.reset();
    lay(
        fill_, fillColors_, rows, fillFormat,
        [&](quint32* row, int, quint32 color) { fillRow(row, rows.width(), color); },
        [](int, int, quint32 color) { return color; });
    columnTexture_.reset(window_->createTextureFromImage(fill_));
    for (Part& part : parts_) {
      if (part.piece.partial) continue;
      for (QSGImageNode* band : part.bands) band->setTexture(columnTexture_.get());
    }
  }
  for (Part& part : parts_) {
    if (!part.piece.partial) continue;
    const QRect& rect = part.piece.rect;
    // The run of whole pixels takes the fill as it is; the rest its share of it.
    const auto base = [&](int x, int y, quint32 color) {
      return x >= shape_->left[y] && x <= shape_->right[y] ? color
                                                           : byteMul(color, shape_->at(x, y));
    };
    const auto layRow = [&](quint32* row, int sy, quint32 color) {
      const int from = std::clamp(shape_->left[sy], rect.x(), rect.right() + 1);
      const int to = std::clamp(shape_->right[sy] + 1, from, rect.right() + 1);
      for (int x = rect.x(); x < from; ++x) row[x - rect.x()] = byteMul(color, shape_->at(x, sy));
      fillRow(row + (from - rect.x()), to - from, color);
      for (int x = to; x <= rect.right(); ++x)
        row[x - rect.x()] = byteMul(color, shape_->at(x, sy));
    };
    // Whether the piece changes is known before its texture goes, which holds its pixels.
    std::unique_ptr<QSGTexture> last = std::move(part.texture);
    if (moved(part.image, part.colors, rect, QImage::Format_ARGB32_Premultiplied)) {
      last.reset();
      lay(part.image, part.colors, rect, QImage::Format_ARGB32_Premultiplied, layRow, base);
      part.texture.reset(window_->createTextureFromImage(part.image));
      for (QSGImageNode* band : part.bands) band->setTexture(part.texture.get());
    } else {
      part.texture = std::move(last);
    }
  }
  shownStars_ = std::move(stars);
  // Parts join the scene with their pictures (the software scene graph reads them then).
  for (Part& part : parts_) {
    if (part.attached) continue;
    part.attached = true;
    for (QSGImageNode* band : part.bands) appendChildNode(band);
  }
}

}  // namespace meridale
