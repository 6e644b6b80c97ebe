/*
 * Logs a detached task's failure under the task's label; the stack trace is that of this logging
 * call, not of the original throw.
 */
#include "services/detached_task.h"

#include <tazel_logger/tazel_logger.h>

namespace meridale {

void logDetachedTaskFailure(const std::string& label, std::exception_ptr error) {
  TazelLogger::error("A detached task failed", {.error = LogError::of(error),
                                                .stackTrace = StackTrace::current(),
                                                .data = Json{{"task", label}},
                                                .method = "detachTask"});
}

}  // namespace meridale
