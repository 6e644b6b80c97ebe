/*
 * Finds services by a linear scan over their types and, on reset, awaits the disposers one at a
 * time, from the last registered to the first.
 */
#include "state/service_registry.h"

#include <exception>

namespace meridale {

const ServiceRegistry::Entry* ServiceRegistry::find(std::type_index type) const {
  for (const auto& entry : entries_) {
    if (entry.type == type) return &entry;
  }
  return nullptr;
}

QCoro::Task<void> ServiceRegistry::reset() {
  // Unregister first: a service disposed here that looks others up finds none.
  std::vector<Entry> entries = std::move(entries_);
  // A moved-from vector is valid but not necessarily empty, so clear it explicitly.
  entries_.clear();
  std::exception_ptr firstError;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (!it->dispose) continue;
    try {
      auto disposing = it->dispose();
      co_await std::move(disposing);
    } catch (...) {
      if (!firstError) firstError = std::current_exception();
    }
  }
  if (firstError) std::rethrow_exception(firstError);
}

}  // namespace meridale
