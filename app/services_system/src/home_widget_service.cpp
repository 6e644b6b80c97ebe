#include "services_system/home_widget_service.h"

#include <tazel_logger/tazel_logger.h>

namespace meridale {

QCoro::Task<void> HomeWidgetService::updateHomeWidget(std::string debugLabel, bool, AppManager*) {
  TazelLogger::debug<HomeWidgetService>(
      "HomeWidgetService.updateHomeWidget called with debugLabel: " + debugLabel);
  co_return;
}

QCoro::Task<std::optional<QUrl>> HomeWidgetService::initiallyLaunchedFromHomeWidget() {
  co_return std::nullopt;
}

QCoro::Task<bool> HomeWidgetService::onWorkManagerTask(std::string taskName) {
  try {
    TazelLogger::debug<HomeWidgetService>("WorkManager task triggered: " + taskName);
    if (taskName == "updateWidget") co_await updateHomeWidget("WorkManager Update");
    co_return true;
  } catch (const std::exception& e) {
    TazelLogger::error<HomeWidgetService>("Error in WorkManager callback",
                                          {.error = LogError::of(e)});
    co_return false;
  }
}

}  // namespace meridale
