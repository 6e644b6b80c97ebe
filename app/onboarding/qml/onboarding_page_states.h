#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariant>

#include <memory>

#include "onboarding/onboarding_context.h"
#include "onboarding/verify_email_controller.h"

class QQuickItem;

namespace meridale {

// `OnboardingContext` in the views.
struct OnboardingContextForeign {
  Q_GADGET
  QML_FOREIGN(meridale::OnboardingContext)
  QML_NAMED_ELEMENT(OnboardingContext)
  QML_SINGLETON

 public:
  static OnboardingContext* create(QQmlEngine*, QJSEngine*);
};

// Common to the page states: the page asks them to navigate (`navigate`, the location is
// replaced) and to show a snack bar; once disposed they do neither.
class OnboardingPageState : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  bool mounted() const { return mounted_; }
  Q_INVOKABLE void dispose() { mounted_ = false; }

 signals:
  void navigate(const QString& route);
  void snack(const QString& message);

 protected:
  void go(const QString& route) {
    if (mounted_) emit navigate(route);
  }
  void showSnack(const QString& message) {
    if (mounted_) emit snack(message);
  }
  OnboardingContext& context() const { return *OnboardingContext::instance(); }

 private:
  bool mounted_ = true;
};

// The internet-required page: waits for the server configuration and goes on to "/welcome"
// exactly once, through the change notification or a retry, whichever comes first.
class InternetRequiredState : public OnboardingPageState {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool showOfflineNotice READ showOfflineNotice NOTIFY changed)
  Q_PROPERTY(bool isRetrying READ isRetrying NOTIFY changed)
  Q_PROPERTY(bool hasProceeded READ hasProceeded NOTIFY changed)

 public:
  explicit InternetRequiredState(QObject* parent = nullptr);
  bool showOfflineNotice() const { return showOfflineNotice_; }
  bool isRetrying() const { return isRetrying_; }
  bool hasProceeded() const { return hasProceeded_; }

  // Set-up: true when the configuration is already known (the page proceeds after its first
  // frame); otherwise the page starts its 5 s splash timer.
  Q_INVOKABLE bool start();
  Q_INVOKABLE void splashElapsed();
  Q_INVOKABLE void proceed();
  // "Try again": one fetch at a time.
  Q_INVOKABLE void retry();
  QCoro::Task<void> runRetry();

 signals:
  void changed();

 private:
  void onConfigsChanged();
  bool showOfflineNotice_ = false;
  bool isRetrying_ = false;
  bool hasProceeded_ = false;
};

// The tray step: move the window into the tray or back, one change at a time.
class SystemTrayStepState : public OnboardingPageState {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool inTrayMode READ inTrayMode NOTIFY changed)
  Q_PROPERTY(bool hasAnswered READ hasAnswered NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString message READ message NOTIFY changed)

 public:
  explicit SystemTrayStepState(QObject* parent = nullptr);
  bool inTrayMode() const { return inTrayMode_; }
  bool hasAnswered() const { return hasAnswered_; }
  bool busy() const { return busy_; }
  QString message() const;

  // Set-up; true when the window is already in the tray (the page switches the sky's look after
  // its first frame).
  Q_INVOKABLE bool start();
  // The sky's look around `page` follows the window's mode.
  Q_INVOKABLE void switchSky(QQuickItem* page, bool alternate);
  Q_INVOKABLE void setTrayMode(bool show, QQuickItem* page);
  QCoro::Task<void> runSetTrayMode(bool show, QPointer<QQuickItem> page);
  Q_INVOKABLE void next();

 signals:
  void changed();

 private:
  bool inTrayMode_ = false;
  bool hasAnswered_ = false;
  bool busy_ = false;
};

// The migration page's "Migrate".
class MigrationState : public OnboardingPageState {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)

 public:
  using OnboardingPageState::OnboardingPageState;
  bool isLoading() const { return isLoading_; }
  Q_INVOKABLE void migrate();

 signals:
  void changed();

 private:
  bool isLoading_ = false;
};

// The sign-in page's work after the kit reports: the completing step, the consent row and
// what the user sees of a failure.
class SignInPageState : public OnboardingPageState {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool signingIn READ signingIn NOTIFY changed)
  Q_PROPERTY(bool completing READ completing NOTIFY changed)
  Q_PROPERTY(bool consent READ consent WRITE setConsent NOTIFY changed)

 public:
  // As the kit's flow states (SignInKit.FlowState).
  enum Event { Idle, SigningIn, SigningUp, SignedIn, UserCreated, CredentialLinked, Failed };
  Q_ENUM(Event)

  explicit SignInPageState(QObject* parent = nullptr);
  bool signingIn() const { return signingIn_; }
  bool completing() const { return completing_; }
  bool consent() const { return consent_; }
  void setConsent(bool value);
  Q_INVOKABLE void toggleConsent() { setConsent(!consent_); }

  // A state the kit reported; `registering`: the form was registering or linking.
  Q_INVOKABLE void report(int event, const QString& errorText, bool registering);
  // The forgot-password link: false while completing.
  Q_INVOKABLE bool forgotPassword();
  // The back button: false while signing in or completing.
  Q_INVOKABLE bool canGoBack() const { return !signingIn_ && !completing_; }
  QCoro::Task<void> next(bool isAnonymousLink);

 signals:
  void changed();
  // The account-linked dialog; the page goes to "account" once it is closed.
  void linked();

 private:
  void setSigningIn(bool value);
  bool signingIn_ = false;
  bool completing_ = false;
  bool consent_ = false;
};

// The set-up page: name and home location into the account record and the user's own card.
class SetupPageState : public OnboardingPageState {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariant location READ location WRITE setLocation NOTIFY changed)
  Q_PROPERTY(bool hasLocation READ hasLocation NOTIFY changed)
  Q_PROPERTY(bool autoDetect READ autoDetect WRITE setAutoDetect NOTIFY changed)
  Q_PROPERTY(bool saving READ saving NOTIFY changed)
  Q_PROPERTY(QString initialName READ initialName CONSTANT)

 public:
  explicit SetupPageState(QObject* parent = nullptr);
  QVariant location() const { return location_; }
  void setLocation(const QVariant& value);
  bool hasLocation() const;
  bool autoDetect() const { return autoDetect_; }
  void setAutoDetect(bool value);
  bool saving() const { return saving_; }
  // The name field's start: the user entity's name, else the account's.
  QString initialName() const;

  Q_INVOKABLE void save(const QString& name);
  QCoro::Task<void> runSave(QString name);
  // `canPop`: the router can go back from the page.
  Q_INVOKABLE void goBack(bool canPop);
  QCoro::Task<void> runGoBack(bool canPop);

 signals:
  void changed();
  void pop();

 private:
  QVariant location_;
  // Off: the place the user picks is where they are shown until they switch following the
  // device's zone on themselves.
  bool autoDetect_ = false;
  bool saving_ = false;
};

// The verify-email page over VerifyEmailController: what the page shows and its snack bars.
class VerifyEmailPageState : public OnboardingPageState {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool verified READ verified NOTIFY changed)
  Q_PROPERTY(bool cooldownRunning READ cooldownRunning NOTIFY changed)
  Q_PROPERTY(bool resending READ resending NOTIFY changed)
  Q_PROPERTY(QString remainingText READ remainingText NOTIFY changed)
  Q_PROPERTY(QString email READ email NOTIFY changed)
  Q_PROPERTY(bool signingOut READ signingOut NOTIFY changed)

 public:
  explicit VerifyEmailPageState(QObject* parent = nullptr);
  ~VerifyEmailPageState() override;
  bool verified() const { return controller_ && controller_->verified(); }
  bool cooldownRunning() const { return controller_ && controller_->cooldownRunning(); }
  bool resending() const { return controller_ && controller_->resending(); }
  QString remainingText() const;
  QString email() const;
  bool signingOut() const { return signingOut_; }
  VerifyEmailController* controller() const { return controller_.get(); }

  // Entry: the mail goes out (once per cooldown) and polling starts.
  Q_INVOKABLE void start();
  Q_INVOKABLE void resend();
  Q_INVOKABLE void signOut();
  QCoro::Task<void> runSignOut();
  Q_INVOKABLE void setApplicationActive(bool active);

 signals:
  void changed();

 private:
  void onNotice(VerifyEmailController::Notice notice, const QString& email);
  std::unique_ptr<VerifyEmailController> controller_;
  bool signingOut_ = false;
};

}  // namespace meridale
