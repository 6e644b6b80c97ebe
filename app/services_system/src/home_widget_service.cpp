/*
 * Accepts home widget requests and answers them with log lines only. Background tasks and changed
 * display settings both end in updateHomeWidget. HomeWidgetRefresh puts a timer in between, so
 * that a burst of setting changes leads to one update.
 */
#include "services_system/home_widget_service.h"

#include <box_store/box.h>
#include <services/detached_task.h>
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
    // Other task names do nothing and still give true; false means that an exception was caught.
    if (taskName == "updateWidget") co_await updateHomeWidget("WorkManager Update");
    co_return true;
  } catch (const std::exception& e) {
    TazelLogger::error<HomeWidgetService>("Error in WorkManager callback",
                                          {.error = LogError::of(e)});
    co_return false;
  }
}

HomeWidgetRefresh::HomeWidgetRefresh(std::function<std::shared_ptr<AppManager>()> store)
    : store_(std::move(store)) {
  timer_.setSingleShot(true);
  timer_.setInterval(300);
  // No context object is needed for the captured this: timer_ is a member, and the connection ends
  // with it.
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    // The local pointer keeps the store alive while the update is started; the update itself
    // receives only a raw pointer.
    auto store = store_();
    detachTask(
        std::weak_ptr<AppManager>(store), "widget presentation refresh",
        HomeWidgetService::updateHomeWidget("Widget presentation changed", false, store.get()));
  });
}

void HomeWidgetRefresh::schedule() {
  // Starting a running timer begins its wait again: changes at 0, 100 and 200 ms give one update
  // at about 500 ms.
  timer_.start();
}

void HomeWidgetRefresh::follow(Box& settings, QObject* context) {
  // The callback keeps a bare this, so this object must still exist whenever settings calls it.
  settings.listen(context, [this](const QString&) { schedule(); },
                  {QStringLiteral("use_24_hour_format"), QStringLiteral("use_native_digits"),
                   QStringLiteral("show_zero_for_no_diff"),
                   QStringLiteral("always_show_localized_widget_clock")});
}

}  // namespace meridale
