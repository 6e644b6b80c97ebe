#pragma once

#include <QtQml/qqmlregistration.h>
#include <QJSValue>
#include <QPointer>
#include <QQuickItem>

#include <optional>

#include "ui/layout_helpers.h"

namespace meridale {

// A header over a scrolling view that stays at the top of the viewport while the content
// scrolls under it. Bind `scrollOffset` to the view's position past the header's place (e.g.
// contentY), `remainingPaintExtent` to the viewport's height; the content reserves `layoutExtent`
// above its first row. The item sits at `paintOrigin` in the viewport, `paintExtent` tall and
// clipped; its child keeps its full height, drawn without an offset.
class SliverOptionallyPinnedHeader : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool pinned READ pinned WRITE setPinned NOTIFY changed)
  Q_PROPERTY(qreal extent READ extent WRITE setExtent NOTIFY changed)
  Q_PROPERTY(qreal scrollOffset READ scrollOffset WRITE setScrollOffset NOTIFY changed)
  Q_PROPERTY(qreal overlap READ overlap WRITE setOverlap NOTIFY changed)
  Q_PROPERTY(qreal remainingPaintExtent READ remainingPaintExtent WRITE setRemainingPaintExtent
                 NOTIFY changed)
  Q_PROPERTY(qreal paintExtent READ paintExtent NOTIFY changed)
  Q_PROPERTY(qreal layoutExtent READ layoutExtent NOTIFY changed)
  Q_PROPERTY(bool visualOverflow READ visualOverflow NOTIFY changed)

 public:
  explicit SliverOptionallyPinnedHeader(QQuickItem* parent = nullptr);

  bool pinned() const { return pinned_; }
  void setPinned(bool pinned);
  qreal extent() const { return extent_; }
  void setExtent(qreal extent);
  qreal scrollOffset() const { return constraints_.scrollOffset; }
  void setScrollOffset(qreal offset);
  qreal overlap() const { return constraints_.overlap; }
  void setOverlap(qreal overlap);
  qreal remainingPaintExtent() const { return constraints_.remainingPaintExtent; }
  void setRemainingPaintExtent(qreal extent);
  const SliverGeometry& geometry() const { return geometry_; }
  qreal paintExtent() const { return geometry_.paintExtent; }
  qreal layoutExtent() const { return geometry_.layoutExtent; }
  bool visualOverflow() const { return geometry_.hasVisualOverflow; }

 signals:
  void changed();

 private:
  void relayout();

  bool pinned_ = true;
  qreal extent_ = 0;
  SliverConstraints constraints_;
  SliverGeometry geometry_;
};

// A fixed gap along the main axis of the Row or Column (or RowLayout / ColumnLayout) it sits
// in; anywhere else a horizontal gap. The gap on this system is `thisPlatform`, else
// `general`, else 0 (`otherPlatforms` is for other systems).
class PlatformSpacing : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariant otherPlatforms READ otherPlatforms WRITE setOtherPlatforms NOTIFY changed)
  Q_PROPERTY(QVariant thisPlatform READ thisPlatform WRITE setThisPlatform NOTIFY changed)
  Q_PROPERTY(QVariant general READ general WRITE setGeneral NOTIFY changed)
  Q_PROPERTY(qreal spacing READ spacing NOTIFY changed)
  Q_PROPERTY(bool vertical READ vertical NOTIFY changed)

 public:
  explicit PlatformSpacing(QQuickItem* parent = nullptr);

  QVariant otherPlatforms() const { return other_; }
  void setOtherPlatforms(const QVariant& gap);
  QVariant thisPlatform() const { return this_; }
  void setThisPlatform(const QVariant& gap);
  QVariant general() const { return general_; }
  void setGeneral(const QVariant& gap);
  qreal spacing() const;
  // Whether the parent lays its children out vertically.
  bool vertical() const;

 signals:
  void changed();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& data) override;
  void componentComplete() override;

 private:
  void relayout();

  QVariant other_;
  QVariant this_;
  QVariant general_;
};

// Calls back when its child's position in the scene changes: it compares the position at each
// frame of its window (none before the first, so the first frame calls back) and signals
// `childMoved` queued, never inside the frame.
class ChildChangeListener : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit ChildChangeListener(QQuickItem* parent = nullptr);

  // Checks the position now, as each frame does.
  void checkPosition();

 signals:
  void childMoved();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& data) override;

 private:
  QPointer<QQuickWindow> window_;
  QMetaObject::Connection frames_;
  std::optional<QPointF> last_;
};

}  // namespace meridale
