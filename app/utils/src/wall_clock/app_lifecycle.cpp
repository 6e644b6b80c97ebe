#include "utils/wall_clock/app_lifecycle.h"

#include <QGuiApplication>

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

AppLifecycle& AppLifecycle::shared() {
  static AppLifecycle* lifecycle = [] {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* made =
        new AppLifecycle(app != nullptr ? fromApplicationState(QGuiApplication::applicationState())
                                        : AppLifecycleState::resumed);
    if (app != nullptr) {
      QObject::connect(
          app, &QGuiApplication::applicationStateChanged, made,
          [made](Qt::ApplicationState state) { made->setState(fromApplicationState(state)); });
    }
    return made;
  }();
  return *lifecycle;
}

void AppLifecycle::setState(AppLifecycleState state) {
  if (state == state_) return;
  state_ = state;
  emit stateChanged(state);
}

}  // namespace meridale
