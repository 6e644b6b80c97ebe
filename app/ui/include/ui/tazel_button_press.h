#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

#include "frames/frame_scheduler.h"

namespace meridale {

// The press handler of the call-to-action buttons. It ignores presses while loading, gives a
// click haptic when asked, calls the action, and when the action's work (a promise from QML, a
// task from C++) is still running 100 ms later shows the spinner (`busy`) until it ends. A quick
// action never shows one. The work's error is not caught: it reaches the unhandled-async-error
// hook. `loading`, when set (not undefined), decides the loading look and the ignoring instead.
class TazelButtonPress : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QJSValue action READ action WRITE setAction NOTIFY actionChanged)
  Q_PROPERTY(bool enabled READ enabled NOTIFY actionChanged)
  Q_PROPERTY(QVariant loading READ loading WRITE setLoading NOTIFY loadingChanged)
  Q_PROPERTY(
      bool hapticFeedback READ hapticFeedback WRITE setHapticFeedback NOTIFY hapticFeedbackChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY loadingChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)

 public:
  static constexpr auto kSpinnerDelay = std::chrono::milliseconds(100);
  // A C++ action: no task when it has nothing to wait for.
  using TaskAction = std::function<std::optional<QCoro::Task<void>>()>;

  explicit TazelButtonPress(QObject* parent = nullptr);
  ~TazelButtonPress() override;

  void setScheduler(FrameScheduler* scheduler) { scheduler_ = scheduler; }
  void setTaskAction(TaskAction action);

  QJSValue action() const { return action_; }
  void setAction(const QJSValue& action);
  bool enabled() const { return action_.isCallable() || static_cast<bool>(taskAction_); }
  QVariant loading() const { return loading_; }
  void setLoading(const QVariant& loading);
  bool hapticFeedback() const { return haptic_; }
  void setHapticFeedback(bool on);
  bool busy() const { return busy_; }
  bool isLoading() const;

  Q_INVOKABLE void handlePress();

 signals:
  void actionChanged();
  void loadingChanged();
  void hapticFeedbackChanged();
  // Each haptic click given.
  void hapticGiven();

 private:
  void setBusy(bool busy);
  FrameScheduler& scheduler() const;

  QJSValue action_;
  TaskAction taskAction_;
  QVariant loading_;
  bool haptic_ = false;
  bool busy_ = false;
  QPointer<FrameScheduler> scheduler_;
  std::vector<FrameScheduler::CallbackId> delays_;
};

}  // namespace meridale
