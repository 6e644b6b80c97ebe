#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

namespace meridale {

// The unqualified name of a class as the logger shows it ("AppManager"), computed at compile
// time; `void` stands for a call that names no class and gives "dynamic".
template <typename T>
constexpr std::string_view typeName() {
  if constexpr (std::is_void_v<T>) {
    return "dynamic";
  } else {
    std::string_view name = __PRETTY_FUNCTION__;
    // g++: "constexpr std::string_view meridale::typeName() [with T = ns::Name; ...]"
    const auto start = name.find("T = ") + 4;
    auto end = name.find_first_of(";]", start);
    name = name.substr(start, end - start);
    const auto templ = name.find('<');
    const auto lastColon = name.substr(0, templ).rfind("::");
    if (lastColon != std::string_view::npos) name.remove_prefix(lastColon + 2);
    return name;
  }
}

// The same name fixed at compile time, so a log call pays nothing for it.
template <typename T>
inline constexpr std::string_view typeNameOf = typeName<T>();

// A symbol or type name as the compiler's ABI demangles it, or `mangled` itself when it cannot.
std::string demangle(const char* mangled);

// The unqualified name of an object's class at run time ("SharedPreferencesBackend").
std::string runtimeTypeName(const std::type_info& type);

}  // namespace meridale
