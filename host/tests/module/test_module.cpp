// A stand-in application module: reports what the host handed over (and the scene graph it
// chose) and does what its first
// argument asks ("refuse": fail to start; "exit-N": end the event loop with code N at once).

#include <QCoreApplication>
#include <QQuickWindow>
#include <QStringList>
#include <QTimer>
#include <cstdio>

#include "main/app_entry.h"

extern "C" Q_DECL_EXPORT bool meridale_app_start(const MeridaleAppStart* start) {
  if (start == nullptr || start->abi != kMeridaleAppAbi) {
    return false;
  }
  QStringList arguments;
  for (int i = 0; i < start->argc; ++i) {
    arguments << QString::fromUtf8(start->argv[i]);
  }
  start->window->setProperty("entryArguments", arguments);
  start->window->setProperty("visibleAtEntry", start->window->isVisible());
  std::printf("arguments:%s\n", qPrintable(arguments.join(QLatin1Char('|'))));
  std::printf("sceneGraph:%s\n", qPrintable(QQuickWindow::sceneGraphBackend()));
  std::fflush(stdout);

  const QString command = arguments.value(0);
  if (command == QLatin1String("refuse")) {
    return false;
  }
  if (command.startsWith(QLatin1String("exit-"))) {
    const int code = command.mid(5).toInt();
    QTimer::singleShot(0, [code] { QCoreApplication::exit(code); });
  }
  return true;
}
