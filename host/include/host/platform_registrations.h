#pragma once

#include <functional>
#include <string>
#include <vector>

class QQmlEngine;

namespace meridale {

// One platform service as the application module reaches it through the engine.
struct PlatformRegistration {
  std::string name;
  // Returns false (or throws) when the service cannot be registered.
  std::function<bool(QQmlEngine&)> registerWith;
};

// Every platform service of the program, in the order they are registered.
std::vector<PlatformRegistration> platformRegistrations();

// Registers each service in order. A failing one is logged by name and the rest still run; the
// names of the failed ones are returned.
std::vector<std::string> registerPlatformServices(
    QQmlEngine& engine, const std::vector<PlatformRegistration>& registrations);

}  // namespace meridale
