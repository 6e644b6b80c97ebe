/*
 * Builds an ordered list of named registrations and runs them against a QML engine. The runner
 * takes the entries in list order, and one that fails doesn't stop those after it. The names of
 * the failed ones go back to the caller in that same order, so an empty result means that all
 * succeeded.
 */
#include "host/platform_registrations.h"

#include <QDebug>
#include <exception>

namespace meridale {

namespace {
// A service whose layer has nothing to hand to the engine yet keeps its place in the order.
bool nothingToRegister(QQmlEngine&) {
  return true;
}
}  // namespace

std::vector<PlatformRegistration> platformRegistrations() {
  const char* const names[] = {
      "application links",  "updates",         "document database", "web sign-in",
      "file dialogs",       "authentication",  "cloud core",        "file storage",
      "time-zone changes",  "time zones",      "engine context",    "permissions",
      "screen information", "crash reporting", "share sheet",       "clipboard and drops",
      "second tray",        "system tray",     "link launching",    "window management",
  };
  std::vector<PlatformRegistration> registrations;
  for (const char* name : names) {
    registrations.push_back({name, nothingToRegister});
  }
  return registrations;
}

std::vector<std::string> registerPlatformServices(
    QQmlEngine& engine, const std::vector<PlatformRegistration>& registrations) {
  std::vector<std::string> failed;
  for (const PlatformRegistration& registration : registrations) {
    QString reason;
    // Stays false when the call throws, so an exception and a returned false are handled alike
    // below.
    bool ok = false;
    try {
      // An empty callable is not called and counts as a failure.
      ok = registration.registerWith && registration.registerWith(engine);
    } catch (const std::exception& error) {
      reason = QString::fromUtf8(error.what());
    } catch (...) {
      reason = QStringLiteral("unknown error");
    }
    if (!ok) {
      // A returned false leaves no reason, so the message then ends at "failed".
      qWarning().noquote() << "Registering the platform service" << registration.name.c_str()
                           << "failed" << (reason.isEmpty() ? QString() : ": " + reason);
      failed.push_back(registration.name);
    }
  }
  return failed;
}

}  // namespace meridale
