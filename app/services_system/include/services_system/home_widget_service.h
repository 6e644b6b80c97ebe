#pragma once

#include <QCoroTask>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QObject;

namespace meridale {

class AppManager;
class Box;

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

// The panels' presentation refreshed once a burst of changes to what they show (the language, the
// clock settings) has settled, for whichever store is current then.
class HomeWidgetRefresh {
 public:
  explicit HomeWidgetRefresh(std::function<std::shared_ptr<AppManager>()> store);

  // A refresh a moment from now; a later call moves it.
  void schedule();
  // Schedules one at every change of a setting the panels show, while `context` lives.
  void follow(Box& settings, QObject* context);
  void stop() { timer_.stop(); }

 private:
  std::function<std::shared_ptr<AppManager>()> store_;
  QTimer timer_;
};

}  // namespace meridale
