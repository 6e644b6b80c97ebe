/*
 * Connects the tray icon and its menu to the window. Icon clicks reach SystemManager through the
 * TrayManagerBackend callback and either toggle the window or open the menu, whose actions run as
 * detached coroutines. Switching between tray and window mode changes stored settings and window
 * state together, and puts them back on failure. Work that may resume after the manager is gone
 * holds a copy of alive_ and tests it first. The window's tray-menu-open and transition-settled
 * flags tell the parts when a lost focus must not hide the window.
 */
#include "window/system_manager.h"

#include <QDir>
#include <QFileInfo>
#include <exception>
#include <string>

#include "box_store/box.h"
#include "l10n/locale_controller.h"
#include "l10n/locale_lookup.h"
#include "services/timer_source.h"
#include "tazel_logger/tazel_logger.h"
#include "ui/async_errors.h"
#include "window/app_window.h"
#include "window/platform_tray_helper.h"
#include "window/window_geometry.h"

namespace meridale {

namespace {

constexpr char kIsFirstRun[] = "is_first_run";

// Started and not waited for: a failure goes to the global error hook.
void detach(QCoro::Task<void> task) {
  // The task is a parameter, not a capture: parameters move into the coroutine frame, while
  // captures would die with this temporary lambda at the end of the statement.
  [](QCoro::Task<void> inner) -> QCoro::Task<void> {
    try {
      co_await std::move(inner);
    } catch (...) {
      reportUnhandledAsyncError(std::current_exception());
    }
  }(std::move(task));
}

QString text(QPointF point) {
  return QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y());
}

QString text(QSizeF size) {
  return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

void logTrayInfo(const SystemTrayInfo& info) {
  const std::string rule(50, '-');
  TazelLogger::info(rule);
  TazelLogger::info("systemTrayInfo:");
  TazelLogger::info("edge: " + trayEdgeName(info.edge).toStdString());
  TazelLogger::info("position: " + text(info.position).toStdString());
  TazelLogger::info("size: " + text(info.size).toStdString());
  TazelLogger::info(
      "rect: " +
      QStringLiteral("%1 %2").arg(text(info.rect.topLeft()), text(info.rect.size())).toStdString());
  TazelLogger::info(rule);
}

// The stored value of a key, or nothing when absent, to put back as it was.
std::optional<Json> storedValue(const Box& box, const char* key) {
  // Absence is kept apart from a stored value, so putBack() can remove a key that was not there
  // before.
  if (!box.containsKey(key)) return std::nullopt;
  return box.get(key);
}

void putBack(Box& box, const char* key, const std::optional<Json>& value) {
  if (value) {
    box.put(key, *value);
  } else if (box.containsKey(key)) {
    box.remove(key);
  }
}

}  // namespace

QString trayIconClickText(TrayIconClick click) {
  return click == TrayIconClick::left ? QStringLiteral("TrayIconClick.left")
                                      : QStringLiteral("TrayIconClick.right");
}

QString trayIconPath() {
  return QStringLiteral(":/meridale/window/meridale_icon.svg");
}

// ---- TrayManagerBackend

TrayManagerBackend::~TrayManagerBackend() {
  if (listening_) tray_.removeListener(this);
}

void TrayManagerBackend::init(const std::vector<TrayMenuEntry>& entries, Callback callback) {
  callback_ = std::move(callback);
  tray_.addListener(this);
  listening_ = true;
  tray_.setIcon(trayIconPath(), true);
  tray_.setToolTip(QStringLiteral("Meridale"));
  setEntries(entries);
}

void TrayManagerBackend::setEntries(const std::vector<TrayMenuEntry>& entries) {
  std::vector<TrayMenuItem> items;
  for (const TrayMenuEntry& entry : entries) {
    // A click comes back as an id alone, and SystemTray::clickMenuItem() finds the action by it.
    items.push_back({tray_.nextMenuItemId(), entry.label, true, entry.action});
  }
  tray_.setContextMenu(std::move(items));
}

std::optional<QRectF> TrayManagerBackend::getIconBounds() const {
  const std::optional<QRectF> bounds = tray_.getBounds();
  if (!bounds) return std::nullopt;
  // Written as negated comparisons so that NaN edges are rejected along with empty rectangles:
  // left 10 and right 10 gives no bounds.
  if (!(bounds->left() < bounds->right()) || !(bounds->top() < bounds->bottom())) {
    return std::nullopt;
  }
  // The centre must lie on some screen; no screens, or a failure asking, accepts it.
  try {
    const std::vector<Display> displays = screens_.getAllDisplays();
    if (displays.empty()) return bounds;
    QRectF all;
    for (const Display& display : displays) all = all.united(PlatformTrayHelper::boundsOf(display));
    const QPointF centre = bounds->center();
    // Tested against the rectangle around all displays, with right and bottom excluded. Two 1920 x
    // 1080 screens side by side from (0, 0) accept x from 0 up to, but not including, 3840.
    if (centre.x() < all.left() || centre.x() >= all.right() || centre.y() < all.top() ||
        centre.y() >= all.bottom()) {
      return std::nullopt;
    }
  } catch (const std::exception&) {
    return bounds;
  }
  return bounds;
}

void TrayManagerBackend::popUpContextMenu() {
  tray_.popUpContextMenu();
}

void TrayManagerBackend::destroy() {
  // Cleared first, so a click reported during teardown does nothing.
  callback_ = nullptr;
  if (listening_) tray_.removeListener(this);
  listening_ = false;
  tray_.destroy();
}

void TrayManagerBackend::onTrayIconMouseDown() {
  if (callback_) callback_(TrayIconClick::left);
}

void TrayManagerBackend::onTrayIconRightMouseDown() {
  if (callback_) callback_(TrayIconClick::right);
}

void TrayManagerBackend::onTrayMenuItemClick(int itemId) {
  tray_.clickMenuItem(itemId);
}

void TrayManagerBackend::onTrayMenuOpened() {
  if (menuOpened_) menuOpened_();
}

void TrayManagerBackend::onTrayMenuClosed() {
  if (menuClosed_) menuClosed_();
}

std::unique_ptr<TrayManagerBackend> createTrayIconBackend(SystemTray& tray,
                                                          const ScreenRetriever& screens) {
  return std::make_unique<TrayManagerBackend>(tray, screens);
}

// ---- SystemManager

SystemManager::SystemManager(AppWindow& window, std::unique_ptr<TrayManagerBackend> backend,
                             Options options)
    : window_(window), backend_(std::move(backend)), options_(std::move(options)) {
  if (!options_.timers) options_.timers = TimerSource::qt();
}

SystemManager::~SystemManager() {
  *alive_ = false;
}

QCoro::Task<void> SystemManager::init() {
  trayPosition_ = getSavedTrayPosition(window_.settings()).value_or(QPointF(0, 0));
  backend_->init(buildMenu(), [this](TrayIconClick click) { onSystemTrayEvent(click); });
  backend_->setMenuOpenedCallback([this] { onMenuOpened(); });
  backend_->setMenuClosedCallback([this] { onMenuClosed(); });
  // A language chosen later relabels the menu at once, as it does the window.
  languageListening_ = std::make_unique<QObject>();
  // Tied to languageListening_, which dispose() deletes before it destroys the backend that this
  // callback uses.
  window_.settings().listen(languageListening_.get(),
                            [this](const QString&) { backend_->setEntries(buildMenu()); },
                            {QString::fromLatin1(LocaleController::kStorageKey)});
  co_return;
}

// The menu callbacks go before the tray is destroyed, so a menu closing during teardown cannot
// start the focus check. As no close will then be reported, the menu-open flag is cleared by hand.
QCoro::Task<void> SystemManager::dispose() {
  languageListening_.reset();
  backend_->setMenuOpenedCallback(nullptr);
  backend_->setMenuClosedCallback(nullptr);
  window_.setTrayMenuOpen(false);
  backend_->destroy();
  co_return;
}

std::vector<TrayMenuEntry> SystemManager::buildMenu() {
  // The language persisted now; init() rebuilds the menu when it changes.
  const AppLocalizations texts =
      lookupAppLocalizationsFor(LocaleController::persistedLocale(window_.settings()));
  // Each item notes that it ran, so the menu's closing does not hide the tray window under it.
  const auto item = [this](std::function<void()> action) {
    return [this, action = std::move(action)] {
      menuItemRan_ = true;
      action();
    };
  };
  std::vector<TrayMenuEntry> entries{
      {texts.servicesUiToggleWindow(), item([this] { detach(onToggleWindowFromMenu()); })},
      {texts.servicesUiPreferences(), item([this] { detach(onShowPreferences()); })},
  };
  // Optional items appear only when their action was supplied, and Quit stays last.
  if (options_.checkForUpdates) {
    entries.push_back({texts.shellMenuCheckForUpdates(), item(options_.checkForUpdates)});
  }
  if (options_.showWhatsNew) {
    entries.push_back({texts.shellMenuWhatsNew(), item(options_.showWhatsNew)});
  }
  entries.push_back({texts.servicesUiQuit(), item([this] { window_.quitApp(); })});
  return entries;
}

void SystemManager::popUpMenu() {
  // The menu takes the focus as it opens: remember how the window stood, and keep the blur from
  // hiding the tray window while the menu is up.
  focusAtMenuOpen_ = window_.manager().isVisible() && window_.windowFocus();
  menuItemRan_ = false;
  // Set before the menu opens: onMenuOpened() returns early when it finds the flag, and so keeps
  // the focus noted here instead of reading it after the menu has taken it.
  window_.setTrayMenuOpen(true);
  backend_->popUpContextMenu();
}

void SystemManager::onMenuOpened() {
  // Opened by the tray host itself (a StatusNotifierItem host on a click of its own), not
  // through popUpMenu: the same note of how the window stood.
  if (window_.trayMenuOpen()) return;
  focusAtMenuOpen_ = window_.manager().isVisible() && window_.windowFocus();
  menuItemRan_ = false;
  window_.setTrayMenuOpen(true);
}

void SystemManager::onMenuClosed() {
  window_.setTrayMenuOpen(false);
  // Dismissed without a choice: a tray window the user left meanwhile goes as a blur would have
  // taken it. The focus comes back to a window a moment after its menu closed, so look then.
  const std::shared_ptr<bool> alive = alive_;
  // The callback holds its own reference to the alive flag, because reading alive_ through a
  // destroyed manager would be invalid.
  menuClosedCheck_ = options_.timers->start(kMenuFocusSettle, [this, alive] {
    // The alive test must stay first, as the rest reads members. A chosen item has already decided
    // what happens to the window, and a menu opened again meanwhile gets its own check when it
    // closes.
    if (!*alive || menuItemRan_ || window_.trayMenuOpen()) return;
    // Outside tray mode a lost focus is no reason to hide the window, and during a mode switch the
    // focus may be away only for a moment.
    if (!window_.showInSystemTray() || !window_.trayTransitionSettled()) return;
    WindowManager& manager = window_.manager();
    if (manager.isVisible() && !manager.isFocused()) window_.closeWindow();
  });
}

bool SystemManager::isAlwaysOnTop() const {
  return window_.settings().getBool(window_keys::alwaysOnTop, false);
}

void SystemManager::onSystemTrayEvent(TrayIconClick click) {
  TazelLogger::info(QStringLiteral("tray icon click: %1")
                        .arg(click == TrayIconClick::left ? "left" : "right")
                        .toStdString());
  // Only a left click in tray mode toggles the window; a left click in window mode opens the menu,
  // as a right click does.
  if (click == TrayIconClick::left &&
      window_.settings().getBool(window_keys::showInSystemTray, false)) {
    detach(onToggleWindow());
  } else {
    popUpMenu();
  }
}

QCoro::Task<std::optional<QPointF>> SystemManager::trayIconPosition(
    std::optional<QPointF> fallback) {
  if (const std::optional<QRectF> bounds = backend_->getIconBounds()) co_return bounds->center();
  co_return fallback;
}

QCoro::Task<void> SystemManager::onToggleWindow() {
  return toggleWindow(window_.manager().isVisible() && window_.windowFocus());
}

// Uses the focus noted when the menu opened, since the menu itself takes it. A window that was
// focused then reads as unfocused now, and would be revealed again instead of closed.
QCoro::Task<void> SystemManager::onToggleWindowFromMenu() {
  return toggleWindow(focusAtMenuOpen_);
}

QCoro::Task<void> SystemManager::toggleWindow(bool shownAndFocused) {
  Box& settings = window_.settings();
  const bool preserve = settings.getBool(window_keys::shouldPreserveWindowPosition, true);
  Box* general = options_.generalBox ? options_.generalBox() : nullptr;
  // With no general box to ask, the run counts as the first.
  const bool firstRun = general == nullptr || general->getBool(kIsFirstRun, true);
  WindowManager& manager = window_.manager();

  // Visibility is asked again because the window may have been hidden since the menu opened.
  if (shownAndFocused && manager.isVisible()) {
    window_.closeWindow();
    co_return;
  }
  const PlatformTrayHelper& placement = window_.placement();
  const Display display = placement.displayForInteraction();
  const SystemTrayInfo info = placement.getSystemTray(display);
  logTrayInfo(info);
  saveTrayEdge(settings, info.edge);
  const QSizeF size = PlatformTrayHelper::fitToDisplay(display, systemTrayDefaultWindowSize);
  // The cursor stands in for the icon when the tray reports no usable bounds.
  const std::optional<QPointF> icon = co_await trayIconPosition(placement.getCursorPosition());
  const QPointF position = placement.calculateWindowPosition(display, icon, size);
  trayPosition_ = position;
  // When the position is preserved, the window is only revealed where it stands. Otherwise it goes
  // to the computed place by the tray, except on a first run, when it is centred.
  if (!preserve) {
    saveTrayPosition(settings, position);
    if (firstRun) {
      manager.center();
    } else {
      manager.setBounds(QRectF(position, size), false);
    }
  }
  window_.revealWindowOnActiveSpace();
}

QCoro::Task<void> SystemManager::onShowPreferences() {
  WindowManager& manager = window_.manager();
  if (!manager.isVisible() || !window_.windowFocus()) window_.revealWindowOnActiveSpace();
  if (options_.goTo) options_.goTo(QStringLiteral("/settings"));
  co_return;
}

// Runs inside the try of toggleSystemTrayMode(), so an exception thrown here leads to the old mode
// being put back.
QCoro::Task<void> SystemManager::moveWindowToSystemTray(bool animate, const Display& display) {
  const PlatformTrayHelper& placement = window_.placement();
  const SystemTrayInfo info = placement.getSystemTray(display);
  logTrayInfo(info);
  saveTrayEdge(window_.settings(), info.edge);
  const QSizeF size = PlatformTrayHelper::fitToDisplay(display, systemTrayDefaultWindowSize);
  const std::optional<QPointF> icon = co_await trayIconPosition();
  const QPointF position = placement.calculateWindowPosition(display, icon, size);
  trayPosition_ = position;
  TazelLogger::info("Calculated tray position: " + text(position).toStdString());
  saveTrayPosition(window_.settings(), position);
  window_.manager().setBounds(QRectF(position, size), animate);
}

QCoro::Task<void> SystemManager::toggleSystemTrayMode(bool show) {
  WindowManager& manager = window_.manager();
  Box& settings = window_.settings();
  const bool visible = manager.isVisible();
  const Display display = window_.placement().displayForInteraction();

  // What a failed switch puts back.
  const std::optional<Json> savedShow = storedValue(settings, window_keys::showInSystemTray);
  const std::optional<Json> savedPreserve =
      storedValue(settings, window_keys::shouldPreserveWindowPosition);
  const bool savedSkipTaskbar = manager.isSkipTaskbar();
  const TitleBarStyle savedStyle = manager.titleBarStyle();
  const bool savedButtons = manager.windowButtonVisibility();
  const bool savedOnTop = manager.isAlwaysOnTop();

  // Keeps the check in onMenuClosed() from closing the window while it is being switched. Each way
  // out of this method below sets it to true again.
  window_.setTrayTransitionSettled(false);
  std::exception_ptr failure;
  try {
    // The two settings are opposites: entering tray mode stores preserve as false, so later
    // toggles place the window by the tray again; leaving stores true.
    settings.put(window_keys::shouldPreserveWindowPosition, !show);
    settings.put(window_keys::showInSystemTray, show);
    // A visible window is kept on top during the move, unless the user's setting already does so.
    // dropBorrowedAlwaysOnTop() gives this back.
    const bool borrow = show && visible && !isAlwaysOnTop();
    if (borrow) manager.setAlwaysOnTop(true);
    manager.setSkipTaskbar(show);
    manager.setTitleBarStyle(TitleBarStyle::hidden, !show);
    if (show) {
      co_await moveWindowToSystemTray(visible, display);
    } else {
      window_.placement().centreWindowOn(manager, display, visible);
    }
    window_.revealWindowOnActiveSpace();
    if (borrow) {
      // Copied to locals because the wait below can last about a second and this manager may be
      // destroyed meanwhile. After it, only these locals may be used until the flag has been read;
      // the AppWindow must outlive the wait.
      const std::shared_ptr<bool> alive = alive_;
      AppWindow& window = window_;
      co_await dropBorrowedAlwaysOnTop();
      if (!*alive) {
        window.setTrayTransitionSettled(true);
        co_return;
      }
    } else if (!show && !isAlwaysOnTop()) {
      // Also ends a floating state that dropBorrowedAlwaysOnTop() left behind when the window
      // never got the focus.
      manager.setAlwaysOnTop(false);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Stored mode and window go back together, so they never disagree.
    try {
      // Has its own try so that a failing store does not stop the window's state from being
      // restored below.
      putBack(settings, window_keys::showInSystemTray, savedShow);
      putBack(settings, window_keys::shouldPreserveWindowPosition, savedPreserve);
    } catch (const std::exception& error) {
      TazelLogger::warning(std::string("Could not put the window mode back: ") + error.what());
    }
    manager.setSkipTaskbar(savedSkipTaskbar);
    manager.setTitleBarStyle(savedStyle, savedButtons);
    // Read before the switch began, so this also takes back a borrowed on-top state.
    manager.setAlwaysOnTop(savedOnTop);
    window_.setTrayTransitionSettled(true);
    // Rethrown only after everything is restored, so the caller sees the error with the old mode
    // in place.
    std::rethrow_exception(failure);
  }
  window_.setTrayTransitionSettled(true);
}

QCoro::Task<void> SystemManager::dropBorrowedAlwaysOnTop() {
  // Both are copied into the coroutine frame, so they stay valid if the manager is destroyed
  // during a delay.
  const std::shared_ptr<bool> alive = alive_;
  const std::shared_ptr<TimerSource> timers = options_.timers;
  // The focus is checked after 500 ms and, if it is missing, asked for again and checked once more
  // at about 1000 ms. After that the window is left on top, where the user can still see it.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    co_await timers->delay(std::chrono::milliseconds(500));
    if (!*alive) co_return;
    if (isAlwaysOnTop()) co_return;  // the user's own setting keeps the window on top
    if (window_.manager().isFocused()) {
      window_.manager().setAlwaysOnTop(false);
      co_return;
    }
    if (attempt == 1) {
      TazelLogger::info("Window is not in the foreground yet after the move. Asking again.");
      window_.revealWindowOnActiveSpace();
    } else {
      TazelLogger::warning(
          "Window never reached the foreground after the move. Leaving it floating.");
    }
  }
}

}  // namespace meridale
