#pragma once

#include <QLibrary>
#include <QPoint>
#include <QSize>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "host/color_scheme_portal.h"

class QQmlEngine;
class QQuickWindow;

namespace meridale {

struct HostOptions {
  QString modulePath;                  // the application module
  std::vector<std::string> arguments;  // handed to the module's entry
  QString title = QStringLiteral("Meridale");
  QPoint origin{10, 10};  // logical units, scaled by the DPI of the nearest screen
  QSize size{1280, 720};
};

// The top-level window with the engine of the application module in it.
class Host {
 public:
  explicit Host(HostOptions options);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Creates the hidden window and the engine and starts the module, which shows the window when
  // it is ready. The module brings its platform services itself (they are linked into it). On
  // failure the reason is on stderr and the program ends with exit code 1.
  bool start();

  QQuickWindow* window() const { return window_.get(); }
  QQmlEngine* engine() const { return engine_.get(); }

 private:
  bool createWindow();
  bool startModule();

  HostOptions options_;
  QLibrary module_;
  // Destroyed window first: the module's items go before the engine that made them.
  std::unique_ptr<QQmlEngine> engine_;
  std::unique_ptr<QQuickWindow> window_;
  std::unique_ptr<ColorSchemePortal> portal_;
};

// The application module of this program: data/app.so beside it in the build tree, else the
// installed one (lib/meridale/app.so of its prefix).
QString defaultModulePath();
// The same for a program in `programDir`.
QString modulePathBeside(const QString& programDir);

// Runs the module's background part (reminders while the window is closed) to its end and gives
// its exit code; 1 when the module or its entry cannot be loaded.
int runReminderAgentModule(const QString& modulePath);

}  // namespace meridale
