/*
 * Sets up logging and crash reporting for the process in one call: the logger first, then the file
 * its diagnostics go to, then the crash reporter with the application's version.
 */
#include "process_diagnostics.h"

#include <QCoreApplication>

#include <memory>

#include <crash_reporting/crash_envelope_sender.h>
#include <tazel_logger/diagnostic_log.h>
#include <tazel_logger/tazel_logger.h>

#include "crash_build_settings.h"

namespace meridale {

void startProcessDiagnostics() {
  TazelLogger::init(LogMode::silent, false);
  TazelLogger::setDiagnosticSink(std::make_shared<DiagnosticLog>(DiagnosticLog::defaultPath()));
  installCrashReporting(configuredCrashReportingDsn(MERIDALE_CRASH_REPORTING_DSN_SETTING),
                        QCoreApplication::applicationVersion().toStdString());
}

}  // namespace meridale
