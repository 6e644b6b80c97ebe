#pragma once

#include <QString>

#include <concepts>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

class QObject;

namespace meridale {

// The services of one area's views, as one struct: every member is required, and missing()
// names the first one left empty (nullptr when all are set).
template <typename T>
concept ViewServicesStruct = std::copy_constructible<T> && requires(const T& services) {
  { services.missing() } -> std::convertible_to<const char*>;
};

// Everything the views of a program may ask for, by area: the program provides each area's
// services here once, installs the scope before the first view is made and removes it when it
// ends. A view state reads its area's with viewServices<T>(this).
//
// Nothing here is optional: providing a struct with an empty member, or a view asking for
// services nobody provided, ends the program with a message naming the member (or the struct)
// and the view. A service the program forgets thus fails the first time its view is made
// (the self-test makes every view), not quietly later.
class ViewScope {
 public:
  ViewScope() = default;
  ~ViewScope();
  ViewScope(const ViewScope&) = delete;
  ViewScope& operator=(const ViewScope&) = delete;

  // Adds the area's services, or replaces them (tests give their own).
  template <ViewServicesStruct T>
  void provide(T services) {
    if (const char* member = services.missing()) failMissingMember(typeName<T>(), member);
    entries_[std::type_index(typeid(T))] = std::make_shared<const T>(std::move(services));
  }

  // Takes the area's services back (a test whose services end with it).
  template <ViewServicesStruct T>
  void withdraw() {
    entries_.erase(std::type_index(typeid(T)));
  }

  template <ViewServicesStruct T>
  bool provides() const {
    return entries_.contains(std::type_index(typeid(T)));
  }

  // Ends the program when the area's services were not provided.
  template <ViewServicesStruct T>
  const T& get(const QString& view) const {
    auto found = entries_.find(std::type_index(typeid(T)));
    if (found == entries_.end()) failNotProvided(typeName<T>(), view);
    return *static_cast<const T*>(found->second.get());
  }

  // The scope views read from now on (one at a time); remove() leaves none, as does the
  // scope's end.
  void install();
  void remove();
  bool installed() const;

  // The installed scope; ends the program, naming `view` and `what`, when none is installed.
  static const ViewScope& current(const QString& view, const char* what);

 private:
  template <typename T>
  static std::string typeName() {
    return demangled(typeid(T).name());
  }
  static std::string demangled(const char* name);
  [[noreturn]] static void failMissingMember(const std::string& type, const char* member);
  [[noreturn]] static void failNotProvided(const std::string& type, const QString& view);

  std::unordered_map<std::type_index, std::shared_ptr<const void>> entries_;
};

// The class name of a view, for the messages above.
QString viewName(const QObject* view);

// The one way a view reaches its area's services: those of the installed scope.
template <ViewServicesStruct T>
const T& viewServices(const QObject* view) {
  const QString name = viewName(view);
  return ViewScope::current(name, typeid(T).name()).template get<T>(name);
}

// The same for views that are not objects themselves; `view` names the asking class.
template <ViewServicesStruct T>
const T& viewServices(const char* view) {
  const QString name = QString::fromLatin1(view);
  return ViewScope::current(name, typeid(T).name()).template get<T>(name);
}

}  // namespace meridale
