#pragma once

#include <QFuture>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frames/frame_scheduler.h"

#include <QQuickItem>

namespace meridale {

class OnboardingManager;

// The developer log of the sign posts (off unless asked for with QT_LOGGING_RULES).
Q_DECLARE_LOGGING_CATEGORY(lcSignPosts)

// What the sign posts need of the user's onboarding record.
class SignPostRecords {
 public:
  virtual ~SignPostRecords() = default;
  // The record's one load; completes also when it failed.
  virtual QFuture<void> initialized() = 0;
  virtual bool shouldShowSign(const std::string& id) const = 0;
  virtual void markSignAsShown(const std::string& id) = 0;
};

// The records of the signed-in user, kept by the onboarding manager.
class OnboardingSignRecords : public SignPostRecords {
 public:
  explicit OnboardingSignRecords(std::shared_ptr<OnboardingManager> manager);
  QFuture<void> initialized() override;
  bool shouldShowSign(const std::string& id) const override;
  void markSignAsShown(const std::string& id) override;

 private:
  std::shared_ptr<OnboardingManager> manager_;
};

// One tutorial sign: its id, the control it rings, what happens once it is acknowledged (none:
// the whole queue is dismissed), and its entry on screen once it has one.
struct Sign {
  QString id;
  QPointer<QQuickItem> post;
  std::function<void()> onDismiss;
  QPointer<QQuickItem> entry;
};
using SignRef = std::shared_ptr<Sign>;

// The signs of one page: a queue shown one after another by themselves, a store shown only on
// request, and the sign on screen. A sign that is acknowledged, advanced past or dismissed with
// the queue counts as shown and is recorded; one whose control vanished is discontinued and
// comes back on a later visit.
class SignPostOverlayState : public QObject {
  Q_OBJECT

 public:
  using Duration = std::chrono::milliseconds;
  using RecordsSource = std::function<std::shared_ptr<SignPostRecords>()>;
  // Puts a sign's entry on screen / takes it off.
  struct Host {
    std::function<void(const SignRef&)> insert;
    std::function<void(const SignRef&)> remove;
    std::function<bool()> mounted;
  };

  SignPostOverlayState(RecordsSource records, Host host, FrameScheduler* scheduler = nullptr,
                       QObject* parent = nullptr);

  void queueSign(SignRef sign, Duration delay = Duration(1000), bool insertImmediately = true);
  void storeSign(SignRef sign);
  void showSign(const QString& id);
  void nextSign();
  void discontinueCurrentSign();
  void dismissQueue();

  const std::vector<SignRef>& queue() const { return queue_; }
  const std::vector<SignRef>& store() const { return store_; }
  const SignRef& currentSign() const { return current_; }
  FrameScheduler& scheduler() const;

 signals:
  void currentSignChanged();

 private:
  SignPostRecords* records();
  // Runs `then` once the record has been loaded (at once when it already is).
  void whenLoaded(std::function<void()> then);
  void dismissSign(const SignRef& sign);
  void insertSign(const SignRef& sign);
  void setCurrent(SignRef sign);

  RecordsSource recordsSource_;
  std::shared_ptr<SignPostRecords> records_;
  Host host_;
  QPointer<FrameScheduler> scheduler_;
  std::vector<SignRef> queue_;
  std::vector<SignRef> store_;
  // A sign asked for while the records loaded and not stored yet: it shows once stored.
  QString awaitedSign_;
  SignRef current_;
};

}  // namespace meridale
