#include "tazel_logger/qt_messages.h"

#include <string>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QtGlobal>

#include "tazel_logger/tazel_logger.h"

namespace meridale {

namespace {

QtMessageHandler previousHandler = nullptr;
QThread* loggingThread = nullptr;
thread_local bool handling = false;

void logOnThisThread(QtMsgType type, const std::string& category, const std::string& text) {
  // The program's own categories are quiet below their default level unless QT_LOGGING_RULES
  // turns them on: what gets here was asked for, and goes to the user's log as it is.
  if ((type == QtDebugMsg || type == QtInfoMsg) && category.rfind("meridale.", 0) == 0) {
    TazelLogger::diagnosticEntry(category, type == QtDebugMsg ? LogLevel::debug : LogLevel::info,
                                 text);
  }
  switch (type) {
    case QtDebugMsg:
      TazelLogger::entry(category, LogLevel::debug, text, {});
      break;
    case QtInfoMsg:
      TazelLogger::entry(category, LogLevel::info, text, {});
      break;
    case QtWarningMsg:
      TazelLogger::entry(category, LogLevel::warning, text, {});
      break;
    case QtCriticalMsg:
    case QtFatalMsg:
      TazelLogger::errorEntry(category, text, {});
      break;
  }
}

void handleQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // A message raised while one is being logged, or one that ends the program, also goes to Qt's
  // own output so it is never lost.
  if (handling || type == QtFatalMsg) {
    if (previousHandler) previousHandler(type, context, message);
    if (handling) return;
  }
  const std::string category = context.category ? context.category : "default";
  const std::string text = message.toStdString();
  if (QThread::currentThread() != loggingThread && QCoreApplication::instance() != nullptr &&
      type != QtFatalMsg) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [type, category, text] {
          handling = true;
          logOnThisThread(type, category, text);
          handling = false;
        },
        Qt::QueuedConnection);
    return;
  }
  handling = true;
  logOnThisThread(type, category, text);
  handling = false;
}

}  // namespace

void installQtMessageHandler() {
  if (loggingThread != nullptr) return;
  loggingThread = QThread::currentThread();
  previousHandler = qInstallMessageHandler(handleQtMessage);
}

}  // namespace meridale
