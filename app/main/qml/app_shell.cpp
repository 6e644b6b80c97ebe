#include "app_shell.h"

#include <QJSEngine>

namespace meridale {

AppShell* AppShell::instance() {
  static AppShell* shell = new AppShell();
  return shell;
}

AppShell* AppShell::create(QQmlEngine*, QJSEngine*) {
  QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
  return instance();
}

void AppShell::setRunning() {
  assign(phase_, QStringLiteral("running"));
}

void AppShell::setFailed(const QString& failure) {
  failure_ = failure;
  phase_ = QStringLiteral("failed");
  emit changed();
}

}  // namespace meridale
