#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QVariant>

#include <optional>

#include "frames/frame_scheduler.h"
#include "sheets/sheet_spring.h"

namespace meridale {

// How a bottom sheet is shown. Every field has the presenter's default.
struct BottomSheetOptions {
  // None: the theme's surface colour.
  QColor backgroundColor;
  // A tap on the barrier (or Escape) closes the sheet with no result.
  bool barrierDismissible = true;
  // The sheet follows drags and closes when flung or pulled down far enough.
  bool draggable = true;
  // Starts above the bottom view inset (an on-screen keyboard); desktops have none.
  bool originateAboveBottomViewInset = false;
  // The rounded superellipse's radius on all four corners; 0 for square corners.
  qreal radius = 24;
  // Snap points as fractions of the sheet's height, opened at the first one.
  QList<qreal> snapPoints{1.0};

  // Reads the options a view passes as a JS object; unknown keys are ignored.
  static BottomSheetOptions fromMap(const QVariantMap& map);
};

// One shown bottom sheet: its options, its motion and its result. The host lays it out; the
// content closes it with close(result). `finished` is sent once, after the closing motion, with
// the result (an invalid QVariant when it was dismissed).
class BottomSheetRoute : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Bottom sheets are shown through Sheets.showStupidBottomSheet")
  // How much of the sheet's height shows: 0 hidden, 1 fully up.
  Q_PROPERTY(qreal position READ position NOTIFY positionChanged)
  Q_PROPERTY(qreal sheetHeight READ sheetHeight WRITE setSheetHeight NOTIFY sheetHeightChanged)
  Q_PROPERTY(QQmlComponent* builder READ builder CONSTANT)
  Q_PROPERTY(QColor backgroundColor READ backgroundColor CONSTANT)
  Q_PROPERTY(bool hasBackgroundColor READ hasBackgroundColor CONSTANT)
  Q_PROPERTY(bool barrierDismissible READ barrierDismissible CONSTANT)
  Q_PROPERTY(bool draggable READ draggable CONSTANT)
  Q_PROPERTY(qreal radius READ radius CONSTANT)
  Q_PROPERTY(qreal lowestSnap READ lowestSnap CONSTANT)
  Q_PROPERTY(bool closing READ closing NOTIFY closingChanged)
  Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)
  // Set on the content when it is made: the values its builder closes over.
  Q_PROPERTY(QVariantMap contentProperties READ contentProperties CONSTANT)
  // What the sheet closes with; set as soon as it starts closing.
  Q_PROPERTY(QVariant result READ result NOTIFY closingChanged)

 public:
  // Downward speed (pixels a second) at which a released drag closes the sheet.
  static constexpr qreal kFlingVelocity = 700;

  BottomSheetRoute(QQmlComponent* builder, BottomSheetOptions options, FrameScheduler* scheduler,
                   QObject* parent = nullptr);
  ~BottomSheetRoute() override;

  qreal position() const { return position_; }
  qreal sheetHeight() const { return sheetHeight_; }
  void setSheetHeight(qreal height);
  QQmlComponent* builder() const { return builder_; }
  const BottomSheetOptions& options() const { return options_; }
  QColor backgroundColor() const { return options_.backgroundColor; }
  bool hasBackgroundColor() const { return options_.backgroundColor.isValid(); }
  bool barrierDismissible() const { return options_.barrierDismissible; }
  bool draggable() const { return options_.draggable; }
  qreal radius() const { return options_.radius; }
  qreal lowestSnap() const { return options_.snapPoints.front(); }
  bool closing() const { return closing_; }
  QVariantMap contentProperties() const { return contentProperties_; }
  void setContentProperties(QVariantMap properties) { contentProperties_ = std::move(properties); }
  QVariant result() const { return result_; }
  bool dragging() const { return dragging_; }
  bool isFinished() const { return finished_; }
  bool isAnimating() const { return frameId_ != 0; }
  // The snap point the sheet rests at or moves to.
  qreal targetSnap() const { return target_; }

  // Moves up to the first snap point.
  void open();
  // Shows the sheet at its first snap point at once (pictures of a settled sheet).
  Q_INVOKABLE void jumpOpen();
  // Closes with `result` (none by default). Later calls change nothing.
  Q_INVOKABLE void close(const QVariant& result = QVariant());
  // A tap on the barrier or Escape: closes with no result when the barrier is dismissible.
  Q_INVOKABLE void dismiss();
  // Drags follow the pointer: dy in pixels, downward positive.
  Q_INVOKABLE void beginDrag();
  Q_INVOKABLE void dragBy(qreal dy);
  // Released with a vertical velocity in pixels a second (downward positive): a fling down or a
  // sheet pulled below half its lowest snap point closes; otherwise it springs to the nearest
  // snap point, or the next one in the fling's direction.
  Q_INVOKABLE void endDrag(qreal velocity);

 signals:
  void positionChanged();
  void sheetHeightChanged();
  void closingChanged();
  void draggingChanged();
  void finished(const QVariant& result);

 private:
  void animateTo(qreal target, qreal velocity);
  void step(FrameScheduler::Duration now);
  void stopAnimation();
  void setPosition(qreal position);
  void finish();
  qreal heightForMotion() const { return sheetHeight_ > 0 ? sheetHeight_ : 1; }

  QPointer<QQmlComponent> builder_;
  BottomSheetOptions options_;
  QPointer<FrameScheduler> scheduler_;
  qreal position_ = 0;
  qreal sheetHeight_ = 0;
  qreal target_ = 0;
  bool closing_ = false;
  bool dragging_ = false;
  bool finished_ = false;
  QVariant result_;
  QVariantMap contentProperties_;
  // The running motion, in pixels.
  std::optional<SheetSpring> spring_;
  std::optional<FrameScheduler::Duration> springStart_;
  qreal springHeight_ = 1;
  FrameScheduler::CallbackId frameId_ = 0;
};

}  // namespace meridale
