#include "sunlight_slider_item.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QQuickPaintedItem>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <QSGTexture>
#include <QStyleHints>
#include <QTimerEvent>

#include <box_store/box.h>
#include <l10n/app_localizations.h>
#include <l10n/localization_scope.h>
#include <state/view_scope.h>
#include <themes/theme_object.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "shared_pictures.h"
#include "sky_node.h"
#include "views/glow_disc.h"
#include "views/time_view_services.h"

namespace meridale {

// The day line drawn once at its full colour; a frame of a moving sun scales each column of it
// by the brightness the suns give it there and puts the suns' glowing discs over it, without a
// painter fill: no path is filled again and no work goes to the thread pool. It is shown in
// narrow tiles, each as tall as what it shows, and a frame replaces only the tiles that changed:
// what the window draws again stays near the line, off the page's texts.
// (An opacity node, as the nodes below: the software scene graph places a child added to a
// node shown already by the state it keeps of its parent, which it keeps of opacity, clip and
// transform nodes only.)
// A piece of a frame the window's own painter draws straight from it, on the software scene
// graph: a step that changes the piece makes no texture and copies no pixels.
class FramePieceNode : public QSGRenderNode {
 public:
  FramePieceNode(QQuickWindow* window, const QImage* frame) : window_(window), frame_(frame) {}

  // The frame's pixels `piece` (none: nothing), drawn again at the next frame.
  void show(QRect piece, qreal dpr) {
    piece_ = piece;
    rect_ = QRectF(piece.x() / dpr, piece.y() / dpr, piece.width() / dpr, piece.height() / dpr);
    markDirty(QSGNode::DirtyMaterial);
  }

  QRectF rect() const override { return rect_; }
  RenderingFlags flags() const override { return BoundedRectRendering; }
  StateFlags changedStates() const override { return {}; }

  void render(const RenderState* state) override {
    if (piece_.isEmpty()) return;
    auto* painter = static_cast<QPainter*>(
        window_->rendererInterface()->getResource(window_, QSGRendererInterface::PainterResource));
    if (painter == nullptr) return;
    // The region to draw again, in the window's coordinates: set before the node's transform.
    if (const QRegion* clip = state->clipRegion(); clip != nullptr && !clip->isEmpty()) {
      painter->setClipRegion(*clip, Qt::ReplaceClip);
    }
    painter->setTransform(matrix()->toTransform());
    painter->setOpacity(inheritedOpacity());
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(rect_, *frame_, QRectF(piece_));
  }

 private:
  QQuickWindow* window_;
  const QImage* frame_;
  QRect piece_;
  QRectF rect_;
};

class MovingSunsNode : public QSGOpacityNode {
 public:
  // Device pixels. Each tile is a node the software renderer goes over at every frame, and
  // each changed one a piece of the region it draws again: 48 columns keep both few (eight or
  // nine across the welcome page's window, about six changed a step) without drawing much beside
  // the line.
  static constexpr int kTile = 48;

  // Tiles of `tile` device pixels. `painted`: on the software scene graph the window's painter
  // draws the changed tiles straight from the frame (FramePieceNode); elsewhere, and without it,
  // each changed tile is a new texture of its pixels.
  explicit MovingSunsNode(int tile = kTile, bool painted = false)
      : tile_(tile), painted_(painted) {}
  static constexpr int kScaleStep = 3;

  // What lies still beneath the line and over it and its discs as the suns move (a card's
  // horizon; its event dots and night line), each cut to what it shows (its offset is its place
  // in the frame; null: none), `key` telling their look. They are laid into the frame, so that
  // the window goes over one picture of the slider's lower part instead of three.
  void setStill(const QByteArray& key, const QImage& under, const QImage& over) {
    if (key == stillKey_) return;
    stillKey_ = key;
    under_ = Still(under);
    over_ = Still(over);
    lineShown_ = false;
  }

  // `sight` is the part of the frame the window shows (device pixels; none: all of it). A tile
  // out of it is brought up to date only once it shows again: the band reaches past the
  // window's edges, and the sun spends a third of its day beyond them.
  // `windowTop`: the frame's row (device pixels) where the window's rows begin, when what lies
  // under the band is shown in bands of SkyNode::kBandRows window rows (the page's
  // sky). A changed tile then shows whole bands of rows, as far as the line reaches in the
  // window: the window draws each band under the tiles of a step again as one rectangle, where
  // tiles ending at rows of their own within it made a staircase of rectangles, which its
  // raster engine draws span by span (about half the sky's cost of a step).
  void update(QQuickWindow* window, const SunlightSliderRenderObject& render, QPointF origin,
              QSize pixels, qreal dpr, bool drawSuns = true,
              std::optional<QRect> sight = std::nullopt,
              std::optional<int> windowTop = std::nullopt) {
    const QTransform transform = QTransform::fromTranslate(origin.x(), origin.y());
    // The line is drawn again only when its look changed: a glide's step changes none of it.
    // (The curve is made anew only by a layout, so the path compares by its shared data.)
    if (!lineShown_ || render.curve() != lineCurve_ || render.curveStrokeWidth() != lineStroke_ ||
        render.dayLineColor() != lineColor_ || sunlightSliderAboveHorizon(render) != lineClip_ ||
        render.shapeRect() != lineShape_ || render.shapeRadii() != lineRadii_ ||
        origin != lineOrigin_ || pixels != linePixels_ || dpr != lineDpr_) {
      lineShown_ = true;
      lineCurve_ = render.curve();
      lineStroke_ = render.curveStrokeWidth();
      lineColor_ = render.dayLineColor();
      lineClip_ = sunlightSliderAboveHorizon(render);
      lineShape_ = render.shapeRect();
      lineRadii_ = render.shapeRadii();
      lineOrigin_ = origin;
      linePixels_ = pixels;
      lineDpr_ = dpr;
      buildLine(render, transform, pixels, dpr);
    }
    const QRect shown = sight ? *sight : frame_.rect();
    const QColor sun = render.sunAboveHorizonColor();
    const double radius = drawSuns ? render.sunRadius() : 0;
    const auto& points = render.points();
    bool same = points.size() == shown_.size() && sun == sunColor_ && radius == sunRadius_;
    for (std::size_t i = 0; same && i < points.size(); ++i) same = points[i].value == shown_[i];
    // Tiles left behind out of the window that show now.
    bool catchUp = false;
    for (const Tile& tile : tiles_) {
      catchUp = catchUp || tile.fresh || (tile.behind && tile.columns.intersects(shown));
    }
    if (same && !catchUp) return;
    const bool software =
        window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    // On the software scene graph a texture holds its image's pixels without copying them: the
    // tiles show the frame itself, through a texture of it made after each step. The last one
    // goes before the step writes the frame, which would else copy its pixels first.
    const bool wrapped = !painted_ && software;
    if (wrapped) frameTexture_.reset();
    shown_.clear();
    for (const auto& point : points) shown_.push_back(point.value);
    const std::vector<QPointF>& suns = shown_;
    sunColor_ = sun;
    sunRadius_ = radius;

    // Only what changed is worked out again: the tiles whose columns' brightness moved (the
    // rows of the line in them) and the places of the discs before and now.
    const int width = pixels.width();
    // Taken once for the columns below, not once a column.
    frameBits_ = reinterpret_cast<quint32*>(frame_.bits());
    stride_ = frame_.bytesPerLine() / 4;
    std::vector<quint32>& scale = scale_;
    scale.resize(static_cast<std::size_t>(width));
    // The brightness only of the tiles in the window: one out of it is left behind at once, and
    // its columns are brought up to date once it shows again.
    int firstShown = width;
    int lastShown = -1;
    for (const Tile& tile : tiles_) {
      if (!tile.columns.intersects(shown)) continue;
      firstShown = std::min(firstShown, tile.columns.left());
      lastShown = std::max(lastShown, tile.columns.right());
    }
    if (lastShown >= firstShown) {
      sunlightSliderLineScales(render, origin.x(), dpr, scale, static_cast<std::size_t>(firstShown),
                               static_cast<std::size_t>(lastShown));
    }
    std::vector<char>& changed = changed_;
    changed.assign(tiles_.size(), 0);
    const auto touch = [&](int from, int to) {
      for (int t = std::max(0, from / tile_); t <= std::min<int>(tiles_.size() - 1, to / tile_);
           ++t) {
        changed[t] = true;
      }
    };
    for (std::size_t t = 0; t < tiles_.size(); ++t) {
      Tile& tile = tiles_[t];
      // Out of the window: nothing to look at until it shows again.
      if (!tile.columns.intersects(shown)) {
        tile.behind = true;
        continue;
      }
      bool moved = false;
      for (int x = tile.columns.left(); x <= tile.columns.right(); ++x) {
        // A column whose brightness moved by less than kScaleStep / 256 of the line's colour
        // (not a whole level of the line's pixels) is left as it is: as the sun glides, the
        // columns far from it change every few steps instead of at every one, and so do their
        // tiles.
        if (std::abs(static_cast<int>(scale[x]) - static_cast<int>(shownScale_[x])) < kScaleStep) {
          continue;
        }
        moved = true;
        shownScale_[x] = scale[x];
        if (!tile.behind) composeColumn(x);
      }
      if (tile.behind) {
        for (int x = tile.columns.left(); x <= tile.columns.right(); ++x) composeColumn(x);
      } else if (!moved && !tile.fresh) {
        continue;
      }
      changed[t] = true;
    }
    // The discs before go (out of the window too: a tile left behind keeps no disc).
    for (const QRect& disc : discs_) {
      const QRect area = disc & frame_.rect();
      if (area.isEmpty()) continue;
      compose(area);
      touch(area.left(), area.right());
    }
    discs_.clear();
    if (radius > 0) {
      // A whole-pixel rectangle: the discs are still blitted, not blended span by span.
      const QRectF above = sunlightSliderAboveHorizon(render);
      const QRectF aboveOnPixels(transform.map(above.topLeft()) * dpr, above.size() * dpr);
      // Blended without a painter where that is the same pixels (a whole-pixel clip, if any).
      const bool wholeClip = above.isNull() || aboveOnPixels == aboveOnPixels.toRect();
      const QRect clip = above.isNull() ? frame_.rect() : aboveOnPixels.toRect();
      // The pixels a disc can reach.
      const QRect drawn = wholeClip ? clip : aboveOnPixels.toAlignedRect() & frame_.rect();
      // One disc for every sun: each drawn from its corner, and what it does not leave clear.
      const QImage disc = GlowDisc::image(radius, sun, kSliderGlowSigma, dpr);
      const QSizeF size = disc.deviceIndependentSize();
      sunCorners_.clear();
      sunAreas_.clear();
      for (const QPointF& centre : suns) {
        const QPointF corner(centre.x() - size.width() / 2, centre.y() - size.height() / 2);
        sunCorners_.push_back(corner);
        sunAreas_.push_back(discArea(disc, transform.map(corner) * dpr) & drawn);
      }
      // Where a disc meets what lies over it, that is left out until the discs are laid.
      std::vector<QRect>& beneath = beneath_;
      beneath.clear();
      if (!over_.rect.isEmpty()) {
        for (const QRect& area : sunAreas_) {
          if (!over_.meets(area)) continue;
          uncover(area);
          beneath.push_back(area);
        }
      }
      std::optional<QPainter> painter;
      for (std::size_t i = 0; i < sunCorners_.size(); ++i) {
        const QPointF corner = sunCorners_[i];
        if (!wholeClip || !GlowDisc::blend(frame_, transform.map(corner) * dpr, disc, clip)) {
          if (!painter) {
            painter.emplace(&frame_);
            painter->setWorldTransform(transform);
            if (!above.isNull()) painter->setClipRect(above);
          }
          painter->drawImage(corner, disc);
        }
        const QRect area = sunAreas_[i];
        if (area.isEmpty()) continue;
        discs_.push_back(area);
        touch(area.left(), area.right());
      }
      painter.reset();
      if (!beneath.empty()) {
        QRegion laid;
        for (const QRect& area : beneath) laid += area;
        for (const QRect& part : laid) lay(over_, part);
      }
    }
    const bool painted = painted_ && software;
    // The rows the line covers in the window's columns.
    QRect reach;
    if (windowTop) {
      int top = frame_.height();
      int bottom = -1;
      for (int x = std::max(0, shown.left()); x <= std::min(width - 1, shown.right()); ++x) {
        top = std::min(top, top_[x]);
        bottom = std::max(bottom, bottom_[x]);
      }
      if (bottom >= top) reach = QRect(0, top, width, bottom - top + 1);
    }
    for (std::size_t t = 0; t < tiles_.size(); ++t) {
      Tile& tile = tiles_[t];
      if (!changed[t] && !(tile.behind && tile.columns.intersects(shown))) continue;
      if (!tile.columns.intersects(shown)) {
        tile.behind = true;
        continue;
      }
      tile.behind = false;
      tile.fresh = false;
      QRect shows = tile.line;
      for (const QRect& disc : discs_) {
        const QRect part = disc & tile.columns;
        if (!part.isEmpty()) shows |= part;
      }
      // Never past the rows the line takes in the window: the page's texts lie beside it there,
      // and a piece that reached them would have their letters drawn again.
      if (windowTop && !shows.isEmpty()) shows |= inWholeBands(shows, *windowTop) & reach;
      if (painted) {
        const bool madeNow = tile.piece == nullptr;
        if (madeNow) tile.piece = new FramePieceNode(window, &frame_);
        tile.piece->show(shows, dpr);
        if (madeNow) appendChildNode(tile.piece);
        continue;
      }
      if (shows.isEmpty()) {
        if (tile.node != nullptr) tile.node->setRect(QRectF());
        continue;
      }
      // Made when it first shows something: the scene graph draws no image node without a
      // texture.
      const bool madeNow = tile.node == nullptr;
      if (madeNow) {
        tile.node = window->createImageNode();
        tile.node->setOwnsTexture(false);
        tile.node->setFiltering(QSGTexture::Nearest);
      }
      if (wrapped) {
        if (!frameTexture_) frameTexture_.reset(window->createTextureFromImage(frame_));
        tile.node->setTexture(frameTexture_.get());
        tile.node->setSourceRect(QRectF(shows));
      } else {
        std::unique_ptr<QSGTexture> made(window->createTextureFromImage(frame_.copy(shows)));
        tile.node->setTexture(made.get());
        tile.texture = std::move(made);
      }
      tile.node->setRect(
          QRectF(shows.x() / dpr, shows.y() / dpr, shows.width() / dpr, shows.height() / dpr));
      // Whole before it joins the scene: the software scene graph reads it then.
      if (madeNow) appendChildNode(tile.node);
    }
    // The tiles this step left as they were show the same pixels of the new texture (a card's
    // line is one tile).
    if (wrapped) {
      for (Tile& tile : tiles_) {
        if (tile.node == nullptr || tile.node->texture() == frameTexture_.get()) continue;
        if (!frameTexture_) frameTexture_.reset(window->createTextureFromImage(frame_));
        tile.node->setTexture(frameTexture_.get());
      }
    }
  }

 private:
  // A still picture, where it lies in the frame.
  struct Still {
    Still() = default;
    explicit Still(const QImage& picture)
        : image(picture),
          rect(picture.isNull() ? QRect() : QRect(picture.offset(), picture.size())) {
      if (image.isNull()) return;
      bits = reinterpret_cast<const quint32*>(image.constBits());
      stride = image.bytesPerLine() / 4;
      rowRuns.assign(static_cast<std::size_t>(rect.height()) + 1, 0);
      for (int y = 0; y < rect.height(); ++y) {
        const quint32* pixels = bits + y * stride;
        for (int x = 0; x < rect.width(); ++x) {
          if (pixels[x] == 0) continue;
          if (runs.size() > rowRuns[y] && runs.back().right == rect.x() + x - 1) {
            ++runs.back().right;
          } else {
            runs.push_back({rect.x() + x, rect.x() + x});
          }
        }
        rowRuns[y + 1] = runs.size();
      }
    }
    // Its pixels of the frame's row `y` (within `rect`), from the rect's left.
    const quint32* row(int y) const { return bits + (y - rect.y()) * stride; }
    quint32 at(int x, int y) const {
      return x >= rect.left() && x <= rect.right() && y >= rect.top() && y <= rect.bottom()
                 ? row(y)[x - rect.x()]
                 : 0;
    }
    // Calls `run(y, from, to)` for each run of the pixels that show within `area`.
    template <typename Run>
    void runsIn(const QRect& area, Run&& run) const {
      const QRect part = area & rect;
      for (int y = part.top(); y <= part.bottom(); ++y) {
        const auto i = static_cast<std::size_t>(y - rect.y());
        for (std::size_t r = rowRuns[i]; r < rowRuns[i + 1]; ++r) {
          const int from = std::max(part.left(), runs[r].left);
          const int to = std::min(part.right(), runs[r].right);
          if (from <= to && run(y, from, to)) return;
        }
      }
    }
    // Whether it shows anything within `area`.
    bool meets(const QRect& area) const {
      bool met = false;
      runsIn(area, [&](int, int, int) { return met = true; });
      return met;
    }

    QImage image;
    QRect rect;
    const quint32* bits = nullptr;
    qsizetype stride = 0;
    // The runs of pixels that show (frame columns), row after row; row y's are those from
    // rowRuns[y - rect.y()] on.
    struct Run {
      int left, right;
    };
    std::vector<Run> runs;
    std::vector<std::size_t> rowRuns;
  };

  struct Tile {
    QSGImageNode* node = nullptr;
    FramePieceNode* piece = nullptr;  // instead of `node` where the tiles are painted
    std::unique_ptr<QSGTexture> texture;
    QRect columns;        // the tile's whole height
    QRect line;           // the part the line covers
    bool behind = false;  // changed while out of the window, not shown since
    bool fresh = false;   // laid out with still pictures, not shown yet
  };

  void buildLine(const SunlightSliderRenderObject& render, const QTransform& transform,
                 QSize pixels, qreal dpr) {
    QImage line(pixels, QImage::Format_ARGB32_Premultiplied);
    line.setDevicePixelRatio(dpr);
    line.fill(Qt::transparent);
    {
      QPainter painter(&line);
      painter.setWorldTransform(transform);
      paintSunlightSliderLine(painter, render);
    }
    // The rows each column of the line covers.
    top_.assign(static_cast<std::size_t>(pixels.width()), pixels.height());
    bottom_.assign(static_cast<std::size_t>(pixels.width()), -1);
    for (int y = 0; y < pixels.height(); ++y) {
      const auto* row = reinterpret_cast<const quint32*>(line.constScanLine(y));
      for (int x = 0; x < pixels.width(); ++x) {
        if (row[x] == 0) continue;
        top_[x] = std::min(top_[x], y);
        bottom_[x] = y;
      }
    }
    keepColumns(line);
    frameTexture_.reset();
    frame_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    frame_.setDevicePixelRatio(dpr);
    frame_.fill(Qt::transparent);
    frameBits_ = reinterpret_cast<quint32*>(frame_.bits());
    stride_ = frame_.bytesPerLine() / 4;
    // The still pictures as they show with the line at no brightness; the columns whose line
    // meets them are laid pixel by pixel at each step.
    const QRect still = under_.rect | over_.rect;
    lay(under_, still);
    lay(over_, still);
    // What lies beneath and over each row of the line, in the columns where it meets any.
    stillStart_.assign(static_cast<std::size_t>(pixels.width()) + 1, 0);
    stillPixels_.clear();
    for (int x = 0; x < pixels.width(); ++x) {
      bool meets = false;
      for (int y = std::max(top_[x], still.top());
           y <= std::min(bottom_[x], still.bottom()) && !meets; ++y) {
        meets = under_.at(x, y) != 0 || over_.at(x, y) != 0;
      }
      for (int y = top_[x]; meets && y <= bottom_[x]; ++y) {
        stillPixels_.push_back({under_.at(x, y), over_.at(x, y)});
      }
      stillStart_[x + 1] = stillPixels_.size();
    }
    shownScale_.assign(static_cast<std::size_t>(pixels.width()), 0);
    discs_.clear();
    shown_.clear();
    for (Tile& tile : tiles_) {
      for (QSGNode* node : {static_cast<QSGNode*>(tile.node), static_cast<QSGNode*>(tile.piece)}) {
        if (node == nullptr) continue;
        removeChildNode(node);
        delete node;
      }
    }
    tiles_.clear();
    for (int x = 0; x < pixels.width(); x += tile_) {
      Tile tile;
      tile.columns = QRect(x, 0, std::min(tile_, pixels.width() - x), pixels.height());
      int top = pixels.height();
      int bottom = -1;
      for (int c = tile.columns.left(); c <= tile.columns.right(); ++c) {
        top = std::min(top, top_[c]);
        bottom = std::max(bottom, bottom_[c]);
      }
      if (bottom >= top) tile.line = QRect(x, top, tile.columns.width(), bottom - top + 1);
      if (const QRect part = still & tile.columns; !part.isEmpty()) {
        tile.line |= part;
        tile.fresh = true;
      }
      tiles_.push_back(std::move(tile));
    }
  }

  // The line's pixels of each column over the rows it covers (top_ to bottom_), one column after
  // the other: a few kilobytes where the whole image took hundreds, so a step reads little
  // memory for the columns it changes. As indices into the line's colours (one colour at each
  // coverage: at most 256) when they are that few, else as the pixels themselves.
  void keepColumns(const QImage& line) {
    const int width = line.width();
    columnStart_.assign(static_cast<std::size_t>(width) + 1, 0);
    for (int x = 0; x < width; ++x) {
      columnStart_[x + 1] = columnStart_[x] + std::max(0, bottom_[x] - top_[x] + 1);
    }
    const auto rows = static_cast<std::size_t>(columnStart_[width]);
    colours_.clear();
    columnIndices_.assign(rows, 0);
    columnPixels_.clear();
    std::unordered_map<quint32, quint8> index;
    for (int x = 0; x < width; ++x) {
      for (int y = top_[x]; y <= bottom_[x]; ++y) {
        const quint32 p = reinterpret_cast<const quint32*>(line.constScanLine(y))[x];
        auto known = index.find(p);
        if (known == index.end() && colours_.size() == 256) {
          // More colours than indices: the pixels as they are.
          colours_.clear();
          columnIndices_.clear();
          columnPixels_.resize(rows);
          for (int c = 0; c < width; ++c) {
            for (int r = top_[c]; r <= bottom_[c]; ++r) {
              columnPixels_[columnStart_[c] + r - top_[c]] =
                  reinterpret_cast<const quint32*>(line.constScanLine(r))[c];
            }
          }
          return;
        }
        if (known == index.end()) {
          known = index.emplace(p, static_cast<quint8>(colours_.size())).first;
          colours_.push_back(p);
        }
        columnIndices_[columnStart_[x] + y - top_[x]] = known->second;
      }
    }
  }

  // The rows of column `x` the line covers (those from `from` to `to`), at the column's
  // brightness (shownScale_).
  void composeColumn(int x, int from = 0, int to = std::numeric_limits<int>::max()) {
    const qsizetype stride = stride_;
    const quint32 k = shownScale_[x];
    const int top = std::max(top_[x], from);
    const int rows = std::min(bottom_[x], to) - top + 1;
    if (rows <= 0) return;
    quint32* target = frameBits_ + x + top * stride;
    const std::size_t at = columnStart_[x] + (top - top_[x]);
    if (stillStart_[x + 1] != stillStart_[x]) {
      composeStillColumn(x, top, rows);
      return;
    }
    if (colours_.empty()) {
      const quint32* source = columnPixels_.data() + at;
      for (int i = 0; i < rows; ++i) target[i * stride] = scaled(source[i], k);
      return;
    }
    const quint8* source = columnIndices_.data() + at;
    const quint32* colours = colours_.data();
    for (int i = 0; i < rows; ++i) target[i * stride] = scaled(colours[source[i]], k);
  }

  // The line's pixel at (x, y) at its column's brightness, y being a row it covers.
  quint32 linePixel(int x, int y) const {
    const std::size_t index = columnStart_[x] + static_cast<std::size_t>(y - top_[x]);
    return scaled(colours_.empty() ? columnPixels_[index] : colours_[columnIndices_[index]],
                  shownScale_[x]);
  }

  // The line over what lies beneath it and under what lies over it, in `rows` rows of column
  // `x` from `top`.
  // Kept apart from composeColumn, whose loop over the other columns stays small.
  [[gnu::noinline]] void composeStillColumn(int x, int top, int rows) {
    const StillPixel* still = stillPixels_.data() + stillStart_[x] + (top - top_[x]);
    for (int i = 0; i < rows; ++i) {
      quint32 p = linePixel(x, top + i);
      if (still[i].under != 0) p = over(p, still[i].under);
      if (still[i].over != 0) p = over(still[i].over, p);
      frameBits_[(top + i) * stride_ + x] = p;
    }
  }

  // What lies over the line taken off it within `area`, where it shows: the discs go beneath it.
  void uncover(const QRect& area) {
    over_.runsIn(area, [&](int y, int from, int to) {
      for (int x = from; x <= to; ++x) {
        const quint32 line = y >= top_[x] && y <= bottom_[x] ? linePixel(x, y) : 0;
        frameBits_[y * stride_ + x] = over(line, under_.at(x, y));
      }
      return false;
    });
  }

  // `rows` taken out to whole bands of SkyNode::kBandRows rows, the bands beginning at
  // row `top`.
  static QRect inWholeBands(const QRect& rows, int top) {
    constexpr int band = SkyNode::kBandRows;
    const auto bandOf = [&](int y) {
      const int from = y - top;
      return from >= 0 ? from / band : -((-from + band - 1) / band);
    };
    const int first = top + bandOf(rows.top()) * band;
    const int last = top + (bandOf(rows.bottom()) + 1) * band - 1;
    return QRect(rows.left(), first, rows.width(), last - first + 1);
  }

  // Premultiplied: every channel scales alike.
  static quint32 scaled(quint32 p, quint32 k) {
    return ((((p & 0x00ff00ffu) * k) >> 8) & 0x00ff00ffu) |
           ((((p >> 8) & 0x00ff00ffu) * k) & 0xff00ff00u);
  }

  // The line over `area` at the brightness of its columns (shownScale_): the area cleared (to
  // the still pictures), then the rows of each column the line covers in it.
  void compose(const QRect& area) {
    if (area.isEmpty()) return;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      std::fill_n(frameBits_ + y * stride_ + area.left(), area.width(), 0u);
    }
    lay(under_, area);
    lay(over_, area);
    for (int x = area.left(); x <= area.right(); ++x) composeColumn(x, area.top(), area.bottom());
  }

  // A still picture laid over the frame within `area`.
  void lay(const Still& still, const QRect& area) {
    still.runsIn(area, [&](int y, int from, int to) {
      quint32* row = frameBits_ + y * stride_;
      const quint32* pixels = still.row(y);
      for (int x = from; x <= to; ++x) row[x] = over(pixels[x - still.rect.x()], row[x]);
      return false;
    });
  }

  // What a disc drawn from `corner` (frame pixels) does not leave clear, the corner rounded
  // either way.
  QRect discArea(const QImage& disc, QPointF corner) const {
    const QRectF shown = GlowDisc::shownRect(disc);
    return QRectF(corner + shown.topLeft(), shown.size()).toAlignedRect().adjusted(-1, -1, 1, 1) &
           frame_.rect();
  }

  // Premultiplied `top` over `beneath`, rounded as Qt's own blends round.
  static quint32 over(quint32 top, quint32 beneath) {
    const quint32 clear = 255 - qAlpha(top);
    if (clear == 255) return beneath;
    if (clear == 0 || beneath == 0) return top;
    quint32 t = (beneath & 0xff00ffu) * clear;
    t = (t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8;
    quint32 u = ((beneath >> 8) & 0xff00ffu) * clear;
    u = u + ((u >> 8) & 0xff00ffu) + 0x800080u;
    return top + ((t & 0xff00ffu) | (u & 0xff00ff00u));
  }

  int tile_;
  bool painted_;
  QByteArray stillKey_;
  Still under_;
  Still over_;
  std::vector<QRect> beneath_;       // the discs' areas a step lays what lies over them on again
  std::vector<QPointF> sunCorners_;  // a step's discs: where each is drawn from
  std::vector<QRect> sunAreas_;      // and what each does not leave clear, in the frame
  // The still pictures' pixels under the line's rows (those of column x from stillStart_[x] on),
  // in the columns where the line meets them.
  struct StillPixel {
    quint32 under, over;
  };
  std::vector<std::size_t> stillStart_;
  std::vector<StillPixel> stillPixels_;
  // What the line was drawn for.
  bool lineShown_ = false;
  QPainterPath lineCurve_;
  double lineStroke_ = 0;
  QColor lineColor_;
  QRectF lineClip_;
  QRectF lineShape_;
  std::array<double, 4> lineRadii_{};
  QPointF lineOrigin_;
  QSize linePixels_;
  qreal lineDpr_ = 0;
  std::vector<int> top_;
  std::vector<int> bottom_;
  // The line (keepColumns).
  std::vector<int> columnStart_;
  std::vector<quint32> colours_;
  std::vector<quint8> columnIndices_;
  std::vector<quint32> columnPixels_;
  QImage frame_;
  // Where frame_'s pixels are during one update (composeColumn).
  quint32* frameBits_ = nullptr;
  qsizetype stride_ = 0;
  std::vector<quint32> shownScale_;
  std::vector<quint32> scale_;  // kept between frames: no allocation a step
  std::vector<char> changed_;   // the tiles a step changed
  std::vector<QRect> discs_;
  std::vector<Tile> tiles_;
  // The frame as the tiles show it, where a texture holds the frame's own pixels (see update).
  std::unique_ptr<QSGTexture> frameTexture_;
  std::vector<QPointF> shown_;
  QColor sunColor_;
  double sunRadius_ = -1;
};

// A small part of a slider's picture that moves as the suns and the selector do (a sunken sun,
// the selector's line or disc): painted once for where it falls within a device pixel, then
// moved from pixel to pixel. Its node lives in `holder`, an opacity node (see MovingSunsNode)
// that keeps the parts' order.
class MovedPictureNode {
 public:
  explicit MovedPictureNode(QSGNode* holder) : holder_(holder) {}

  // Shows the part `paint` draws (in the slider's coordinates) within `bounds`, its place being
  // `anchor`; `look` is everything else its pixels depend on.
  template <typename Paint>
  void show(QQuickWindow* window, QPointF anchor, const QRectF& bounds, QByteArray look,
            QPointF origin, QSize pixels, qreal dpr, bool antialiased, Paint&& paint) {
    const QPointF device = (anchor + origin) * dpr;
    const QRect covers =
        QRectF((bounds.topLeft() + origin) * dpr, bounds.size() * dpr).toAlignedRect() &
        QRect(QPoint(), pixels);
    if (covers.isEmpty()) {
      hide();
      return;
    }
    const QPoint whole(static_cast<int>(std::floor(device.x())),
                       static_cast<int>(std::floor(device.y())));
    appendToKey(look, std::lround((device.x() - whole.x()) * 256));
    appendToKey(look, std::lround((device.y() - whole.y()) * 256));
    appendToKey(look, covers.x() - whole.x());
    appendToKey(look, covers.y() - whole.y());
    appendToKey(look, covers.width());
    appendToKey(look, covers.height());
    appendToKey(look, dpr);
    appendToKey(look, antialiased);
    if (look != key_ || !texture_) {
      key_ = look;
      QImage image(covers.size(), QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(dpr);
      image.fill(Qt::transparent);
      {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, antialiased);
        painter.translate(-QPointF(covers.topLeft()) / dpr);
        painter.translate(origin);
        paint(painter);
      }
      ++painted();
      texture_.reset(window->createTextureFromImage(image));
      if (node_ != nullptr) node_->setTexture(texture_.get());
    }
    const bool madeNow = node_ == nullptr;
    if (madeNow) {
      node_ = window->createImageNode();
      node_->setOwnsTexture(false);
      node_->setFiltering(QSGTexture::Nearest);
      node_->setTexture(texture_.get());
    }
    const QRectF rect(QPointF(covers.topLeft()) / dpr, QSizeF(covers.size()) / dpr);
    if (node_->rect() != rect) node_->setRect(rect);
    // Whole before it joins the scene: the software scene graph reads it then.
    if (madeNow) holder_->appendChildNode(node_);
  }

  void hide() {
    if (node_ != nullptr && !node_->rect().isEmpty()) node_->setRect(QRectF());
  }

  // How many parts' pictures were painted in this process.
  static int& painted() {
    static int count = 0;
    return count;
  }

 private:
  QSGNode* holder_;
  QSGImageNode* node_ = nullptr;  // a child of holder_, which owns it
  std::unique_ptr<QSGTexture> texture_;
  QByteArray key_;
};

// Paints `paint` into `image` a few rows at a time: each fill then has fewer spans than Qt's
// raster engine would hand to its pool (at most one a pixel of the clip, and a clip of 8 rows
// of a small picture holds no fill of many), so it is painted on this thread.
template <typename Paint>
void paintInFewRows(QImage& image, Paint&& paint) {
  constexpr int kRows = 8;
  const qreal dpr = image.devicePixelRatio();
  QPainter painter(&image);
  for (int top = 0; top < image.height(); top += kRows) {
    painter.save();
    painter.setClipRect(QRectF(0, top / dpr, image.width() / dpr, kRows / dpr));
    paint(painter);
    painter.restore();
  }
}

// A slider whose suns move without its picture being painted again: the horizon and the
// night line with the event dots are pictures painted once per look (shared by sliders alike)
// and laid into the frames of a MovingSunsNode, which moves the day line's glowing suns between
// them; the sunken suns, selector and label are small pictures over them, painted only for a
// look no slider has shown yet.
class SliderLayersNode : public QSGOpacityNode {
 public:
  // A card's line in one tile, wider than any card: a scrub's step moves the suns along the
  // line and, by day and at twilight, changes the sky beneath, so the window draws most of the
  // card again at each step; narrower tiles were more pictures for it to go over.
  static constexpr int kCardTile = 1 << 16;

  explicit SliderLayersNode(QQuickWindow* window)
      : line_(new MovingSunsNode(kCardTile)),
        sunken_(new QSGOpacityNode()),
        selectorLine_(new QSGOpacityNode()),
        selectorDisc_(new QSGOpacityNode()),
        top_(new SharedPictureNode(window, QSGTexture::Nearest)),
        selectorLinePicture_(selectorLine_),
        selectorDiscPicture_(selectorDisc_) {
    appendChildNode(line_);
    appendChildNode(sunken_);
    appendChildNode(selectorLine_);
    appendChildNode(selectorDisc_);
    appendChildNode(top_);
  }

  void update(QQuickWindow* window, const SunlightSliderRenderObject& render, int childCount,
              SharedPictures& pictures, QPointF origin, QSize pixels, qreal dpr, bool antialiased) {
    const QTransform transform = QTransform::fromTranslate(origin.x(), origin.y());
    const QRectF canvas(QPointF(), QSizeF(pixels) / dpr);
    const auto layer = [&](const QByteArray& key, auto&& paint) {
      return pictures.madeImage(key, pixels, dpr, [&](QImage& image) {
        image.fill(Qt::transparent);
        // Once per look: one hand-over to the pool when tall.
        const auto draw = [&] {
          QPainter painter(&image);
          painter.setRenderHint(QPainter::Antialiasing, antialiased);
          painter.setWorldTransform(transform);
          paint(painter);
        };
        if (pixels.height() >= SharedPictures::kOnePieceRows) {
          paintInOnePiece(draw);
        } else {
          draw();
        }
        image = croppedToContent(image);
      });
    };
    // Both still layers read the same of the slider and differ by their layer alone: the one
    // beneath tells whether the look moved, and a step makes only its key.
    QByteArray underKey = sunlightSliderLayerKey(render, 'u', transform, pixels, dpr);
    appendToKey(underKey, antialiased);
    if (underKey != underKey_) {
      underKey_ = underKey;
      QByteArray overKey = sunlightSliderLayerKey(render, 'o', transform, pixels, dpr);
      appendToKey(overKey, antialiased);
      const QByteArray stillKey = underKey + overKey;
      line_->setStill(
          stillKey,
          layer(underKey, [&](QPainter& painter) { paintSunlightSliderUnder(painter, render); }),
          layer(overKey, [&](QPainter& painter) { paintSunlightSliderOver(painter, render); }));
    }
    line_->update(window, render, origin, pixels, dpr,
                  childCount != static_cast<int>(render.points().size()));

    // The sunken suns and the selector move apart, as pictures of their own: a step paints none
    // of them.
    const bool apart = sunlightSliderTopApart(render, childCount);
    const bool drawSuns = childCount != static_cast<int>(render.points().size());
    std::size_t sunken = 0;
    if (apart && drawSuns) {
      QByteArray look;
      appendToKey(look, render.sunRadius());
      appendToKey(look, render.sunBelowHorizonColor().rgba64());
      for (const auto& point : render.points()) {
        if (!sunlightSliderSunkenSunWhole(render, point.value)) continue;
        if (sunkenPictures_.size() <= sunken) {
          sunkenPictures_.push_back(std::make_unique<MovedPictureNode>(sunken_));
        }
        sunkenPictures_[sunken++]->show(
            window, point.value, sunlightSliderSunkenSunBounds(render, point.value), look, origin,
            pixels, dpr, antialiased,
            [&](QPainter& painter) { paintSunlightSliderSunkenSun(painter, render, point.value); });
      }
    }
    for (std::size_t i = sunken; i < sunkenPictures_.size(); ++i) sunkenPictures_[i]->hide();
    if (apart && render.selector()) {
      QByteArray look;
      appendToKey(look, render.sunRadius());
      appendToKey(look, render.size().height());
      appendToKey(look, render.selectorColor().rgba64());
      // The line spans the box's height wherever the disc lies along it.
      selectorLinePicture_.show(
          window, QPointF(render.selector()->x(), 0), sunlightSliderSelectorLineBounds(render),
          look, origin, pixels, dpr, antialiased,
          [&](QPainter& painter) { paintSunlightSliderSelectorLine(painter, render); });
      selectorDiscPicture_.show(
          window, *render.selector(), sunlightSliderSelectorDiscBounds(render), look, origin,
          pixels, dpr, antialiased,
          [&](QPainter& painter) { paintSunlightSliderSelectorDisc(painter, render); });
    } else {
      selectorLinePicture_.hide();
      selectorDiscPicture_.hide();
    }

    QByteArray topKey =
        sunlightSliderTopKey(render, childCount, QFont(), transform, pixels, dpr, apart);
    appendToKey(topKey, antialiased);
    if (topKey == topKey_) return;
    topKey_ = topKey;
    const QRectF shows =
        transform.mapRect(sunlightSliderTopBounds(render, childCount, QFont(), apart));
    const QRect bounds =
        QRectF(shows.topLeft() * dpr, shows.size() * dpr).toAlignedRect() & QRect(QPoint(), pixels);
    if (bounds.isEmpty()) topKey = QByteArrayLiteral("none");
    // Shared by its key: a scrub over the same hours shows the same label and the same sun cut by
    // the horizon again, and cards in one zone show them alike.
    top_->showMade(topPictures(), window, topKey, bounds.size(), dpr, canvas, [&](QImage& top) {
      if (bounds.isEmpty()) {
        top = QImage();
        return;
      }
      top.fill(Qt::transparent);
      paintInFewRows(top, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing, antialiased);
        painter.translate(-QPointF(bounds.topLeft()) / dpr);
        painter.translate(origin);
        paintSunlightSliderTop(painter, render, childCount, apart);
      });
      ++paintedTops();
      top.setOffset(bounds.topLeft());
    });
  }

  // How many sliders' own pictures (their Top layers and its parts apart) were painted in this
  // process.
  static int painted() { return paintedTops() + MovedPictureNode::painted(); }

 private:
  static int& paintedTops() {
    static int count = 0;
    return count;
  }
  // The sliders' own pictures by their keys (top keys begin with "apart" or a whole slider's
  // key, or are "none").
  static SharedPictures& topPictures() {
    static SharedPictures shared(2 * 1024 * 1024);
    return shared;
  }

  MovingSunsNode* line_;  // children of this node, which owns them
  QSGOpacityNode* sunken_;
  QSGOpacityNode* selectorLine_;
  QSGOpacityNode* selectorDisc_;
  SharedPictureNode* top_;
  QByteArray underKey_;  // the still layer beneath's, which the one over follows
  QByteArray topKey_;
  std::vector<std::unique_ptr<MovedPictureNode>> sunkenPictures_;
  MovedPictureNode selectorLinePicture_;
  MovedPictureNode selectorDiscPicture_;
};

// The drawing: a painted child a little larger than the box, so the glow, the part of the
// curve below the box and an extended curve are not cut off.
class SunlightSliderCanvas : public QQuickPaintedItem {
 public:
  static constexpr double kMargin = 16;

  explicit SunlightSliderCanvas(SunlightSliderItem* slider)
      : QQuickPaintedItem(slider), slider_(slider) {
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
  }

  void place(const SunlightSliderRenderObject& render) {
    const double sides = kMargin + (render.extendOutsideEdges() ? 100 : 0);
    origin_ = QPointF(sides, kMargin);
    setPosition(-origin_);
    setSize(QSizeF(render.size().width() + 2 * sides,
                   std::max(render.size().height(), render.forcedHeight()) + 2 * kMargin));
  }

  void paint(QPainter* painter) override {
    painter->translate(origin_);
    slider_->paintSlider(*painter, &layer());
  }

  // Sliders that look alike share one picture (and, per window, one texture): a list of cards
  // in a few zones paints a few sliders, not one per card.
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override {
    QQuickWindow* shown = window();
    if (shown == nullptr || width() <= 0 || height() <= 0) {
      delete old;
      return nullptr;
    }
    const qreal dpr = shown->effectiveDevicePixelRatio();
    const QSize pixels(static_cast<int>(std::ceil(width() * dpr)),
                       static_cast<int>(std::ceil(height() * dpr)));
    // A band whose sun keeps moving (the welcome page's) repaints nothing per frame: its line
    // is drawn once and each frame only sets the brightness of its columns and moves the discs.
    if (slider_->showsLineAndSunsOnly()) {
      auto* node = dynamic_cast<MovingSunsNode*>(old);
      if (node == nullptr) {
        delete old;
        node = new MovingSunsNode(MovingSunsNode::kTile, true);
      }
      // What the window shows of it: the band is wider than the window.
      const QRectF sight = mapRectFromScene(QRectF(0, 0, shown->width(), shown->height()));
      node->update(
          shown, slider_->renderObject(), origin_, pixels, dpr, true,
          QRectF(sight.topLeft() * dpr, sight.size() * dpr).toAlignedRect().adjusted(-1, -1, 1, 1) &
              QRect(QPoint(), pixels),
          static_cast<int>(std::lround(sight.top() * dpr)));
      return node;
    }
    // Any other slider whose suns move (a card's, as a scrub moves every card's sun) is shown
    // in layers: a step moves its suns without painting its picture again.
    const SunlightSliderRenderObject suns = slider_->renderObject().withSunsOnPixels(origin_, dpr);
    const bool layered = sunlightSliderShowsInLayers(suns);
    if (layered) {
      auto* node = dynamic_cast<SliderLayersNode*>(old);
      if (node == nullptr) {
        delete old;
        node = new SliderLayersNode(shown);
      }
      node->update(shown, suns, slider_->sunViewCount(), pictures(), origin_, pixels, dpr,
                   antialiasing());
      return node;
    }
    auto* node = dynamic_cast<SharedPictureNode*>(old);
    if (node == nullptr) delete old;
    QByteArray key = slider_->pictureKey(origin_, pixels, dpr);
    appendToKey(key, antialiasing());
    appendToKey(key, smooth());
    if (node == nullptr) node = new SharedPictureNode(shown);
    node->followScaleOf(*this);
    node->show(pictures(), shown, key, pixels, dpr, QRectF(QPointF(), size()),
               [this](QPainter& painter) {
                 painter.setRenderHint(QPainter::Antialiasing, antialiasing());
                 painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth());
                 paint(&painter);
               });
    return node;
  }

  static SharedPictures& pictures() {
    static SharedPictures shared(8 * 1024 * 1024);
    return shared;
  }

 private:
  // Painted only into shared pictures, under their lock: the lower parts of all sliders.
  static SunlightSliderLayer& layer() {
    static SunlightSliderLayer shared(8 * 1024 * 1024);
    return shared;
  }

  SunlightSliderItem* slider_;
  QPointF origin_;
};

SunlightSliderItem::SunlightSliderItem(QQuickItem* parent)
    : QQuickItem(parent),
      control_(viewServices<TimeViewServices>("SunlightSliderItem").sliderFeedback) {
  setFlag(ItemHasContents, false);
  setAcceptedMouseButtons(Qt::LeftButton);
  setAcceptHoverEvents(true);
  // The card holding the slider is the focus stop and hands it its keys.
  setActiveFocusOnTab(false);
  canvas_ = new SunlightSliderCanvas(this);
  render_.setFixedTimes({SunPoint<double>{}});
  render_.setSunriseLabel(QStringLiteral("Sunrise"));
  render_.setHighNoonLabel(QStringLiteral("High Noon"));
  render_.setSunsetLabel(QStringLiteral("Sunset"));
  render_.setAverageLabel(QStringLiteral("A"));
  render_.setMedianLabel(QStringLiteral("M"));
  render_.setAverageMedianLabel(QStringLiteral("A/M"));
  control_.setValue(std::nullopt);
  control_.setCallbacks({[this](double v) { emit changed(v); },
                         [this](double v) { emit changeStarted(v); },
                         [this](std::optional<double> v) { emit changeEnded(toVariant(v)); }});
  control_.setFocusRequest([this] {
    if (!interactive_ || hasActiveFocus()) return;
    // Keys on a focused card move its slider: the focus stays on the card, whose Enter and menu
    // keys they are, and whose ring shows it.
    const QQuickItem* focused = window() ? window()->activeFocusItem() : nullptr;
    for (const QQuickItem* around = parentItem(); focused && around;
         around = around->parentItem()) {
      if (around == focused) return;
    }
    forceActiveFocus(Qt::OtherFocusReason);
  });
  // Worked out once a change, not by a binding taking the time text apart at every step.
  for (const auto changed : {&SunlightSliderItem::stateChanged, &SunlightSliderItem::inputsChanged,
                             &SunlightSliderItem::markersChanged}) {
    connect(this, changed, this, &SunlightSliderItem::updateMinuteShown);
  }
  applyTheme();
  readSettings();
  updateCursor();
  sync();
  updateMinuteShown();
}

SunlightSliderItem::~SunlightSliderItem() = default;

void SunlightSliderItem::setSettingsBox(Box* settings) {
  settings_ = settings;
  ownSettings_ = true;
  readSettings();
}

void SunlightSliderItem::setFeedback(SliderFeedback feedback) {
  control_.setFeedback(std::move(feedback));
}

Box* SunlightSliderItem::settingsBox() const {
  return ownSettings_ ? settings_.data() : viewServices<TimeViewServices>(this).settings.data();
}

void SunlightSliderItem::readSettings() {
  Box* box = settingsBox();
  QObject::disconnect(settingsConnection_);
  if (box != nullptr) {
    // Any change of the preferences takes effect at the next step, without a new slider.
    settingsConnection_ = box->listen(this, [this](const QString&) {
      control_.setSettings(SunlightSliderSettings::read(settingsBox()));
      sync();
    });
  }
  control_.setSettings(SunlightSliderSettings::read(box));
}

void SunlightSliderItem::applyTheme() {
  ThemeObject* theme = ThemeObject::of(this);
  bool isDark = dark_.value_or(theme ? theme->dark() : true);
  const auto decoration = SunlightSliderDecoration::forTheme(isDark);
  render_.setHorizonLineColor(decoration.horizonLine);
  render_.setNightLineColor(decoration.nightLine);
  render_.setDayLineColor(decoration.dayLine);
  render_.setSunAboveHorizonColor(decoration.sunAboveHorizon);
  render_.setSunBelowHorizonColor(decoration.sunBelowHorizon);
  render_.setSelectorColor(decoration.selector);
  const double density = visualDensity_.value_or(theme ? theme->visualDensity() : 0);
  render_.setVisualDensity(VisualDensity{density, 0});
}

void SunlightSliderItem::applyCatalogue() {
  const AppLocalizations* texts = &AppLocalizations::of(this);
  if (averageText_ != texts->entityUiAverage() || medianText_ != texts->entityUiMedian()) {
    averageText_ = texts->entityUiAverage();
    medianText_ = texts->entityUiMedian();
    emit markersChanged();
  }
  if (labelsSet_) return;
  render_.setSunriseLabel(texts->entitySunriseLabel());
  render_.setHighNoonLabel(texts->entityHighNoonLabel());
  render_.setSunsetLabel(texts->entitySunsetLabel());
  render_.setAverageLabel(texts->entityUiAverageMarker());
  render_.setMedianLabel(texts->entityUiMedianMarker());
  render_.setAverageMedianLabel(texts->entityUiAverageMedianMarker());
  emit labelsChanged();
}

void SunlightSliderItem::componentComplete() {
  QQuickItem::componentComplete();
  if (ThemeObject* theme = ThemeObject::of(this)) {
    themeConnection_ = connect(theme, &ThemeObject::themeChanged, this, [this] {
      applyTheme();
      sync();
    });
  }
  applyTheme();
  applyCatalogue();
  if (const LocalizationScope* scope = LocalizationScope::of(this)) {
    connect(scope, &LocalizationScope::localeChanged, this, [this] {
      // A slider being taken out of its list hangs nowhere until it is shown again.
      if (LocalizationScope::of(this) == nullptr) return;
      applyCatalogue();
      sync();
    });
  }
  sync();
}

void SunlightSliderItem::sync() {
  std::vector<SunPoint<double>> times;
  for (const QVariant& entry : fixedTimes_) {
    if (entry.typeId() == QMetaType::QVariantMap) {
      const QVariantMap map = entry.toMap();
      SunPoint<double> point{map.value("value").toDouble(), std::nullopt, {}};
      if (map.contains("label") && !map.value("label").isNull()) {
        point.label = map.value("label").toString();
      }
      times.push_back(point);
    } else {
      times.push_back({entry.toDouble(), std::nullopt, {}});
    }
  }
  if (times.empty()) times.push_back({control_.shownFraction(), std::nullopt, {}});
  render_.setFixedTimes(std::move(times));
  render_.setMobileTime(value_);
  control_.setShowSolarEvents(showSolarEvents_);
  render_.setShowSolarEvents(control_.effectiveShowSolarEvents());
  if (render_.sunrise() && render_.noon() && render_.sunset()) {
    control_.setSolarEvents(
        SliderSolarEvents{*render_.sunrise(), *render_.noon(), *render_.sunset()});
  } else {
    control_.setSolarEvents(std::nullopt);
  }
  const std::uint8_t needs = render_.takeNeeds();
  if ((needs & SunlightSliderRenderObject::layoutPass) || !render_.laidOut() ||
      render_.size().width() != width()) {
    const QSizeF size = render_.layout(width());
    render_.takeNeeds();
    setImplicitHeight(size.height());
    canvas_->place(render_);
    placeSuns();
    canvas_->update();
    emit inputsChanged();
  } else if (needs != SunlightSliderRenderObject::none) {
    placeSuns();
    canvas_->update();
  }
  // Painted from the application's font, as the canvas's pictures are.
  const QRectF labelBox = sunlightSliderEventLabelBox(render_, QFont());
  if (labelBox != eventLabelBox_) {
    eventLabelBox_ = labelBox;
    emit eventLabelBoxChanged();
  }
  std::vector<SunlightSliderMarker> markers = sunlightSliderMarkers(render_, QFont());
  if (markers != markers_) {
    markers_ = std::move(markers);
    emit markersChanged();
  }
}

void SunlightSliderItem::setMarkerLabelColor(const QColor& value) {
  if (render_.markerLabelColor() == value) return;
  render_.setMarkerLabelColor(value);
  sync();
  emit markerLabelColorChanged();
}

QVariantList SunlightSliderItem::markers() const {
  QVariantList list;
  for (const SunlightSliderMarker& marker : markers_) {
    QVariantList tints;
    for (const QColor& tint : marker.tints) tints.append(tint);
    list.append(QVariantMap{{QStringLiteral("text"), marker.text},
                            {QStringLiteral("x"), marker.box.x()},
                            {QStringLiteral("y"), marker.box.y()},
                            {QStringLiteral("width"), marker.box.width()},
                            {QStringLiteral("height"), marker.box.height()},
                            {QStringLiteral("tints"), tints}});
  }
  return list;
}

// The minute of the day a day fraction stands at, whole days left out, and it as "06:15".
static int minuteOfDay(double fraction) {
  return static_cast<int>(std::lround((fraction - std::floor(fraction)) * 1440)) % 1440;
}
static QString clockText(int minute) {
  // Written digit by digit: a screen reader's slider asks for it at every step of a scrub.
  const int hour = minute / 60;
  const int rest = minute % 60;
  const QChar text[] = {QChar(u'0' + hour / 10), QChar(u'0' + hour % 10), QChar(u':'),
                        QChar(u'0' + rest / 10), QChar(u'0' + rest % 10)};
  return QString(text, 5);
}

bool SunlightSliderItem::showsGroupTimes() const {
  return !markers_.empty() && render_.average() && render_.median();
}

QString SunlightSliderItem::markersText() const {
  if (!showsGroupTimes()) return {};
  return QStringLiteral("%1 %2, %3 %4")
      .arg(averageText_, clockText(minuteOfDay(*render_.average())), medianText_,
           clockText(minuteOfDay(*render_.median())));
}

void SunlightSliderItem::setEventLabelColor(const QColor& value) {
  if (render_.eventLabelColor() == value) return;
  render_.setEventLabelColor(value);
  // A colour moves nothing: the label's box, the markers and the suns stay as they are, and the
  // picture alone is drawn again. A whole sync would lay the label's text out once more to find
  // its box. Every other input is synced as it is set, so the colour's is the one need left.
  if (render_.laidOut() && render_.size().width() == width()) {
    if (render_.takeNeeds() != SunlightSliderRenderObject::none) {
      placeSuns();
      canvas_->update();
    }
  } else {
    sync();
  }
  emit eventLabelColorChanged();
}

void SunlightSliderItem::placeSuns() {
  const double r = render_.sunRadius();
  const auto& points = render_.points();
  for (std::size_t i = 0; i < suns_.size(); ++i) {
    QQuickItem* sun = suns_[i];
    if (sun == nullptr) continue;
    sun->setSize(QSizeF(2 * r, 2 * r));
    if (i < points.size()) {
      sun->setPosition(points[i].value - QPointF(r, r) + points[i].offset);
      sun->setVisible(true);
    } else {
      sun->setVisible(false);
    }
  }
}

std::vector<QColor> SunlightSliderItem::tintsOver(const QRectF& box) const {
  // The curve is made anew only by a layout, so it compares by its shared data.
  const QRectF laidOut(0, render_.middle(), render_.size().width(), render_.size().height());
  if (render_.curve() != crossingsCurve_ || render_.width() != crossingsWidth_ ||
      render_.curveStrokeWidth() != crossingsStroke_ || laidOut != crossingsBox_ ||
      render_.showHorizonLine() != crossingsHorizon_) {
    crossingsCurve_ = render_.curve();
    crossingsWidth_ = render_.width();
    crossingsStroke_ = render_.curveStrokeWidth();
    crossingsBox_ = laidOut;
    crossingsHorizon_ = render_.showHorizonLine();
    crossings_.clear();
  }
  const auto known =
      std::find_if(crossings_.begin(), crossings_.end(),
                   [&](const LineCrossing& crossing) { return crossing.box == box; });
  SunlightSliderLinesMet lines;
  if (known != crossings_.end()) {
    lines = known->lines;
  } else {
    lines = sunlightSliderLinesMet(render_, box);
    // A card asks about a few boxes; one whose texts keep moving does not grow this without end.
    if (crossings_.size() >= 32) crossings_.erase(crossings_.begin());
    crossings_.push_back({box, lines});
  }
  return sunlightSliderTintsOver(render_, box, lines);
}

int SunlightSliderItem::sunViews() const {
  int views = 0;
  for (const auto& sun : suns_) views += sun != nullptr;
  return views;
}

void SunlightSliderItem::paintSlider(QPainter& painter, SunlightSliderLayer* layer) const {
  const QTransform& transform = painter.worldTransform();
  const qreal dpr = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  paintSunlightSlider(painter,
                      render_.withSunsOnPixels(QPointF(transform.dx(), transform.dy()), dpr),
                      sunViews(), layer);
}

QByteArray SunlightSliderItem::pictureKey(QPointF origin, QSize pixels, qreal dpr) const {
  // An image's painter starts with the application's font and no transform.
  return sunlightSliderPictureKey(render_.withSunsOnPixels(origin, dpr), sunViews(), QFont(),
                                  QTransform::fromTranslate(origin.x(), origin.y()), pixels, dpr);
}

int SunlightSliderItem::paintedPictures() {
  return SunlightSliderCanvas::pictures().painted();
}

int SunlightSliderItem::paintedOwnPictures() {
  return SliderLayersNode::painted();
}

void SunlightSliderItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  if (newGeometry.width() != oldGeometry.width()) sync();
}

QVariant SunlightSliderItem::toVariant(const std::optional<double>& value) {
  return value ? QVariant(*value) : QVariant();
}
QVariant SunlightSliderItem::toVariant(const std::optional<bool>& value) {
  return value ? QVariant(*value) : QVariant();
}
QVariant SunlightSliderItem::millis(const SunlightSliderRenderObject::Duration& value) {
  return value ? QVariant(static_cast<double>(value->count())) : QVariant();
}
std::optional<double> SunlightSliderItem::number(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return std::nullopt;
  bool ok = false;
  const double v = value.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}
SunlightSliderRenderObject::Duration SunlightSliderItem::duration(const QVariant& value) {
  const auto v = number(value);
  if (!v) return std::nullopt;
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::floor(*v)));
}

void SunlightSliderItem::setShownFraction(double value) {
  if (control_.shownFraction() == value) return;
  control_.setShownFraction(value);
  sync();
  emit shownFractionChanged();
  emit stateChanged();
}

void SunlightSliderItem::setValue(const QVariant& value) {
  const auto v = number(value);
  const bool same = v == value_;
  value_ = v;
  control_.setValue(v);
  if (same) return;
  sync();
  emit inputsChanged();
  emit stateChanged();
}

void SunlightSliderItem::setFixedTimes(const QVariantList& value) {
  if (fixedTimes_ == value) return;
  fixedTimes_ = value;
  sync();
  emit inputsChanged();
}

void SunlightSliderItem::setAverage(const QVariant& value) {
  render_.setAverage(number(value));
  sync();
}
void SunlightSliderItem::setMedian(const QVariant& value) {
  render_.setMedian(number(value));
  sync();
}
void SunlightSliderItem::setSunrise(const QVariant& value) {
  render_.setSunrise(duration(value));
  sync();
}
void SunlightSliderItem::setNoon(const QVariant& value) {
  render_.setNoon(duration(value));
  sync();
}
void SunlightSliderItem::setSunset(const QVariant& value) {
  render_.setSunset(duration(value));
  sync();
}

void SunlightSliderItem::setInteractive(bool value) {
  if (interactive_ == value) return;
  interactive_ = value;
  if (value) {
    control_.setCallbacks({[this](double v) { emit changed(v); },
                           [this](double v) { emit changeStarted(v); },
                           [this](std::optional<double> v) { emit changeEnded(toVariant(v)); }});
  } else {
    control_.setCallbacks({});
  }
  updateCursor();
  emit inputsChanged();
}

void SunlightSliderItem::setForcedHeight(double value) {
  render_.setForcedHeight(value);
  sync();
}
void SunlightSliderItem::setTopWavePadding(double value) {
  render_.setTopWavePadding(value);
  sync();
}
void SunlightSliderItem::setBottomWavePadding(double value) {
  render_.setBottomWavePadding(value);
  sync();
}
void SunlightSliderItem::setSunSize(double value) {
  render_.setSunRadius(value);
  sync();
}
void SunlightSliderItem::setLineThickness(double value) {
  render_.setCurveStrokeWidth(value);
  sync();
}
void SunlightSliderItem::setShowHorizonLine(bool value) {
  render_.setShowHorizonLine(value);
  sync();
}
void SunlightSliderItem::setExtendOutsideEdges(bool value) {
  render_.setExtendOutsideEdges(value);
  sync();
}
void SunlightSliderItem::setShapeRect(const QRectF& rect) {
  render_.setShape(rect, render_.shapeRadii());
  sync();
}
QVariantList SunlightSliderItem::shapeRadii() const {
  QVariantList radii;
  for (double radius : render_.shapeRadii()) radii.append(radius);
  return radii;
}
void SunlightSliderItem::setShapeRadii(const QVariantList& radii) {
  std::array<double, 4> corners{};
  for (std::size_t i = 0; i < corners.size() && i < static_cast<std::size_t>(radii.size()); ++i) {
    corners[i] = radii[static_cast<qsizetype>(i)].toDouble();
  }
  render_.setShape(render_.shapeRect(), corners);
  sync();
}
void SunlightSliderItem::setShowSolarEvents(const QVariant& value) {
  showSolarEvents_ =
      value.isValid() && !value.isNull() ? std::optional<bool>(value.toBool()) : std::nullopt;
  sync();
}
void SunlightSliderItem::setVisualDensity(const QVariant& value) {
  visualDensity_ = number(value);
  applyTheme();
  sync();
}
void SunlightSliderItem::setDark(const QVariant& value) {
  dark_ = value.isValid() && !value.isNull() ? std::optional<bool>(value.toBool()) : std::nullopt;
  applyTheme();
  sync();
}

#define MERIDALE_SLIDER_LABEL(Name)                          \
  void SunlightSliderItem::set##Name(const QString& value) { \
    labelsSet_ = true;                                       \
    render_.set##Name(value);                                \
    sync();                                                  \
    emit labelsChanged();                                    \
  }
MERIDALE_SLIDER_LABEL(SunriseLabel)
MERIDALE_SLIDER_LABEL(HighNoonLabel)
MERIDALE_SLIDER_LABEL(SunsetLabel)
MERIDALE_SLIDER_LABEL(AverageLabel)
MERIDALE_SLIDER_LABEL(MedianLabel)
MERIDALE_SLIDER_LABEL(AverageMedianLabel)
#undef MERIDALE_SLIDER_LABEL

QString SunlightSliderItem::valueText() const {
  return clockText(minuteOfDay(control_.value().value_or(control_.shownFraction())));
}

void SunlightSliderItem::updateMinuteShown() {
  const int minute = minuteOfDay(
      showsGroupTimes() ? *render_.average() : control_.value().value_or(control_.shownFraction()));
  if (minute == minuteShown_) return;
  minuteShown_ = minute;
  emit minuteShownChanged();
}

QQmlListProperty<QQuickItem> SunlightSliderItem::sunWidgets() {
  return {this, nullptr, &appendSun, &sunCount, &sunAt, &clearSuns};
}

void SunlightSliderItem::appendSun(QQmlListProperty<QQuickItem>* list, QQuickItem* item) {
  auto* self = static_cast<SunlightSliderItem*>(list->object);
  if (item == nullptr) return;
  item->setParentItem(self);
  item->setZ(1);
  // Sun views never take pointer input.
  item->setAcceptedMouseButtons(Qt::NoButton);
  item->setEnabled(false);
  self->suns_.emplace_back(item);
  self->placeSuns();
  self->canvas_->update();
}
qsizetype SunlightSliderItem::sunCount(QQmlListProperty<QQuickItem>* list) {
  return static_cast<qsizetype>(static_cast<SunlightSliderItem*>(list->object)->suns_.size());
}
QQuickItem* SunlightSliderItem::sunAt(QQmlListProperty<QQuickItem>* list, qsizetype index) {
  return static_cast<SunlightSliderItem*>(list->object)->suns_.at(static_cast<std::size_t>(index));
}
void SunlightSliderItem::clearSuns(QQmlListProperty<QQuickItem>* list) {
  auto* self = static_cast<SunlightSliderItem*>(list->object);
  for (const auto& sun : self->suns_) {
    if (sun != nullptr) sun->setParentItem(nullptr);
  }
  self->suns_.clear();
  self->canvas_->update();
}

void SunlightSliderItem::updateCursor() {
  setCursor(interactive_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void SunlightSliderItem::mousePressEvent(QMouseEvent* event) {
  if (!interactive_) {
    event->ignore();
    return;
  }
  pressPosition_ = event->position();
  holdTimer_.start(QGuiApplication::styleHints()->mousePressAndHoldInterval(), this);
  event->accept();
}

void SunlightSliderItem::mouseMoveEvent(QMouseEvent* event) {
  if (!interactive_ || !pressPosition_) return;
  const QPointF position = event->position();
  if (!control_.dragging()) {
    const double distance = std::abs(position.x() - pressPosition_->x());
    if (distance < QGuiApplication::styleHints()->startDragDistance()) return;
    holdTimer_.stop();
    // A horizontal drag: keep it from a surrounding list.
    setKeepMouseGrab(true);
    control_.startInteraction(pressPosition_->x());
    emit stateChanged();
  }
  control_.updateInteraction(position.x(), width());
  emit stateChanged();
}

void SunlightSliderItem::mouseReleaseEvent(QMouseEvent*) {
  holdTimer_.stop();
  const std::optional<QPointF> pressed = pressPosition_;
  pressPosition_.reset();
  setKeepMouseGrab(false);
  if (control_.dragging()) {
    control_.endInteraction();
    emit stateChanged();
  } else if (pressed) {
    emit clicked(pressed->x(), pressed->y());
  }
}

void SunlightSliderItem::mouseUngrabEvent() {
  holdTimer_.stop();
  pressPosition_.reset();
  if (control_.dragging()) {
    control_.endInteraction();
    emit stateChanged();
  }
}

void SunlightSliderItem::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!interactive_) {
    event->ignore();
    return;
  }
  // The release that follows is the double tap's, not a click.
  pressPosition_.reset();
  holdTimer_.stop();
  reset();
}

void SunlightSliderItem::timerEvent(QTimerEvent* event) {
  if (event->timerId() != holdTimer_.timerId()) {
    QQuickItem::timerEvent(event);
    return;
  }
  holdTimer_.stop();
  if (!pressPosition_ || control_.dragging()) return;
  const QPointF at = *pressPosition_;
  // Held, not dragged: what follows this press moves nothing.
  pressPosition_.reset();
  emit pressAndHold(at.x(), at.y());
}

void SunlightSliderItem::reset() {
  control_.reset();
  emit stateChanged();
}

void SunlightSliderItem::increase() {
  control_.increase();
  emit stateChanged();
}

void SunlightSliderItem::decrease() {
  control_.decrease();
  emit stateChanged();
}

bool SunlightSliderItem::handleKey(int key) {
  if (!interactive_) return false;
  // The day runs left to right in every language, so Right is later there too.
  switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Right:
      increase();
      return true;
    case Qt::Key_Down:
    case Qt::Key_Left:
      decrease();
      return true;
    case Qt::Key_Escape:
    case Qt::Key_Home:
      // Back to now; at now the key is left to whoever holds the slider (a page closes on Escape).
      if (!control_.value()) return false;
      reset();
      return true;
    default:
      return false;
  }
}

void SunlightSliderItem::keyPressEvent(QKeyEvent* event) {
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  event->setAccepted(plain && handleKey(event->key()));
}

void SunlightSliderItem::hoverEnterEvent(QHoverEvent*) {
  if (hovered_) return;
  hovered_ = true;
  emit stateChanged();
}

void SunlightSliderItem::hoverLeaveEvent(QHoverEvent*) {
  if (!hovered_) return;
  hovered_ = false;
  emit stateChanged();
}

}  // namespace meridale
