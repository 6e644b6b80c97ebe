/*
 * Picks and builds the printer that suits the place the program runs in. The detected environment
 * selects a JSON printer for a cloud platform, plain lines with a timestamp for CI, or a chain of
 * decorators for a person at a terminal. Each call builds a new printer.
 */
#include "tazel_logger/log_printer_presets.h"

#include <algorithm>

#include "tazel_logger/cloud_json_printer.h"
#include "tazel_logger/composable_printer.h"

namespace meridale {

std::shared_ptr<LogPrinter> LogPrinterPresets::automatic() {
  // Detection runs on the first call and its result is kept, so later changes to the environment
  // go unnoticed.
  static const RuntimeEnvironment environment = EnvironmentDetector().detect();
  return forEnvironment(environment);
}

std::shared_ptr<LogPrinter> LogPrinterPresets::forEnvironment(
    const RuntimeEnvironment& environment) {
  // std::visit needs an overload for each alternative, so a new kind of environment does not
  // compile until it is given a printer here.
  struct Visitor {
    std::shared_ptr<LogPrinter> operator()(GcpEnvironment) const { return gcp(); }
    std::shared_ptr<LogPrinter> operator()(AwsEnvironment) const { return aws(); }
    std::shared_ptr<LogPrinter> operator()(AzureEnvironment) const { return azure(); }
    std::shared_ptr<LogPrinter> operator()(CiEnvironment) const { return ci(); }
    std::shared_ptr<LogPrinter> operator()(const HumanEnvironment& human) const {
      return LogPrinterPresets::human(human.capabilities);
    }
  };
  return std::visit(Visitor{}, environment);
}

std::shared_ptr<LogPrinter> LogPrinterPresets::human(const TerminalCapabilities& capabilities) {
  const bool box = capabilities.ansi && capabilities.tty;
  const int width = std::clamp(capabilities.width.value_or(defaultWidth), minWidth, maxWidth);
  // The list depends on the terminal. ANSI on a tty gives emoji, box, colour and prefix; ANSI
  // without a tty leaves out the box; no ANSI gives timestamp, emoji and prefix.
  LogDecorators decorators;
  if (!capabilities.ansi) decorators.push_back(std::make_shared<TimestampDecorator>());
  decorators.push_back(std::make_shared<EmojiDecorator>());
  if (box) decorators.push_back(std::make_shared<BoxDecorator>(width));
  if (capabilities.ansi) decorators.push_back(std::make_shared<AnsiColorDecorator>());
  decorators.push_back(std::make_shared<PrefixDecorator>());
  return std::make_shared<ComposablePrinter>(std::move(decorators));
}

std::shared_ptr<LogPrinter> LogPrinterPresets::ci() {
  return std::make_shared<ComposablePrinter>(
      LogDecorators{std::make_shared<TimestampDecorator>(), std::make_shared<PrefixDecorator>()});
}

std::shared_ptr<LogPrinter> LogPrinterPresets::gcp() {
  return std::make_shared<GcpJsonPrinter>(printToStdout);
}
std::shared_ptr<LogPrinter> LogPrinterPresets::aws() {
  return std::make_shared<AwsJsonPrinter>(printToStdout);
}
std::shared_ptr<LogPrinter> LogPrinterPresets::azure() {
  return std::make_shared<AzureJsonPrinter>(printToStdout);
}

}  // namespace meridale
