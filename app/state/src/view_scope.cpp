/*
 * Keeps one process-wide pointer to the scope that views read, and ends the program with a message
 * when a lookup cannot be met. Installing stores the scope's address without owning it; the
 * destructor goes through remove(), so the pointer does not outlive the scope it names. Type names
 * are demangled where the C++ ABI header exists.
 */
#include "state/view_scope.h"

#include <QMetaObject>
#include <QObject>
#include <QtGlobal>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>

#include <cstdlib>
#endif

namespace meridale {

namespace {
const ViewScope* installedScope = nullptr;
}  // namespace

ViewScope::~ViewScope() {
  remove();
}

void ViewScope::install() {
  installedScope = this;
}

void ViewScope::remove() {
  // A scope already replaced by a later install() must not clear its successor.
  if (installedScope == this) installedScope = nullptr;
}

bool ViewScope::installed() const {
  return installedScope == this;
}

const ViewScope& ViewScope::current(const QString& view, const char* what) {
  if (installedScope == nullptr) {
    qFatal(
        "%s was made while no view scope is installed; it needs %s. The program installs "
        "its scope before it makes the first view.",
        qPrintable(view), demangled(what).c_str());
  }
  return *installedScope;
}

std::string ViewScope::demangled(const char* name) {
#if __has_include(<cxxabi.h>)
  int status = 0;
  char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  if (status == 0 && readable != nullptr) {
    // __cxa_demangle allocates with malloc, so copy the text first and then release the buffer
    // with free.
    std::string result(readable);
    std::free(readable);
    return result;
  }
#endif
  return name;
}

void ViewScope::failMissingMember(const std::string& type, const char* member) {
  qFatal("%s::%s is required by the views but was given empty.", type.c_str(), member);
}

void ViewScope::failNotProvided(const std::string& type, const QString& view) {
  qFatal("%s needs %s, which the installed view scope does not provide.", qPrintable(view),
         type.c_str());
}

QString viewName(const QObject* view) {
  return view != nullptr ? QString::fromLatin1(view->metaObject()->className())
                         : QStringLiteral("A view");
}

}  // namespace meridale
