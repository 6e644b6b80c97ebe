#include <QApplication>
#include <QCoreApplication>

#include <QIcon>
#include <algorithm>

#include "host/command_line.h"
#include "host/host.h"
#include "host/scene_graph_choice.h"
#include "host/version.h"
#include "main/app_entry.h"

int main(int argc, char** argv) {
  // Taken before Qt sees them: the application gets every argument, Qt's own options included.
  std::vector<std::string> arguments = meridale::commandLineArgumentsUtf8(argc, argv);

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
  // A QApplication, for the tray icon and its menu.
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Meridale"));
  QApplication::setApplicationVersion(QString::fromLatin1(meridale::kProductVersion));
  // Our own icon (app/window/assets), on the window and in the window list.
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/meridale/program/meridale_icon.svg")));
  // The module starts the background part through this file when the window closes.
  application.setProperty(kMeridaleProgramPathProperty, QCoreApplication::applicationFilePath());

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
