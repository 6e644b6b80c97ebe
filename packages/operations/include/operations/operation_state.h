#pragma once

#include <exception>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <variant>

#include <tazel_logger/log_error.h>
#include <tazel_logger/type_name.h>

namespace meridale {

// The text form of an error object.
std::string describeError(const std::exception_ptr& error);

namespace detail {

template <typename T>
concept HasToString = requires(const T& value) {
  { value.toString() } -> std::convertible_to<std::string>;
};
template <typename T>
concept Streamable = requires(std::ostream& out, const T& value) {
  out << value;
};

template <typename T>
std::string describe(const T& value) {
  if constexpr (std::is_convertible_v<const T&, std::string>) {
    return std::string(value);
  } else if constexpr (HasToString<T>) {
    return value.toString();
  } else if constexpr (Streamable<T>) {
    std::ostringstream out;
    out << value;
    return out.str();
  } else {
    return "Instance of '" + std::string(typeName<T>()) + "'";
  }
}

template <typename T>
std::string describe(const std::optional<T>& value) {
  return value ? describe(*value) : "null";
}

}  // namespace detail

// Nothing asked for yet.
template <typename T>
struct IdleOperation {
  std::optional<T> data;
  friend bool operator==(const IdleOperation&, const IdleOperation&) = default;
};

// A load is running; `data` is the previous data when the load keeps it.
template <typename T>
struct LoadingOperation {
  std::optional<T> data;
  friend bool operator==(const LoadingOperation&, const LoadingOperation&) = default;
};

// Loaded. Two successes are equal when their data are; the message does not count.
template <typename T>
struct SuccessOperation {
  T data;
  std::optional<std::string> message;
  friend bool operator==(const SuccessOperation& a, const SuccessOperation& b) {
    return a.data == b.data;
  }
};

// Failed; `data` is the previous data when the load keeps it. Errors compare by identity.
template <typename T>
struct ErrorOperation {
  std::string message;
  std::exception_ptr exception;
  std::optional<StackTrace> stackTrace;
  std::optional<T> data;
  friend bool operator==(const ErrorOperation& a, const ErrorOperation& b) {
    const auto frames = [](const std::optional<StackTrace>& t) {
      return t ? std::optional(t->frames()) : std::nullopt;
    };
    return a.message == b.message && a.exception == b.exception &&
           frames(a.stackTrace) == frames(b.stackTrace) && a.data == b.data;
  }
};

// What a screen shows of an asynchronous load: idle, loading, loaded or failed. Data compare
// with their own equality; data held by pointer therefore compare by identity.
template <typename T>
class OperationState {
 public:
  using Kind =
      std::variant<IdleOperation<T>, LoadingOperation<T>, SuccessOperation<T>, ErrorOperation<T>>;

  OperationState() : kind_(IdleOperation<T>{}) {}
  OperationState(IdleOperation<T> state) : kind_(std::move(state)) {}
  OperationState(LoadingOperation<T> state) : kind_(std::move(state)) {}
  OperationState(SuccessOperation<T> state) : kind_(std::move(state)) {}
  OperationState(ErrorOperation<T> state) : kind_(std::move(state)) {}

  template <typename S>
  bool is() const {
    return std::holds_alternative<S>(kind_);
  }
  template <typename S>
  const S* as() const {
    return std::get_if<S>(&kind_);
  }
  const Kind& kind() const { return kind_; }

  // The data the state carries, or null.
  const T* data() const {
    return std::visit(
        [](const auto& s) -> const T* {
          if constexpr (std::is_same_v<std::decay_t<decltype(s)>, SuccessOperation<T>>) {
            return &s.data;
          } else {
            return s.data ? &*s.data : nullptr;
          }
        },
        kind_);
  }
  bool isLoading() const { return is<LoadingOperation<T>>(); }
  bool isNotIdle() const { return !is<IdleOperation<T>>(); }

  std::string toString() const {
    return std::visit(
        [](const auto& s) -> std::string {
          using S = std::decay_t<decltype(s)>;
          if constexpr (std::is_same_v<S, IdleOperation<T>>) {
            return "IdleOperation(data: " + detail::describe(s.data) + ")";
          } else if constexpr (std::is_same_v<S, LoadingOperation<T>>) {
            return "LoadingOperation(data: " + detail::describe(s.data) + ")";
          } else if constexpr (std::is_same_v<S, SuccessOperation<T>>) {
            return "SuccessOperation(data: " + detail::describe(s.data) +
                   ", message: " + detail::describe(s.message) + ")";
          } else {
            return "ErrorOperation(message: " + s.message +
                   ", exception: " + (s.exception ? describeError(s.exception) : "null") +
                   ", stackTrace: " + (s.stackTrace ? s.stackTrace->toString() : "null") +
                   ", data: " + detail::describe(s.data) + ")";
          }
        },
        kind_);
  }

  friend bool operator==(const OperationState&, const OperationState&) = default;

 private:
  Kind kind_;
};

}  // namespace meridale
