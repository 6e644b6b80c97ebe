#pragma once

#include <QProperty>

#include <string>
#include <utility>

namespace meridale {

// One observable field of a store, named after its class and field ("_AppManager._uid"). Reads
// inside a computed value or a reaction register the dependency; a write notifies only when
// the new value differs from the old one.
template <typename T>
class Atom {
 public:
  explicit Atom(std::string name, T initial = T{})
      : name_(std::move(name)), property_(std::move(initial)) {}
  Atom(const Atom&) = delete;
  Atom& operator=(const Atom&) = delete;

  const std::string& name() const { return name_; }
  // A reference for records and lists (no copy per read), a value for small types.
  typename QProperty<T>::parameter_type value() const { return property_.value(); }
  // Whether the write changed the value (and so notified).
  bool set(T value) {
    if (property_.value() == value) return false;
    property_.setValue(std::move(value));
    return true;
  }
  QBindable<T> bindable() { return QBindable<T>(&property_); }

 private:
  std::string name_;
  QProperty<T> property_;
};

}  // namespace meridale
