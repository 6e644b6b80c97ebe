/*
 * Sends operation errors to Qt's debug log under one of two categories, so the output of either
 * helper can be filtered separately.
 */
#include "operations/operation_notifier.h"

#include <QLoggingCategory>

namespace meridale {

Q_LOGGING_CATEGORY(asyncOperationLog, "AsyncOperationMixin")
Q_LOGGING_CATEGORY(streamOperationLog, "StreamOperationMixin")

void logOperationError(std::string_view name, const std::string& message,
                       const std::exception_ptr& error,
                       const std::optional<StackTrace>& stackTrace) {
  // Names other than "StreamOperationMixin" fall back to the async category.
  const QLoggingCategory& category =
      name == "StreamOperationMixin" ? streamOperationLog() : asyncOperationLog();
  // Without noquote, Qt would put the strings in quotes and escape their line breaks.
  qCDebug(category).noquote() << QString::fromStdString(message) << "|"
                              << QString::fromStdString(describeError(error))
                              << (stackTrace ? QString::fromStdString(stackTrace->toString())
                                             : QString());
}

}  // namespace meridale
