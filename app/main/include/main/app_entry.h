#pragma once

// The one entry of the application module, looked up by name by the host. Both sides are built
// by the same compiler, so the Qt types travel as plain pointers.

class QQmlEngine;
class QQuickWindow;

// Raised whenever the struct below changes shape.
inline constexpr int kMeridaleAppAbi = 1;

extern "C" {

struct MeridaleAppStart {
  int abi;               // kMeridaleAppAbi of the host
  QQmlEngine* engine;    // owned by the host, platform services already registered
  QQuickWindow* window;  // owned by the host, created and still hidden
  int argc;              // the program's arguments after its own name, as UTF-8
  const char* const* argv;
};

// Returns false when the module cannot build its view; the host then ends with exit code 1.
using MeridaleAppEntry = bool (*)(const MeridaleAppStart*);
}

inline constexpr char kMeridaleAppEntrySymbol[] = "meridale_app_start";
