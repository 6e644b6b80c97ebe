#pragma once

#include <QCoroTask>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace meridale {

// The owner of the long-lived services: each is created by the start-up, registered once under
// its type, fetched by whoever needs it, and disposed when the registry is reset.
class ServiceRegistry {
 public:
  using Disposer = std::function<QCoro::Task<void>()>;

  // StateError-like std::logic_error when a service of that type is already registered.
  template <typename T>
  void registerSingleton(std::shared_ptr<T> service, Disposer dispose = {}) {
    const std::type_index type(typeid(T));
    if (find(type) != nullptr) {
      throw std::logic_error(std::string("Service already registered: ") + typeid(T).name());
    }
    entries_.push_back(Entry{type, std::move(service), std::move(dispose)});
  }

  // The same, ended by its own `release` member (a task, or a plain call) when the registry is
  // reset.
  template <typename T, typename Result>
  void registerSingleton(std::shared_ptr<T> service, Result (T::*release)()) {
    Disposer dispose = [service, release]() -> QCoro::Task<void> {
      if constexpr (std::is_void_v<Result>) {
        ((*service).*release)();
      } else {
        co_await ((*service).*release)();
      }
      co_return;
    };
    registerSingleton(std::move(service), std::move(dispose));
  }

  template <typename T>
  bool isRegistered() const {
    return find(std::type_index(typeid(T))) != nullptr;
  }

  // Throws std::logic_error when nothing of that type is registered.
  template <typename T>
  std::shared_ptr<T> get() const {
    const Entry* entry = find(std::type_index(typeid(T)));
    if (entry == nullptr) {
      throw std::logic_error(std::string("Service not registered: ") + typeid(T).name());
    }
    return std::static_pointer_cast<T>(entry->service);
  }

  // The service of that type, or none while nothing of that type is registered.
  template <typename T>
  std::shared_ptr<T> find() const {
    const Entry* entry = find(std::type_index(typeid(T)));
    return entry != nullptr ? std::static_pointer_cast<T>(entry->service) : nullptr;
  }

  // Disposes every service, the last registered first, and unregisters them all. A disposer
  // that throws does not keep the others from being disposed; the first error is rethrown.
  QCoro::Task<void> reset();

 private:
  struct Entry {
    std::type_index type;
    std::shared_ptr<void> service;
    Disposer dispose;
  };
  const Entry* find(std::type_index type) const;

  std::vector<Entry> entries_;
};

}  // namespace meridale
