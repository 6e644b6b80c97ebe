#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QJSValue>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

#include "frames/frame_scheduler.h"

namespace meridale {

// The state of an async button: idle, then loading while its operation runs, then success or
// error for two seconds, then idle again. Each run and each two-second delay belongs to one
// generation; a new run, a new operation or the button's removal starts another, so a result or
// a delay of an older generation changes nothing (a slow run of an operation that was replaced
// cannot end the new one's run or cut its marks short). Errors the operation throws reach the
// unhandled-async-error hook after the state changes.
class TazelAsyncButtonState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QJSValue action READ action WRITE setAction NOTIFY actionChanged)
  Q_PROPERTY(State state READ state NOTIFY stateChanged)
  Q_PROPERTY(bool hasOperation READ hasOperation NOTIFY actionChanged)

 public:
  enum class State { Idle, Loading, Success, Error };
  Q_ENUM(State)
  using Operation = std::function<QCoro::Task<std::optional<bool>>()>;

  static constexpr auto kResetDelay = std::chrono::seconds(2);

  explicit TazelAsyncButtonState(QObject* parent = nullptr);
  ~TazelAsyncButtonState() override;

  void setScheduler(FrameScheduler* scheduler) { scheduler_ = scheduler; }

  // A C++ operation; every call counts as a new one.
  void setOperation(Operation operation);
  QJSValue action() const { return action_; }
  // A QML operation (a function returning a promise of a bool); a different function is a new
  // operation.
  void setAction(const QJSValue& action);
  bool hasOperation() const { return action_.isCallable() || static_cast<bool>(operation_); }

  State state() const { return state_; }

  // Starts one run; only while idle.
  Q_INVOKABLE void trigger();

 signals:
  void actionChanged();
  void stateChanged();

 private:
  void newOperation();
  void finish(unsigned generation, std::optional<bool> result, std::optional<QString> error);
  void resetTimer(unsigned generation);
  void setState(State state);
  FrameScheduler& scheduler() const;

  QJSValue action_;
  Operation operation_;
  State state_ = State::Idle;
  unsigned generation_ = 0;
  QPointer<FrameScheduler> scheduler_;
  std::vector<FrameScheduler::CallbackId> timers_;
};

}  // namespace meridale
