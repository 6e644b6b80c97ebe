/*
 * Ties the program's window to the "settings" box. setupWindowManager reads size, position and
 * flags from the box, applies them through the WindowManager and registers the listener last; from
 * then on AppWindowListener writes moves and resizes back to the box. The same listener hides the
 * window on loss of focus while the tray mode is on. Code that needs the box calls settings(),
 * which throws while it is closed; the tray query and the return to the regular mode accept a
 * closed box instead.
 */
#include "window/app_window.h"

#include <stdexcept>

#include "box_store/box.h"
#include "tazel_logger/tazel_logger.h"

namespace meridale {

void AppWindowListener::onWindowResized() {
  Box& settings = window_.settings();
  const QSizeF size = window_.manager().getSize();
  settings.put(window_keys::windowWidth, size.width());
  settings.put(window_keys::windowHeight, size.height());
}

void AppWindowListener::onWindowMoved() {
  Box& settings = window_.settings();
  const QPointF position = window_.manager().getPosition();
  // Must come before the writes. With a stored x of 5000 and screens ending at 1920, the window is
  // moved inside; the report of that move stops here, so 5000 stays stored.
  if (window_.takeClampedMove(position)) return;
  settings.put(window_keys::windowX, position.x());
  settings.put(window_keys::windowY, position.y());
}

void AppWindowListener::onWindowFocus() {
  window_.setWindowFocus(true);
}

void AppWindowListener::onWindowBlur() {
  window_.setWindowFocus(false);
  if (!window_.trayTransitionSettled()) {
    TazelLogger::info("Ignoring blur: the window is mid transition, not being left by the user");
    return;
  }
  if (window_.trayMenuOpen()) return;
  if (!window_.settings().getBool(window_keys::showInSystemTray, false)) return;
  // Asks for the window's present state rather than trusting the event, so a window that is active
  // again stays up.
  if (window_.manager().isFocused()) return;
  // This only hides the window; the program goes on running behind its tray icon.
  window_.closeWindow();
}

// Creates the listener but does not register it, so no event is handled until setupWindowManager
// has run.
AppWindow::AppWindow(WindowManager& manager, const PlatformTrayHelper& placement,
                     std::function<Box*()> settings, QObject* parent)
    : QObject(parent),
      manager_(manager),
      placement_(placement),
      settings_(std::move(settings)),
      listener_(std::make_unique<AppWindowListener>(*this)) {}

// The manager keeps a plain pointer to the listener, so it has to be taken out before listener_
// frees it.
AppWindow::~AppWindow() {
  stopListening();
}

void AppWindow::stopListening() {
  manager_.removeListener(listener_.get());
}

// The taskbar state is set first, so that a hidden window is already marked for the taskbar when
// it is shown.
void AppWindow::revealRegularWindow() {
  manager_.setSkipTaskbar(false);
  revealWindow();
}

Box& AppWindow::settings() const {
  Box* box = settings_ ? settings_() : nullptr;
  if (box == nullptr) throw std::logic_error("The box \"settings\" is not open");
  return *box;
}

void AppWindow::setWindowFocus(bool focused) {
  // A repeated state sends no signal. The field is set before the signal, so slots read the new
  // value.
  if (windowFocus_ == focused) return;
  windowFocus_ = focused;
  emit windowFocusChanged();
}

void AppWindow::cacheWindowToolbarHeight() {
  const int height = manager_.getTitleBarHeight();
  if (height != windowToolbarHeight_) {
    windowToolbarHeight_ = height;
    emit windowToolbarHeightChanged();
  }
}

bool AppWindow::showInSystemTray() const {
  const Box* box = settings_ ? settings_() : nullptr;
  return box != nullptr && box->getBool(window_keys::showInSystemTray, false);
}

// Can run again: a box already watched gets no second subscription, while a box at another address
// gets its own.
void AppWindow::setupWindowManager(bool firstRun) {
  if (firstRun) {
    TazelLogger::info("First run detected. Setting up default window size and position.");
  }
  TazelLogger::info("Window is ready to show callback triggered.");
  TazelLogger::info("Window is ready to show.");
  Box& box = settings();
  if (watched_ != &box) {
    watched_ = &box;
    shownInTray_ = showInSystemTray();
    box.listen(this,
               [this](const QString&) {
                 // Compares with the value last announced, so storing the same value again emits
                 // nothing.
                 if (showInSystemTray() == shownInTray_) return;
                 shownInTray_ = !shownInTray_;
                 emit showInSystemTrayChanged();
               },
               {QString::fromLatin1(window_keys::showInSystemTray)});
  }
  const bool tray = box.getBool(window_keys::showInSystemTray, false);
  const bool alwaysOnTop = box.getBool(window_keys::alwaysOnTop, false);
  const bool resizable = box.getBool(window_keys::resizableWindow, false);
  const std::optional<QPointF> position = getSavedWindowPosition(box);
  const std::vector<Display> displays = placement_.screens().getAllDisplays();
  const QSizeF saved = getSavedWindowSize(box);
  // A stored size larger than the screen (or damaged) opens as large as the screen allows.
  const QSizeF size = fitToScreens(saved, position, displays);
  if (size != saved) TazelLogger::info("The saved window size does not fit the screen; fitted");

  manager_.setMaximizable(false);
  // Has to precede setSize: for a fixed window the Qt manager pins minimum and maximum to each
  // size it is given, and it knows the window is fixed only from this call.
  manager_.setResizable(resizable);
  manager_.setAlwaysOnTop(alwaysOnTop);
  manager_.setSkipTaskbar(tray);
  manager_.setTitleBarStyle(TitleBarStyle::hidden, !tray);

  manager_.setMinimumSize(minimumSizeOn(size));
  manager_.setSize(size);
  if (!position) {
    // Where the host put it, moved just enough to lie wholly in the work area.
    const QPointF placed = manager_.getPosition();
    const QPointF onScreen = clampToScreens(placed, size, displays);
    if (onScreen != placed) manager_.setPosition(onScreen);
  } else {
    const QPointF onScreen = clampToScreens(*position, size, displays);
    if (onScreen != *position) {
      TazelLogger::info("The saved window position lies on no screen; moved into the nearest one");
      // The stored value stays until the user moves the window: the window system reports the
      // clamped move later, and that one report is not saved.
      clampedMove_ = onScreen;
    }
    manager_.setPosition(onScreen);
  }
  // In tray mode the window stays hidden after setup until something reveals it.
  if (!tray) {
    manager_.show();
    manager_.focus();
  }
  // Added last, so moves and resizes reported while the steps above run are not written to the box
  // as if the user had made them.
  manager_.addListener(listener_.get());
}

// Works once: the first move report clears the expected position whether it matches or not. If
// (100, 50) is expected and (300, 50) arrives, the answer is false and the move is saved; a later
// (100, 50) is then saved too.
bool AppWindow::takeClampedMove(QPointF position) {
  const bool ours = clampedMove_ && *clampedMove_ == position;
  clampedMove_.reset();
  return ours;
}

void AppWindow::revealWindow() {
  manager_.focus();
  manager_.show();
  // Also undoes maximised, so a window hidden while maximised comes back at its normal size.
  manager_.restore();
}

void AppWindow::closeWindow() {
  manager_.hide();
}

void AppWindow::quitApp() {
  manager_.close();
  // Runs whatever close() led to, provided an exit function was set.
  if (exit_) exit_();
}

void AppWindow::restoreRegularWindowMode() {
  Box* box = settingsIfOpen();
  if (box == nullptr) return;
  // Has to be read before the next line overwrites it; it decides whether the window is centred
  // and revealed below.
  const bool wasTray = box->getBool(window_keys::showInSystemTray, false);
  box->put(window_keys::showInSystemTray, false);
  box->put(window_keys::shouldPreserveWindowPosition, true);
  manager_.setSkipTaskbar(false);
  manager_.setTitleBarStyle(TitleBarStyle::hidden, true);
  if (wasTray) {
    // Moved while it may still be hidden, and without animation, so it appears at its final place.
    placement_.centreWindowOn(manager_, placement_.displayForInteraction(), false);
    revealWindowOnActiveSpace();
  }
}

}  // namespace meridale
