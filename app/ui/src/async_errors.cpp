/*
 * Sends the text of an unhandled asynchronous error to an installed hook, or to the Qt warning log
 * when none is set; exceptions are turned into text first.
 */
#include "ui/async_errors.h"

#include <QDebug>

namespace meridale {
namespace {

// Built on first use, so a hook can be set during static initialisation.
UnhandledAsyncErrorHook& hook() {
  static UnhandledAsyncErrorHook instance;
  return instance;
}

}  // namespace

void setUnhandledAsyncErrorHook(UnhandledAsyncErrorHook newHook) {
  hook() = std::move(newHook);
}

void reportUnhandledAsyncError(const QString& what) {
  if (hook()) {
    hook()(what);
  } else {
    qWarning().noquote() << "Unhandled async error:" << what;
  }
}

// The pointer must hold an exception, since rethrowing a null one is undefined.
void reportUnhandledAsyncError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    reportUnhandledAsyncError(QString::fromUtf8(e.what()));
  } catch (...) {
    reportUnhandledAsyncError(QStringLiteral("unknown exception"));
  }
}

}  // namespace meridale
