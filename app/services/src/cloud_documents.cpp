/*
 * Records the outcome of a cloud write once and passes it to its listeners, including those that
 * register after it has settled.
 */
#include "services/cloud_documents.h"

namespace meridale::cloud {

bool isWriteCancellation(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const WriteCancelled&) {
    return true;
  } catch (...) {
    return false;
  }
}

void CloudWrite::onSettled(Listener listener) {
  if (settled_) {
    listener(error_);
    return;
  }
  listeners_.push_back(std::move(listener));
}

void CloudWrite::succeed() {
  settle(nullptr);
}

void CloudWrite::fail(std::exception_ptr error) {
  settle(std::move(error));
}

void CloudWrite::settle(std::exception_ptr error) {
  // The first outcome wins; later calls change nothing.
  if (settled_) return;
  settled_ = true;
  error_ = std::move(error);
  // Moved out before the calls, so a listener may safely register another one, which is then
  // answered at once.
  auto listeners = std::move(listeners_);
  listeners_.clear();
  for (auto& listener : listeners) listener(error_);
}

}  // namespace meridale::cloud
