/*
 * Stands in for the window, the screens and the tray in tests, without a window system. Calls from
 * the code under test are recorded in public fields, which a test can also set beforehand to
 * choose the starting state. Events run the other way: helpers such as userMoves() or pressLeft()
 * notify the registered listeners synchronously, so their effects can be checked on the next line.
 * The setters themselves notify nobody; a test that needs the window system's echo sends it with a
 * helper.
 */
#pragma once

#include <stdexcept>

#include "window/screen_retriever.h"
#include "window/system_tray.h"
#include "window_testing/no_op_window.h"

namespace meridale::testing {

// A window that does what it is told at once and reports it like the window system would.
class FakeWindow final : public NoOpWindow {
 public:
  bool visible = false;
  bool focused = false;
  bool maximized = false;
  bool alwaysOnTop = false;
  bool skipTaskbar = false;
  bool closed = false;
  TitleBarStyle style = TitleBarStyle::normal;
  bool buttons = true;
  // Differs from the app's default size but is a plausible place, so a test can tell a changed
  // size from an untouched position.
  QRectF bounds{10, 10, 1280, 720};
  QSizeF minimumSize;
  bool lastBoundsAnimated = false;
  int showCount = 0;
  int centreCount = 0;
  int dragCount = 0;
  // Makes the next setBounds throw, as a failing facility call would.
  bool failSetBounds = false;

  bool isVisible() const override { return visible; }
  bool isFocused() const override { return focused; }
  bool isMaximized() const override { return maximized; }
  // Showing does not give the focus, and hide() does not take it; a test changes that with
  // gainFocus() and loseFocus().
  void show() override {
    visible = true;
    ++showCount;
  }
  void hide() override { visible = false; }
  void restore() override { maximized = false; }
  void maximize() override { maximized = true; }
  void unmaximize() override { maximized = false; }
  // closed tells a real close from a mere hide(), as both leave the window invisible.
  void close() override {
    visible = false;
    closed = true;
  }
  QSizeF getSize() const override { return bounds.size(); }
  QPointF getPosition() const override { return bounds.topLeft(); }
  QRectF getBounds() const override { return bounds; }
  void setSize(QSizeF size) override { bounds.setSize(size); }
  void setPosition(QPointF position, bool animate) override {
    // Goes through setBounds(), so failSetBounds and lastBoundsAnimated cover moves too; setSize()
    // writes the size directly and touches neither.
    setBounds({position, bounds.size()}, animate);
  }
  void setBounds(QRectF to, bool animate) override {
    // Thrown before anything is written, so the old bounds stay. The flag remains set until the
    // test clears it.
    if (failSetBounds) throw std::runtime_error("the window cannot move");
    bounds = to;
    lastBoundsAnimated = animate;
  }
  // Counts the call and leaves the bounds alone: a test that expects a centred position needs the
  // code to set it by itself.
  void center() override { ++centreCount; }
  // Recorded but not enforced: the bounds may be smaller than this.
  void setMinimumSize(QSizeF size) override { minimumSize = size; }
  void setAlwaysOnTop(bool on) override { alwaysOnTop = on; }
  bool isAlwaysOnTop() const override { return alwaysOnTop; }
  void setSkipTaskbar(bool skip) override { skipTaskbar = skip; }
  bool isSkipTaskbar() const override { return skipTaskbar; }
  void setTitleBarStyle(TitleBarStyle to, bool windowButtonVisibility) override {
    style = to;
    buttons = windowButtonVisibility;
  }
  TitleBarStyle titleBarStyle() const override { return style; }
  bool windowButtonVisibility() const override { return buttons; }
  void startDragging() override { ++dragCount; }

  // What the window system reports.
  void userResizes(QSizeF size) {
    // The bounds change before the report, because the callback carries no size and a listener has
    // to ask the window for it.
    bounds.setSize(size);
    notifyListeners([](WindowListener& l) { l.onWindowResized(); });
  }
  void userMoves(QPointF position) {
    bounds.moveTopLeft(position);
    notifyListeners([](WindowListener& l) { l.onWindowMoved(); });
  }
  void reportMove() {
    // Reports a move without making one, like the echo that follows a move by the program itself.
    notifyListeners([](WindowListener& l) { l.onWindowMoved(); });
  }
  void gainFocus() {
    focused = true;
    notifyListeners([](WindowListener& l) { l.onWindowFocus(); });
  }
  void loseFocus() {
    focused = false;
    notifyListeners([](WindowListener& l) { l.onWindowBlur(); });
  }
};

class FakeScreens final : public ScreenRetriever {
 public:
  // Must hold at least one display before getPrimaryDisplay() is called, as front() of an empty
  // vector is undefined; the first one is the primary.
  std::vector<Display> displays;
  QPointF cursor;
  // Set independently of cursor: moving the cursor does not change which display is reported.
  std::optional<Display> underMouse;

  Display getPrimaryDisplay() const override { return displays.front(); }
  std::vector<Display> getAllDisplays() const override { return displays; }
  QPointF getCursorScreenPoint() const override { return cursor; }
  std::optional<Display> getDisplayUnderMouse() const override { return underMouse; }
};

// A screen at `origin` of `size` with a work area of `work`, scale 1.
inline Display screen(QString id, QRectF full, QRectF work) {
  Display display;
  display.id = std::move(id);
  display.size = full.size();
  // The work area gives the visible part and the full rectangle the rest: a full 1920 x 1080 with
  // a work area of 1920 x 1040 has a visible height of 1040.
  display.visiblePosition = work.topLeft();
  display.visibleSize = work.size();
  display.scaleFactor = 1.0;
  display.displayRect = full;
  return display;
}

class FakeTray final : public SystemTray {
 public:
  // Empty until a test sets it, like an icon whose place is unknown.
  std::optional<QRectF> bounds;
  QString iconPath;
  QString toolTip;
  int popUps = 0;
  bool destroyed = false;

  void setIcon(const QString& path, bool) override { iconPath = path; }
  void setToolTip(const QString& text) override { toolTip = text; }
  void setContextMenu(std::vector<TrayMenuItem> items) override {
    storeMenuItems(std::move(items));
  }
  // Opens nothing and reports nothing; the test sends the closing with closeMenu().
  void popUpContextMenu() override { ++popUps; }
  std::optional<QRectF> getBounds() const override { return bounds; }
  void destroy() override { destroyed = true; }

  const std::vector<TrayMenuItem>& items() const { return menuItems(); }
  void pressLeft() {
    // Press and release come in one notification, so a listener sees them in that order with
    // nothing between.
    notifyListeners([](SystemTrayListener& l) {
      l.onTrayIconMouseDown();
      l.onTrayIconMouseUp();
    });
  }
  void pressRight() {
    notifyListeners([](SystemTrayListener& l) {
      l.onTrayIconRightMouseDown();
      l.onTrayIconRightMouseUp();
    });
  }
  void closeMenu() {
    notifyListeners([](SystemTrayListener& l) { l.onTrayMenuClosed(); });
  }
  // A StatusNotifierItem host opens the menu on its own click, which the program never sees.
  void openMenuByHost() {
    notifyListeners([](SystemTrayListener& l) { l.onTrayMenuOpened(); });
  }
  void clickItem(const QString& label) {
    for (const TrayMenuItem& item : menuItems()) {
      if (item.label == label) {
        // Copied before notifying, since a handler may replace the menu and leave item dangling;
        // returning straight afterwards keeps the loop off the replaced list too. With equal
        // labels the first item is taken.
        const int id = item.id;
        notifyListeners([id](SystemTrayListener& l) { l.onTrayMenuItemClick(id); });
        return;
      }
    }
    // An unknown label fails the test loudly instead of passing as a click without effect.
    throw std::logic_error("no menu item " + label.toStdString());
  }
};

}  // namespace meridale::testing
