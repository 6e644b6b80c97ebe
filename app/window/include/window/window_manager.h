#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <vector>

namespace meridale {

// What the window tells its listeners. Handlers run on the UI thread, after the change.
class WindowListener {
 public:
  virtual ~WindowListener() = default;
  virtual void onWindowResized() {}
  virtual void onWindowMoved() {}
  virtual void onWindowFocus() {}
  virtual void onWindowBlur() {}
  virtual void onWindowMaximize() {}
  virtual void onWindowUnmaximize() {}
};

// The title bar the window shows: the system's, or none at all ("hidden"), in which case the
// application draws its own title strip and, when `windowButtonVisibility` holds, its own
// window buttons.
enum class TitleBarStyle { normal, hidden };

// The window-management facility: the one top-level window of the program. Sizes and positions
// are logical pixels; positions are the outer corner of the window on the virtual desktop.
// Calls act at once; animated bounds finish later.
class WindowManager {
 public:
  virtual ~WindowManager() = default;

  virtual bool isVisible() const = 0;
  virtual bool isFocused() const = 0;
  virtual bool isMaximized() const = 0;
  virtual bool isFullScreen() const = 0;

  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void focus() = 0;
  // Undoes minimised and maximised.
  virtual void restore() = 0;
  virtual void minimize() = 0;
  virtual void maximize() = 0;
  virtual void unmaximize() = 0;
  // Closing the window ends the application.
  virtual void close() = 0;

  virtual QSizeF getSize() const = 0;
  virtual QPointF getPosition() const = 0;
  virtual QRectF getBounds() const = 0;
  virtual void setSize(QSizeF size) = 0;
  virtual void setPosition(QPointF position, bool animate = false) = 0;
  virtual void setBounds(QRectF bounds, bool animate = false) = 0;
  // Centres the window in the work area of the screen it is on.
  virtual void center() = 0;
  virtual void setMinimumSize(QSizeF size) = 0;

  virtual void setResizable(bool resizable) = 0;
  virtual void setMaximizable(bool maximizable) = 0;
  virtual void setAlwaysOnTop(bool alwaysOnTop) = 0;
  virtual bool isAlwaysOnTop() const = 0;
  virtual void setSkipTaskbar(bool skip) = 0;
  virtual bool isSkipTaskbar() const = 0;
  virtual void setTitle(const QString& title) = 0;

  virtual void setTitleBarStyle(TitleBarStyle style, bool windowButtonVisibility = true) = 0;
  virtual TitleBarStyle titleBarStyle() const = 0;
  // Whether the application's own window buttons should show (hidden title bar only).
  virtual bool windowButtonVisibility() const = 0;
  // The height of the title bar in logical pixels; with the hidden style, the height of the
  // application's own title strip.
  virtual int getTitleBarHeight() const = 0;

  // Hands the pointer to the window manager to move the window (a press-and-move on the title
  // strip). Does nothing while the window is full-screen.
  virtual void startDragging() = 0;

  // Listeners are not owned; remove one before it goes.
  void addListener(WindowListener* listener);
  void removeListener(WindowListener* listener);
  bool hasListener(const WindowListener* listener) const;

 protected:
  // Calls `event` on a copy of the listener list, so a handler may add or remove listeners. A
  // handler's failure is logged and goes no further: it is an event of the window system.
  void notifyListeners(const std::function<void(WindowListener&)>& event);

 private:
  std::vector<WindowListener*> listeners_;
};

}  // namespace meridale
