#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSGOpacityNode>
#include <QSizeF>

#include <memory>
#include <vector>

#include <ui/superellipse.h>

#include "views/sky_timeline.h"

class QQuickWindow;
class QSGImageNode;
class QSGTexture;

namespace meridale {

class SharedPictures;

// What one sky shows: its frame over `area` (logical pixels, drawn on `pixels` at `dpr`) inside
// a rounded superellipse of `radii` (square when all are 0), or `flatColor` when valid.
struct SkyLook {
  SkyFrame frame;
  QSizeF area;
  QSize pixels;
  qreal dpr = 1;
  CornerRadii radii = CornerRadii::all(0);
  bool grayscale = false;
  bool enforceMinHeight = false;
  double minHeight = 200;
  QColor flatColor;
  // The whole pieces' bands, in device rows (0: SkyNode::kBandRows).
  int bandRows = 0;
};

// A sky put together from parts that a change of its colours never paints again with a fill:
// its gradient as one column of pixels, laid across its width by block copies so that the
// frame copies the sky's rows rather than scaling a column, the rows its shape covers only in
// part (its corners, an edge between two pixels) as that column times the shape's coverage,
// kept per shape, and its stars, from a picture painted once per size and brightness (one of
// kStarLevels) and left out where they would not show, laid into those pictures. A card's sky
// is thus a few pictures for the frame to go over: the rows of its top corners, its middle in
// bands, the rows of its bottom corners. A scrub that changes a card's sky at every step paints
// one column, lays again the rows whose colour moved and the stars' few hundred pixels where
// their brightness did, on the frame's own thread: nothing goes to Qt's raster pool. Shows exactly
// what paintSky paints, but for the stars' brightness, which is the nearest level's.
class SkyNode : public QSGOpacityNode {
 public:
  static constexpr int kStarLevels = 64;
  // A sky's whole pieces are shown in bands of this many device rows, a third of the blend that
  // Qt's raster engine hands to its pool (see SharedPictureNode): a page's sky is drawn again
  // around the welcome band's tiles, several rectangles a row. A sky drawn again by whole rows
  // (a card's, in a row of home's list) takes bands of its own (SkyLook::bandRows).
  static constexpr int kBandRows = 32;

  explicit SkyNode(QQuickWindow* window);
  ~SkyNode() override;

  // `stars` keeps the star pictures (shared by every sky of that kind).
  void show(const SkyLook& look, SharedPictures& stars);

  // For tests: whether stars are shown, and how many pictures this node's parts are.
  bool showsStars() const { return starsShown_; }
  int parts() const;

 private:
  struct Shape;
  struct Stars;
  struct Part;
  void layOut(const SkyLook& look);
  std::shared_ptr<const Stars> starsOf(const SkyLook& look, SharedPictures& stars, int level) const;
  void showColumn(const SkyLook& look, int starLevel, std::shared_ptr<const Stars> stars);

  QQuickWindow* window_;
  std::shared_ptr<const Shape> shape_;
  QByteArray shapeKey_;
  int bandRows_ = 0;
  QByteArray columnKey_;
  QImage column_;  // the fill, one pixel wide
  std::unique_ptr<QSGTexture> columnTexture_;
  // The fill laid across the sky's width (fillRows_), and the colour of the column each of its
  // rows was last laid with: a step lays again only the rows whose colour moved.
  QImage fill_;
  std::vector<quint32> fillColors_;
  std::vector<Part> parts_;
  QRect fillRows_;  // the rows of the sky its whole pieces show, which its fill holds
  std::shared_ptr<const Stars> shownStars_;  // laid into the fill and the pieces in part
  std::vector<char> laidRows_;               // the rows a step lays again, of one picture
  bool starsShown_ = false;
};

// The sky as one painting: the gradient (or flat colour) and the stars at `starOpacity` exactly,
// clipped to the shape. What SkyNode's parts add up to.
void paintSky(QPainter& painter, const SkyLook& look, double starOpacity);

// The stars' level for a brightness: 0 when no star would change a pixel of the sky by three
// levels of 255 (about noon), else the nearest of kStarLevels.
int skyStarLevel(double starOpacity);

}  // namespace meridale
