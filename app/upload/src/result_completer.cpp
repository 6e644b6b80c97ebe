/*
 * Keeps only the first value, stored before the signal so that resumed waiters, like later callers
 * of future(), find it set.
 */
#include "upload/result_completer.h"

#include <QCoroSignal>

namespace meridale {

void ResultCompleter::complete(const QVariant& value) {
  if (completed_) return;
  completed_ = true;
  value_ = value;
  emit completed(value_);
}

QCoro::Task<QVariant> ResultCompleter::future() {
  if (!completed_) co_await qCoro(this, &ResultCompleter::completed);
  QVariant value = value_;
  co_return value;
}

}  // namespace meridale
