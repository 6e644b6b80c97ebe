#pragma once

#include <qcoro/qcoroqmltask.h>
#include <QObject>
#include <QPropertyNotifier>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>

#include <core/model/entity.h>
#include <operations/async_operation_mixin.h>

namespace meridale {

class AppManager;
class Box;

// The coordinates sheet of the details page: the field's first text, the validator, and the
// save and clear writes. A write the cloud refuses keeps the sheet open with a message, instead
// of closing it as if the coordinates had been stored. The write is the sheet's operation.
class CoordinateDialogState : public QObject, public AsyncOperationMixin<bool> {
  Q_OBJECT
  Q_PROPERTY(QVariant entity READ entityJson WRITE setEntityJson NOTIFY changed)
  Q_PROPERTY(QString initialText READ initialText NOTIFY changed)
  // Only a location opened with both coordinates offers to clear them.
  Q_PROPERTY(bool showClear READ showClear NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // Why the last write did not happen; empty when it did.
  Q_PROPERTY(QString writeError READ writeError NOTIFY changed)
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
  // The route extra of the suggestion link: the edit page with its location search open.
  Q_PROPERTY(QVariant editArgs READ editArgs NOTIFY changed)

 public:
  explicit CoordinateDialogState(QObject* parent = nullptr);
  ~CoordinateDialogState() override;

  void setStore(std::shared_ptr<AppManager> store) { store_ = std::move(store); }
  std::shared_ptr<AppManager> store() const;
  void setSettings(Box* settings) { settings_ = settings; }

  QVariant entityJson() const;
  void setEntityJson(const QVariant& json);
  void setEntity(std::optional<Entity> entity);
  const std::optional<Entity>& entity() const { return entity_; }
  QString initialText() const;
  bool showClear() const;
  bool busy() const { return operation().isLoading(); }
  QString writeError() const;
  QVariantMap texts() const;
  QVariant editArgs() const;

  // The message under the field, empty when the text is valid.
  Q_INVOKABLE QString validate(const QString& text) const;
  // Each answers true when the sheet may close: the write was stored or queued.
  Q_INVOKABLE QCoro::QmlTask save(const QString& text);
  Q_INVOKABLE QCoro::QmlTask clear();
  QCoro::Task<bool> saveTask(QString text);
  QCoro::Task<bool> clearTask();

  // The write of the coordinates `write` was last given; a refusal is an error.
  QCoro::Task<bool> fetch() override;
  bool loadOnInit() const override { return false; }

 signals:
  void changed();

 private:
  QCoro::Task<bool> write(std::optional<double> latitude, std::optional<double> longitude);

  std::optional<Entity> entity_;
  std::optional<double> latitude_;
  std::optional<double> longitude_;
  std::optional<double> writeLatitude_;
  std::optional<double> writeLongitude_;
  // Whether the running write was stored, kept past the sheet's end for its caller.
  std::shared_ptr<bool> writeStored_;
  QPropertyNotifier watch_;
  void loadTexts();
  QVariantMap texts_;
  std::shared_ptr<AppManager> store_;
  Box* settings_ = nullptr;
};

}  // namespace meridale
