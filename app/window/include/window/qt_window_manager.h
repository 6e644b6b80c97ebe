#pragma once

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QWindow>
#include <memory>

#include "window/window_manager.h"

class QVariantAnimation;

namespace meridale {

// The window-management facility over a QWindow on X11 (xcb). Flags are set on the native
// window (QWindow::setFlag); the taskbar entry through _NET_WM_STATE. Where the program cannot
// place its own window (Wayland) positions are skipped, logged once; the rest works.
class QtWindowManager final : public QObject, public WindowManager {
  Q_OBJECT

 public:
  // The height of our own title strip, the height of the window buttons.
  static constexpr int kOwnTitleBarHeight = 32;
  // Duration of an animated move or resize.
  static constexpr int kBoundsAnimationMs = 150;

  explicit QtWindowManager(QWindow& window, QObject* parent = nullptr);
  ~QtWindowManager() override;

  QWindow* window() const { return window_; }

  bool isVisible() const override;
  bool isFocused() const override;
  bool isMaximized() const override;
  bool isFullScreen() const override;
  void show() override;
  void hide() override;
  void focus() override;
  void restore() override;
  // Shows the window, out of the minimised state (a maximised one stays maximised), raised and
  // focused: what a later start of the program asks for.
  void bringUp();
  void minimize() override;
  void maximize() override;
  void unmaximize() override;
  void close() override;
  QSizeF getSize() const override;
  QPointF getPosition() const override;
  QRectF getBounds() const override;
  void setSize(QSizeF size) override;
  void setPosition(QPointF position, bool animate = false) override;
  void setBounds(QRectF bounds, bool animate = false) override;
  void center() override;
  void setMinimumSize(QSizeF size) override;
  void setResizable(bool resizable) override;
  void setMaximizable(bool maximizable) override;
  void setAlwaysOnTop(bool alwaysOnTop) override;
  bool isAlwaysOnTop() const override { return alwaysOnTop_; }
  void setSkipTaskbar(bool skip) override;
  bool isSkipTaskbar() const override { return skipTaskbar_; }
  void setTitle(const QString& title) override;
  void setTitleBarStyle(TitleBarStyle style, bool windowButtonVisibility = true) override;
  TitleBarStyle titleBarStyle() const override;
  bool windowButtonVisibility() const override { return windowButtonVisibility_; }
  int getTitleBarHeight() const override;
  void startDragging() override;

 signals:
  // For views: the buttons' visibility or the maximised state changed.
  void chromeChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool canPlace() const;
  void applyBounds(QRectF bounds, bool animate);
  void keepFixedSize();
  void applyNetWmStates();

  QPointer<QWindow> window_;
  std::unique_ptr<QVariantAnimation> animation_;
  QSizeF minimumSize_;
  bool resizable_ = true;
  bool skipTaskbar_ = false;
  bool alwaysOnTop_ = false;
  bool windowButtonVisibility_ = true;
  bool active_ = false;
  bool maximized_ = false;
};

}  // namespace meridale
