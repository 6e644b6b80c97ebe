#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>

#include <services/timer_source.h>

#include "onboarding/onboarding_store.h"

namespace meridale {

class AppLocalizations;
class FirebaseAuth;

// What the first-run pages share: their texts and the services the program hands them.
class OnboardingContext : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
  Q_PROPERTY(bool hasServerConfigs READ hasServerConfigs NOTIFY serverConfigsChanged)

 public:
  struct Services {
    // The store of the signed-in user (none before start-up made it).
    std::function<std::shared_ptr<OnboardingStore>()> store;
    // The location service's server configuration.
    std::function<bool()> hasServerConfigs;
    std::function<QCoro::Task<bool>()> fetchConfigsOnce;
    // "show_in_system_tray" of the box "settings".
    std::function<bool()> trayMode;
    // Stores the setting and moves the window.
    std::function<QCoro::Task<void>(bool show)> toggleSystemTray;
    // Whether the tray step was answered on this desktop (kept across sign-outs), and recording
    // that it was: a returning user's sign-in then goes home instead of offering it again.
    std::function<bool()> trayStepAnswered;
    std::function<void()> markTrayStepAnswered;
    // The authentication client (verification mail and polling); none before start-up.
    std::function<FirebaseAuth*()> auth;
    // Qt's timers, unless a test gives others.
    std::shared_ptr<TimerSource> timers = TimerSource::qt();
  };

  static OnboardingContext* instance();

  void setServices(Services services);
  const Services& services() const { return services_; }
  std::shared_ptr<OnboardingStore> store() const;
  // The location service's configuration changed.
  void notifyServerConfigsChanged() { emit serverConfigsChanged(); }

  QVariantMap texts() const { return texts_; }
  const AppLocalizations& catalogue() const;
  // The text of a catalogue key of `texts` ("" for an unknown key).
  QString text(const QString& key) const { return texts_.value(key).toString(); }
  bool hasServerConfigs() const;

  Q_INVOKABLE QString verifyEmailSent(const QString& email) const;
  Q_INVOKABLE QString resendAvailableIn(const QString& remaining) const;
  Q_INVOKABLE void logScreenView(const QString& screenClass, const QString& screenName);
  Q_INVOKABLE void logEvent(const QString& name);

 signals:
  void textsChanged();
  void serverConfigsChanged();

 private:
  explicit OnboardingContext(QObject* parent = nullptr);
  void reloadTexts();

  Services services_;
  QVariantMap texts_;
};

}  // namespace meridale
