// An application module with nothing in it: shows the window, says "frame" on stdout once the
// first frame is on screen and ends the program.

#include <QCoreApplication>
#include <QQuickWindow>
#include <cstdio>

#include "main/app_entry.h"

extern "C" Q_DECL_EXPORT bool meridale_app_start(const MeridaleAppStart* start) {
  if (start == nullptr || start->abi != kMeridaleAppAbi) {
    return false;
  }
  QQuickWindow* window = start->window;
  QObject::connect(
      window, &QQuickWindow::frameSwapped, window,
      [] {
        std::puts("frame");
        std::fflush(stdout);
        QCoreApplication::quit();
      },
      Qt::QueuedConnection);
  window->show();
  return true;
}
