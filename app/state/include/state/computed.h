#pragma once

#include <QProperty>

#include <functional>
#include <string>
#include <utility>

namespace meridale {

// A derived value of a store, named after its class and getter ("_AppManager.entities"). It is
// cached and recomputed only when an atom or computed value that it read has changed; its
// observers hear of it only when the result differs.
template <typename T>
class Computed {
 public:
  Computed(std::string name, std::function<T()> compute) : name_(std::move(name)) {
    property_.setBinding(std::move(compute));
  }
  Computed(const Computed&) = delete;
  Computed& operator=(const Computed&) = delete;

  const std::string& name() const { return name_; }
  T value() const { return property_.value(); }
  QBindable<T> bindable() { return QBindable<T>(&property_); }

 private:
  std::string name_;
  QProperty<T> property_;
};

}  // namespace meridale
