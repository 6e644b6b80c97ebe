#pragma once

#include <QString>
#include <exception>
#include <functional>

namespace meridale {

// Where an error that escapes a callback of a view goes, so that no event handler ever throws.
// By default it is logged as "Unhandled async error: <what>"; tests may put their own hook.
using UnhandledAsyncErrorHook = std::function<void(const QString& what)>;
void setUnhandledAsyncErrorHook(UnhandledAsyncErrorHook hook);
void reportUnhandledAsyncError(const QString& what);
void reportUnhandledAsyncError(std::exception_ptr error);

}  // namespace meridale
