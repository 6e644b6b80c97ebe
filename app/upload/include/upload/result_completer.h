#pragma once

#include <QObject>
#include <QVariant>

#include <QCoroTask>

namespace meridale {

// A result that is set once and can be waited for; an invalid QVariant stands for none.
class ResultCompleter : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  bool isCompleted() const { return completed_; }
  // The first call sets the result; later calls change nothing.
  void complete(const QVariant& value = QVariant());
  // The result once it is set.
  QCoro::Task<QVariant> future();

 signals:
  void completed(const QVariant& value);

 private:
  bool completed_ = false;
  QVariant value_;
};

}  // namespace meridale
