#pragma once

#include <QObject>
#include <QPropertyNotifier>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

#include <QCoroTask>

#include <operations/async_operation_mixin.h>

namespace meridale {

// The password-reset request of the forgot-password view: sending, sent, or the error shown.
// The request is the view's operation; its success is the mail sent.
class TazelForgotPasswordState : public QObject, public AsyncOperationMixin<bool> {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
  Q_PROPERTY(bool sent READ sent NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(bool errorOffersDetails READ errorOffersDetails NOTIFY changed)
  Q_PROPERTY(QString errorDetails READ errorDetails NOTIFY changed)

 public:
  explicit TazelForgotPasswordState(QObject* parent = nullptr);
  ~TazelForgotPasswordState() override;

  bool isLoading() const { return operation().isLoading(); }
  bool sent() const { return operation().is<SuccessOperation<bool>>(); }
  QString errorText() const { return errorLine_.value("text").toString(); }
  bool errorOffersDetails() const { return errorLine_.value("offersDetails").toBool(); }
  QString errorDetails() const { return errorLine_.value("details").toString(); }

  // Asks the service to send its reset mail to the address as given (untrimmed). A press while
  // a request runs is ignored.
  Q_INVOKABLE void submit(const QString& email);

  QCoro::Task<bool> fetch() override;
  bool loadOnInit() const override { return false; }

 signals:
  void changed();
  // The request has ended, however.
  void submitted();

 private:
  QCoro::Task<void> run();

  QString email_;
  // The failure's line as the service's error said it when it came.
  QVariantMap errorLine_;
  QPropertyNotifier watch_;
};

}  // namespace meridale
