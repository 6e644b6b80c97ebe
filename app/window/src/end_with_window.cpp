/*
 * Calls a given function after the window has been closed, with Qt's own quitting on the last
 * closed window turned off.
 */
#include "window/end_with_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>

namespace meridale {

EndWithWindow::EndWithWindow(QWindow& window, std::function<void()> end, QObject* parent)
    : QObject(parent), window_(&window), watched_(&window), end_(std::move(end)) {
  QGuiApplication::setQuitOnLastWindowClosed(false);
  window.installEventFilter(this);
}

bool EndWithWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close && watched == watched_) {
    // Decided after the window has handled it.
    QTimer::singleShot(0, this, [this] {
      // A window that refused the close is still visible here, so nothing ends.
      if (window_ && !window_->isVisible() && end_) end_();
    });
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace meridale
