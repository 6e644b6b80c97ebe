#pragma once

#include <QCoroTask>
#include <QUrl>

#include <optional>
#include <string>

namespace meridale {

class AppManager;

// Hooks for home-screen panels. The desktop has none: the calls log and do nothing.
class HomeWidgetService {
 public:
  HomeWidgetService() = delete;

  static QCoro::Task<void> updateHomeWidget(std::string debugLabel, bool forceClear = false,
                                            AppManager* appManager = nullptr);
  // Never launched from a panel here: none.
  static QCoro::Task<std::optional<QUrl>> initiallyLaunchedFromHomeWidget();
  // The background task of the panels; nothing starts it on the desktop. Answers whether the task
  // was handled.
  static QCoro::Task<bool> onWorkManagerTask(std::string taskName);
};

}  // namespace meridale
