#pragma once

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QPointer>
#include <QQuickItem>

#include "frames/frame_scheduler.h"
#include "sheets/bottom_sheet_route.h"

namespace meridale {

// Where bottom sheets are shown: an item over the pages (the root view keeps one that fills the
// window). Each pushed sheet gets a frame (BottomSheetFrame.qml): the barrier over everything
// below and the sheet rising from the bottom edge, never higher than `topInset` from the top so
// it stays clear of the window's title strip. A closed sheet's frame goes away.
class BottomSheetHost : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  // The window's title-bar height, as cached at start-up.
  Q_PROPERTY(
      int toolbarHeight READ toolbarHeight WRITE setToolbarHeight NOTIFY toolbarHeightChanged)
  Q_PROPERTY(qreal topInset READ topInset NOTIFY toolbarHeightChanged)
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  // Which theme the barrier and sheets take their colours from: the one in effect, or light or
  // dark (views that show both).
  Q_PROPERTY(ThemeMode themeMode READ themeMode WRITE setThemeMode NOTIFY themeModeChanged)

 public:
  static constexpr qreal kTopGap = 8;
  enum class ThemeMode { InEffect, Light, Dark };
  Q_ENUM(ThemeMode)

  explicit BottomSheetHost(QQuickItem* parent = nullptr);
  ~BottomSheetHost() override;

  int toolbarHeight() const { return toolbarHeight_; }
  void setToolbarHeight(int height);
  qreal topInset() const { return toolbarHeight_ + kTopGap; }
  int count() const { return static_cast<int>(routes_.size()); }
  ThemeMode themeMode() const { return themeMode_; }
  void setThemeMode(ThemeMode mode) {
    if (mode == themeMode_) return;
    themeMode_ = mode;
    emit themeModeChanged();
  }
  // The sheets shown now, the topmost last.
  QList<BottomSheetRoute*> routes() const;

  // The scheduler of the sheets' motion (the shared one by default).
  void setScheduler(FrameScheduler* scheduler) { scheduler_ = scheduler; }

  // Shows the sheet built by `builder` over everything below; none when the frame cannot be made.
  Q_INVOKABLE meridale::BottomSheetRoute* push(QQmlComponent* builder,
                                               const QVariantMap& options = {});
  BottomSheetRoute* push(QQmlComponent* builder, const BottomSheetOptions& options,
                         const QVariantMap& contentProperties = {});

  // The host nearest to `context`: up its parent chain first, then the topmost host in its
  // window. None when there is no host.
  static BottomSheetHost* nearest(QQuickItem* context);

 signals:
  void toolbarHeightChanged();
  void countChanged();
  void themeModeChanged();

 private:
  void remove(BottomSheetRoute* route);

  int toolbarHeight_ = 0;
  ThemeMode themeMode_ = ThemeMode::InEffect;
  QPointer<FrameScheduler> scheduler_;
  struct Entry {
    QPointer<BottomSheetRoute> route;
    QPointer<QQuickItem> frame;
    QPointer<QQuickItem> opener;
  };
  QList<Entry> routes_;
};

}  // namespace meridale
