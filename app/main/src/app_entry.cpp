#include "main/app_entry.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QtGlobal>

#include <string_view>

#include <box_store/box_store_files.h>
#include <notifications/reminder_delivery.h>
#include <tazel_logger/tazel_logger.h>

#include "main/entry_arguments.h"
#include "main/program.h"

static_assert(std::string_view(kMeridaleProgramPathProperty) ==
              std::string_view(meridale::kProgramPathProperty));
static_assert(std::string_view(kMeridaleReminderAgentArgument) ==
              std::string_view(meridale::kReminderAgentArgument));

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

extern "C" Q_DECL_EXPORT int meridale_reminder_agent() {
  // Silent like the window program: warnings and errors go to crash reporting only.
  meridale::TazelLogger::init(meridale::LogMode::silent);
  return meridale::runReminderAgent(meridale::programBoxStorePath());
}
