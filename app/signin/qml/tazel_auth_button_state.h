#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <memory>

namespace meridale {

class TazelGoogleProvider;

// One OAuth provider's button: presses start the provider's sign-in for the view's action, and
// the button follows the provider's progress as its listener (the provider reports to the last
// button made for it). The flow's states go to the page.
class TazelAuthButtonState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString providerId READ providerId WRITE setProviderId NOTIFY providerIdChanged)
  Q_PROPERTY(int action READ action WRITE setAction NOTIFY actionChanged)
  Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY busyChanged)
  Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

 public:
  explicit TazelAuthButtonState(QObject* parent = nullptr);
  ~TazelAuthButtonState() override;

  QString providerId() const { return providerId_; }
  void setProviderId(const QString& id);
  int action() const { return action_; }
  void setAction(int action);
  bool busy() const { return busy_; }
  void setBusy(bool busy);
  bool loading() const { return loading_; }

  // Starts the sign-in; nothing while the page is busy.
  Q_INVOKABLE void press();

  // For tests and the gallery: the provider to use instead of the start-up's.
  void setProvider(TazelGoogleProvider* provider);

 signals:
  void providerIdChanged();
  void actionChanged();
  void busyChanged();
  void loadingChanged();
  // The flow's states for the page (SignInKit.FlowState); a cancelled sign-in reports Idle.
  void stateReported(int state, const QString& errorText);

 private:
  class Listener;
  void setLoading(bool loading);
  TazelGoogleProvider* provider() const;

  QString providerId_;
  int action_ = 0;
  bool busy_ = false;
  bool loading_ = false;
  TazelGoogleProvider* provider_ = nullptr;
  std::shared_ptr<Listener> listener_;
};

}  // namespace meridale
