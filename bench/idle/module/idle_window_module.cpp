// An application module with an empty Qt Quick window: shows it, says "frame" on stdout once the
// first frame is on screen and stays, so the program's idle costs can be set beside Qt's own.

#include <QObject>
#include <QQuickWindow>
#include <cstdio>

#include "main/app_entry.h"

extern "C" Q_DECL_EXPORT bool meridale_app_start(const MeridaleAppStart* start) {
  if (start == nullptr || start->abi != kMeridaleAppAbi) {
    return false;
  }
  QQuickWindow* window = start->window;
  auto said = std::make_shared<bool>(false);
  QObject::connect(window, &QQuickWindow::frameSwapped, window, [said] {
    if (*said) return;
    *said = true;
    std::puts("startup: first frame");
    std::fflush(stdout);
  });
  window->show();
  return true;
}
