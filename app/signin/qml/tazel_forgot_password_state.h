#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <QCoroTask>

namespace meridale {

// The password-reset request of the forgot-password view: sending, sent, or the error shown.
class TazelForgotPasswordState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
  Q_PROPERTY(bool sent READ sent NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(bool errorOffersDetails READ errorOffersDetails NOTIFY changed)
  Q_PROPERTY(QString errorDetails READ errorDetails NOTIFY changed)

 public:
  explicit TazelForgotPasswordState(QObject* parent = nullptr);

  bool isLoading() const { return loading_; }
  bool sent() const { return sent_; }
  QString errorText() const { return errorText_; }
  bool errorOffersDetails() const { return errorOffersDetails_; }
  QString errorDetails() const { return errorDetails_; }

  // Asks the service to send its reset mail to the address as given (untrimmed). A press while
  // a request runs is ignored.
  Q_INVOKABLE void submit(const QString& email);

 signals:
  void changed();
  // The request has ended, however.
  void submitted();

 private:
  QCoro::Task<void> run(QString email);

  bool loading_ = false;
  bool sent_ = false;
  QString errorText_;
  bool errorOffersDetails_ = false;
  QString errorDetails_;
};

}  // namespace meridale
