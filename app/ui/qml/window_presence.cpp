/*
 * Tracks whether at least one top-level window is on screen, meaning neither hidden nor minimised.
 * Existing windows are watched at construction and later ones on their show event; every change
 * then leads to settle(), which recomputes the answer from scratch and signals only when it flips.
 */
#include "ui/window_presence.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

namespace meridale {

WindowPresence::WindowPresence(QObject* parent) : QObject(parent) {
  if (qGuiApp == nullptr) return;
  // A window made later is met when it is first shown.
  qGuiApp->installEventFilter(this);
  for (QWindow* window : QGuiApplication::allWindows()) watch(window);
  settle();
}

bool WindowPresence::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->isWindowType()) {
    watch(static_cast<QWindow*>(watched));
    settle();
  }
  // The filter sits on the application, so returning true here would swallow the event before its
  // receiver got it.
  return false;
}

void WindowPresence::watch(QWindow* window) {
  if (watched_.contains(window)) return;
  watched_.insert(window);
  connect(window, &QWindow::visibilityChanged, this, &WindowPresence::settle);
  connect(window, &QObject::destroyed, this, [this, window] {
    // Only the pointer's value is used as a key, since the QWindow part is already destroyed by
    // now.
    watched_.remove(window);
    // Settled once the window has left the application's list.
    QTimer::singleShot(0, this, [this] { settle(); });
  });
}

void WindowPresence::settle() {
  bool shown = false;
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    const QWindow::Visibility visibility = window->visibility();
    if (visibility != QWindow::Hidden && visibility != QWindow::Minimized) {
      shown = true;
      break;
    }
  }
  if (shown == shown_) return;
  shown_ = shown;
  emit shownChanged();
}

}  // namespace meridale
