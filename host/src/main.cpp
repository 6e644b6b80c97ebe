#include <QApplication>
#include <QCoreApplication>

#include <QIcon>
#include <QSocketNotifier>
#include <algorithm>
#include <cstdio>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "host/command_line.h"
#include "host/host.h"
#include "host/scene_graph_choice.h"
#include "host/version.h"
#include "main/app_entry.h"

namespace {

int quitSignalSockets[2] = {-1, -1};

void onQuitSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(quitSignalSockets[1], &byte, 1);
}

// SIGTERM (the session ending, a `kill`) and SIGINT (Ctrl+C in a terminal) end the program as
// its Quit does: the event loop ends, the stores close, the exit code is 0. The handler only
// writes a byte; the loop does the rest.
void quitOnSignals() {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, quitSignalSockets) != 0) return;
  auto* notifier = new QSocketNotifier(quitSignalSockets[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] { QCoreApplication::quit(); });
  struct sigaction action = {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  // Taken before Qt sees them: the application gets every argument, Qt's own options included.
  std::vector<std::string> arguments = meridale::commandLineArgumentsUtf8(argc, argv);

  // Answered before anything starts: no display, no window, no hand-over to a running program.
  const meridale::CommandLineRequest request = meridale::readCommandLine(arguments);
  switch (request.action) {
    case meridale::CommandLineRequest::Action::help:
      std::fputs(meridale::commandLineHelp().c_str(), stdout);
      return 0;
    case meridale::CommandLineRequest::Action::version:
      std::fputs(meridale::commandLineVersion().c_str(), stdout);
      return 0;
    case meridale::CommandLineRequest::Action::refuse:
      std::fputs(meridale::commandLineRefusal(request.refused).c_str(), stderr);
      return 2;
    case meridale::CommandLineRequest::Action::run:
      break;
  }

  // The background part that shows reminders while the window is closed: no window, no display.
  if (std::find(arguments.begin(), arguments.end(), kMeridaleReminderAgentArgument) !=
      arguments.end()) {
    QCoreApplication agent(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Meridale"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(meridale::kProductVersion));
    agent.setProperty(kMeridaleProgramPathProperty, QCoreApplication::applicationFilePath());
    return meridale::runReminderAgentModule(meridale::defaultModulePath());
  }

  meridale::settleRasterPainting();
  meridale::settleUpdateRequests();
  // A QApplication, for the tray icon and its menu.
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Meridale"));
  QApplication::setApplicationVersion(QString::fromLatin1(meridale::kProductVersion));
  // The window's class on X11 is the application's name, "Meridale": the desktop entry's
  // StartupWMClass, which ties the window to its launcher.
  QGuiApplication::setDesktopFileName(QString::fromLatin1(meridale::kDesktopFileName));
  // Our own icon (app/window/assets), on the window and in the window list.
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/meridale/program/meridale_icon.svg")));
  // The module starts the background part through this file when the window closes.
  application.setProperty(kMeridaleProgramPathProperty, QCoreApplication::applicationFilePath());

  quitOnSignals();

  // Before the window exists: without a GPU the software scene graph draws sooner.
  meridale::applySceneGraphChoice();

  meridale::HostOptions options;
  options.modulePath = meridale::defaultModulePath();
  options.arguments = std::move(arguments);
  meridale::Host host(std::move(options));
  if (!host.start()) {
    return 1;
  }
  // The loop ends when the window is closed; whatever code it ends with, the program ends with 0.
  QApplication::exec();
  return 0;
}
