#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

#include <QCoroTask>

namespace meridale {

// The e-mail flow behind one e-mail form: it runs the sign-in, registration or link the form's
// action asks for and publishes the flow's state and the error line. The form is keyed by the
// action, so one state serves one mode.
class TazelEmailFormState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int action READ action WRITE setAction NOTIFY actionChanged)
  Q_PROPERTY(bool linking READ linking WRITE setLinking NOTIFY linkingChanged)
  Q_PROPERTY(int flowState READ flowState NOTIFY flowStateChanged)
  Q_PROPERTY(bool loading READ loading NOTIFY flowStateChanged)
  Q_PROPERTY(QString errorText READ errorText NOTIFY flowStateChanged)
  Q_PROPERTY(bool errorOffersDetails READ errorOffersDetails NOTIFY flowStateChanged)
  Q_PROPERTY(QString errorDetails READ errorDetails NOTIFY flowStateChanged)

 public:
  explicit TazelEmailFormState(QObject* parent = nullptr);

  int action() const { return action_; }
  void setAction(int action);
  bool linking() const { return linking_; }
  void setLinking(bool linking);
  int flowState() const { return state_; }
  bool loading() const;
  QString errorText() const { return errorText_; }
  bool errorOffersDetails() const { return errorOffersDetails_; }
  QString errorDetails() const { return errorDetails_; }

  // Hands e-mail (trimmed) and password to the flow; the outcome arrives as the flow's state.
  // Nothing is sent while a run is in flight.
  Q_INVOKABLE void submit(const QString& email, const QString& password);

 signals:
  void actionChanged();
  void linkingChanged();
  void flowStateChanged();
  // Every state the flow publishes, for the page's handlers (SignInKit.FlowState).
  void stateReported(int state, const QString& errorText);

 private:
  QCoro::Task<void> run(QString email, QString password);
  void publish(int state);

  int action_ = 0;
  bool linking_ = false;
  int state_ = 0;
  QString errorText_;
  bool errorOffersDetails_ = false;
  QString errorDetails_;
};

}  // namespace meridale
