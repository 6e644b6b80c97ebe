/*
 * Merges Qt's application state with the visibility of the Qt Quick windows into one lifecycle
 * state and signals its changes. follow() hooks up the application and its existing windows, and
 * eventFilter() picks up later ones. Their signals lead to settle(), which works the state out
 * afresh and hands it to setState().
 */
#include "utils/wall_clock/app_lifecycle.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

namespace meridale {
namespace {

AppLifecycleState fromApplicationState(Qt::ApplicationState state) {
  switch (state) {
    case Qt::ApplicationActive:
      return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
      return AppLifecycleState::inactive;
    case Qt::ApplicationHidden:
      return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended:
      return AppLifecycleState::paused;
  }
  return AppLifecycleState::resumed;
}

}  // namespace

std::string_view toString(AppLifecycleState state) {
  switch (state) {
    case AppLifecycleState::resumed:
      return "resumed";
    case AppLifecycleState::inactive:
      return "inactive";
    case AppLifecycleState::hidden:
      return "hidden";
    case AppLifecycleState::paused:
      return "paused";
    case AppLifecycleState::detached:
      return "detached";
  }
  return "resumed";
}

AppLifecycle::AppLifecycle(AppLifecycleState initial, QObject* parent)
    : QObject(parent), state_(initial) {}

// The first call must come once the QGuiApplication exists: follow() ignores null, and later calls
// here do not repeat it. The object is not deleted at exit.
AppLifecycle& AppLifecycle::shared() {
  static AppLifecycle* lifecycle = [] {
    auto* made = new AppLifecycle();
    made->follow(qobject_cast<QGuiApplication*>(QCoreApplication::instance()));
    return made;
  }();
  return *lifecycle;
}

void AppLifecycle::follow(QGuiApplication* app) {
  if (app == nullptr || app_ != nullptr) return;
  app_ = app;
  connect(app, &QGuiApplication::applicationStateChanged, this, &AppLifecycle::settle);
  // A window made later is met when it is first shown.
  app->installEventFilter(this);
  for (QWindow* window : QGuiApplication::allWindows()) watch(window);
  settle();
}

bool AppLifecycle::eventFilter(QObject* watched, QEvent* event) {
  // The window-type check is what makes the cast below valid. The filter returns false so that the
  // event still reaches its target.
  if (event->type() == QEvent::Show && watched->isWindowType() && !watched_.contains(watched)) {
    watch(static_cast<QWindow*>(watched));
    settle();
  }
  return false;
}

void AppLifecycle::watch(QWindow* window) {
  // The program's pages are its Qt Quick windows; the tray icon and menus are not pages.
  if (!window->inherits("QQuickWindow") || watched_.contains(window)) return;
  watched_.insert(window);
  connect(window, &QWindow::visibilityChanged, this, &AppLifecycle::settle);
  connect(window, &QObject::destroyed, this, [this, window] {
    // The pointer leaves the set at once, so settle() cannot cast a destroyed window; the new
    // state is worked out from the event loop afterwards.
    watched_.remove(window);
    QTimer::singleShot(0, this, [this] { settle(); });
  });
}

void AppLifecycle::settle() {
  // With no watched windows the application's state decides. Otherwise one window in sight is
  // enough, and if all are hidden or minimized the result is hidden even while Qt reports active.
  bool shown = watched_.isEmpty();
  for (QObject* watched : std::as_const(watched_)) {
    const QWindow::Visibility visibility = static_cast<QWindow*>(watched)->visibility();
    if (visibility != QWindow::Hidden && visibility != QWindow::Minimized) shown = true;
  }
  setState(shown ? fromApplicationState(QGuiApplication::applicationState())
                 : AppLifecycleState::hidden);
}

void AppLifecycle::setState(AppLifecycleState state) {
  if (state == state_) return;
  // Stored before the signal, so a slot that reads the state sees the new one.
  state_ = state;
  emit stateChanged(state);
}

}  // namespace meridale
