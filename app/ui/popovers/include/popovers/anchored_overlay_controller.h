#pragma once

#include <QJSValue>
#include <QMarginsF>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QVariant>

#include <chrono>
#include <functional>
#include <optional>

#include "frames/frame_scheduler.h"
#include "popovers/anchored_side.h"

#include <QQuickItem>

namespace meridale {

// Where an anchored pop-over sits: next to its anchor (the spawn box), inside the window's safe
// area, flipped to the other side of the anchor when it would cover it, with the arrow pointing
// at the anchor's centre; and the flags its view animates by. Every finished positioning and
// every close step says `changed`. Coordinates are those of the overlay layer the pop-over is
// shown in (it covers the window). Every pop-over starts below its anchor.
class AnchoredOverlayController : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)
  Q_PROPERTY(bool isShown READ isShown NOTIFY changed)
  Q_PROPERTY(bool shouldAnimate READ shouldAnimate NOTIFY changed)
  Q_PROPERTY(bool isClosing READ isClosing NOTIFY changed)
  Q_PROPERTY(bool isDisposed READ isDisposed NOTIFY changed)
  Q_PROPERTY(QPointF overlayOffset READ overlayOffsetOrOrigin NOTIFY changed)
  Q_PROPERTY(bool hasOffset READ hasOffset NOTIFY changed)
  Q_PROPERTY(QVariant anchorOffset READ anchorOffsetValue NOTIFY changed)
  // The resolved side (ResolvedAnchoredSide as an int) and the edge carrying the arrow.
  Q_PROPERTY(int resolvedSide READ resolvedSideValue NOTIFY changed)
  Q_PROPERTY(int edge READ edgeValue NOTIFY changed)
  Q_PROPERTY(QQuickItem* spawnBox READ spawnBox WRITE setSpawnBox NOTIFY spawnBoxChanged)
  Q_PROPERTY(QVariant desiredOverlayWidth READ desiredOverlayWidthValue WRITE
                 setDesiredOverlayWidthValue NOTIFY changed)
  // A number for every side, or {left, top, right, bottom}; undefined: none.
  Q_PROPERTY(QVariant insets READ insetsValue WRITE setInsetsValue NOTIFY changed)
  Q_PROPERTY(int closeDuration READ closeDurationMs WRITE setCloseDurationMs NOTIFY changed)

 public:
  using Duration = std::chrono::milliseconds;
  // The anchor rectangle, overriding the spawn box's; none closes the pop-over.
  using SpawnAreaBuilder = std::function<std::optional<QRectF>(QQuickItem* layer)>;
  // The area the pop-over must stay in, given the anchor rectangle; none: the whole layer.
  using SafeAreaBuilder = std::function<std::optional<QRectF>(std::optional<QRectF> anchor)>;

  static constexpr qreal kArrowWidth = 11;
  static constexpr qreal kArrowDepth = 7;

  explicit AnchoredOverlayController(QObject* parent = nullptr);
  AnchoredOverlayController(std::optional<QMarginsF> insets, SpawnAreaBuilder spawnArea,
                            SafeAreaBuilder safeArea, Duration closeDuration = Duration(100),
                            std::optional<qreal> desiredOverlayWidth = std::nullopt,
                            QObject* parent = nullptr);
  ~AnchoredOverlayController() override;

  // The scheduler of the post-frame steps and the close (the shared one when none is given).
  void setScheduler(FrameScheduler* scheduler) { scheduler_ = scheduler; }
  FrameScheduler& scheduler() const;
  // What controllers made without a scheduler use; tests step a manual one.
  static void setDefaultScheduler(FrameScheduler* scheduler);
  // The scheduler pop-overs and signs use unless given one: the default above, else the shared.
  static FrameScheduler& defaultScheduler();

  // Asks for the pop-over to exist; true.
  Q_INVOKABLE bool show();
  // Positions the pop-over whose measured box is `overlayBox`, in `layer`'s coordinates.
  Q_INVOKABLE void updateOverlayPosition(QQuickItem* layer, QQuickItem* overlayBox,
                                         bool rightToLeft = false);
  // Runs `callback` (a JS function) after the next frame of this controller's scheduler.
  Q_INVOKABLE void runAfterFrame(const QJSValue& callback);
  // Makes the view position again.
  Q_INVOKABLE void recalculatePosition();
  // Fades and slides back towards the anchor; `postClose` runs once the close has finished.
  void animateClose(std::function<void()> postClose = {});
  Q_INVOKABLE void close() { animateClose(); }
  // Closes, then calls `postClose` (a JS function).
  Q_INVOKABLE void closeThen(const QJSValue& postClose);
  // Terminal: later positioning and close steps do nothing.
  Q_INVOKABLE void dispose();

  std::optional<QRectF> getSpawnBoxSafeArea(QQuickItem* layer) const;
  QRectF getWindowSafeArea(QQuickItem* layer) const;

  // The steps of a positioning, public for their tests.
  void calculateOverlayPosition(const QRectF& anchor);
  void clampOverlayInsideSafeArea(const QRectF& area);
  void flipPositionIfNecessaryAndPossible(const QRectF& area, const QRectF& anchor);
  void shiftOverlayByAnchorAmount(bool reversed = false);
  void alignAnchor(const QRectF& anchor);
  ResolvedAnchoredSide resolvedSide() const { return resolveSide(side_, textDirection_); }

  bool isVisible() const { return visible_; }
  bool isShown() const { return isShown_; }
  bool shouldAnimate() const { return shouldAnimate_; }
  bool isClosing() const { return isClosing_; }
  bool isDisposed() const { return isDisposed_; }
  AnchoredSide side() const { return side_; }
  void setSide(AnchoredSide side) { side_ = side; }
  void setTextDirection(Qt::LayoutDirection direction) { textDirection_ = direction; }
  const std::optional<QPointF>& overlayOffset() const { return overlayOffset_; }
  void setOverlayOffset(std::optional<QPointF> offset) { overlayOffset_ = offset; }
  const std::optional<QSizeF>& overlaySize() const { return overlaySize_; }
  void setOverlaySize(std::optional<QSizeF> size) { overlaySize_ = size; }
  const std::optional<qreal>& anchorOffset() const { return anchorOffset_; }
  const std::optional<qreal>& desiredOverlayWidth() const { return desiredOverlayWidth_; }
  void setDesiredOverlayWidth(std::optional<qreal> width);
  const std::optional<QMarginsF>& insets() const { return insets_; }
  void setInsets(std::optional<QMarginsF> insets);
  Duration closeDuration() const { return closeDuration_; }
  void setSpawnAreaBuilder(SpawnAreaBuilder builder) { spawnArea_ = std::move(builder); }
  void setSafeAreaBuilder(SafeAreaBuilder builder) { safeArea_ = std::move(builder); }
  QQuickItem* spawnBox() const { return spawnBox_; }
  void setSpawnBox(QQuickItem* item);

  QPointF overlayOffsetOrOrigin() const { return overlayOffset_.value_or(QPointF()); }
  bool hasOffset() const { return overlayOffset_.has_value(); }
  QVariant anchorOffsetValue() const;
  int resolvedSideValue() const { return static_cast<int>(resolvedSide()); }
  int edgeValue() const { return static_cast<int>(edgeFacingAnchor(resolvedSide())); }
  QVariant desiredOverlayWidthValue() const;
  void setDesiredOverlayWidthValue(const QVariant& value);
  QVariant insetsValue() const;
  void setInsetsValue(const QVariant& value);
  int closeDurationMs() const { return static_cast<int>(closeDuration_.count()); }
  void setCloseDurationMs(int ms);

  // Reads margins from a number or a {left, top, right, bottom} map; none for anything else.
  static std::optional<QMarginsF> marginsFrom(const QVariant& value);

 signals:
  void changed();
  void visibleChanged();
  // The view positions again (the recalculate notifier).
  void recalculateRequested();
  void spawnBoxChanged();

 private:
  void setVisible(bool visible);

  QPointer<FrameScheduler> scheduler_;
  bool visible_ = false;
  QPointer<QQuickItem> spawnBox_;
  SpawnAreaBuilder spawnArea_;
  SafeAreaBuilder safeArea_;
  std::optional<QPointF> overlayOffset_;
  std::optional<qreal> desiredOverlayWidth_;
  std::optional<QSizeF> overlaySize_;
  bool isDisposed_ = false;
  AnchoredSide side_ = AnchoredSide::bottom;
  bool isShown_ = false;
  bool shouldAnimate_ = false;
  bool isClosing_ = false;
  std::optional<qreal> anchorOffset_;
  std::optional<QMarginsF> insets_;
  Duration closeDuration_{100};
  AnchoredSide originalAnchorSide_ = AnchoredSide::bottom;
  Qt::LayoutDirection textDirection_ = Qt::LeftToRight;
  FrameScheduler::CallbackId closeCall_ = 0;
};

}  // namespace meridale
