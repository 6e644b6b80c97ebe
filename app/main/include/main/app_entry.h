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

// The entry of the program's background part (`meridale --reminders`): no window, no engine, on
// the host's QCoreApplication; runs its own event loop and gives the exit code.
extern "C" {
using MeridaleReminderAgentEntry = int (*)();
}
inline constexpr char kMeridaleReminderAgentSymbol[] = "meridale_reminder_agent";
// The argument that asks for the background part.
inline constexpr char kMeridaleReminderAgentArgument[] = "--reminders";
// The application property through which the program names its own file; the module starts
// the background part and writes its login entry only when it is set.
inline constexpr char kMeridaleProgramPathProperty[] = "meridaleProgramPath";
