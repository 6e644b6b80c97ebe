#include "main/app_entry.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QtGlobal>

#include "main/entry_arguments.h"
#include "main/program.h"

extern "C" Q_DECL_EXPORT bool meridale_app_start(const MeridaleAppStart* start) {
  if (start == nullptr || start->abi != kMeridaleAppAbi || start->engine == nullptr ||
      start->window == nullptr) {
    return false;
  }
  std::vector<std::string> arguments;
  for (int i = 0; i < start->argc; ++i) {
    arguments.emplace_back(start->argv[i] != nullptr ? start->argv[i] : "");
  }
  meridale::setEntryArguments(std::move(arguments));
  // Lives as long as the engine: it goes with it, before the window and the module.
  auto* program = new meridale::Program(*start->engine, *start->window);
  program->setParent(start->engine);
  return program->start();
}
