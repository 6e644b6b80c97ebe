#pragma once

#include "window/window_manager.h"

namespace meridale::testing {

// A window that ignores every call: visible and focused, neither maximised nor full-screen, with
// the hidden title bar of 32 pixels and its buttons shown, at an empty geometry. Tests derive
// from it and override only what they watch.
class NoOpWindow : public WindowManager {
 public:
  bool isVisible() const override { return true; }
  bool isFocused() const override { return true; }
  bool isMaximized() const override { return false; }
  bool isFullScreen() const override { return false; }
  void show() override {}
  void hide() override {}
  void focus() override {}
  void restore() override {}
  void minimize() override {}
  void maximize() override {}
  void unmaximize() override {}
  void close() override {}
  QSizeF getSize() const override { return {}; }
  QPointF getPosition() const override { return {}; }
  QRectF getBounds() const override { return {}; }
  void setSize(QSizeF) override {}
  void setPosition(QPointF, bool) override {}
  void setBounds(QRectF, bool) override {}
  void center() override {}
  void setMinimumSize(QSizeF) override {}
  void setResizable(bool) override {}
  void setMaximizable(bool) override {}
  void setAlwaysOnTop(bool) override {}
  bool isAlwaysOnTop() const override { return false; }
  void setSkipTaskbar(bool) override {}
  bool isSkipTaskbar() const override { return false; }
  void setTitle(const QString&) override {}
  void setTitleBarStyle(TitleBarStyle, bool) override {}
  TitleBarStyle titleBarStyle() const override { return TitleBarStyle::hidden; }
  bool windowButtonVisibility() const override { return true; }
  int getTitleBarHeight() const override { return 32; }
  void startDragging() override {}
};

}  // namespace meridale::testing
