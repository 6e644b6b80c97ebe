/*
 * Turns a captured exception into text by rethrowing it and catching by type; a null pointer gives
 * "null", an unmatched type "Unknown error".
 */
#include "operations/operation_state.h"

namespace meridale {

std::string describeError(const std::exception_ptr& error) {
  if (!error) return "null";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (const std::string& text) {
    return text;
  } catch (const char* text) {
    return text;
  } catch (...) {
    return "Unknown error";
  }
}

}  // namespace meridale
