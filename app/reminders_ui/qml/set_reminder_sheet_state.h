#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <QCoroTask>

#include <views/time_controls.h>

#include "reminders_ui/reminders_view_services.h"
#include "reminders_ui/set_reminder_sheet_logic.h"

namespace meridale {

class BottomSheetRoute;

// The set-reminder sheet's state (SetReminderBottomSheet.qml): the form's fields, the derived
// times, the save and the confirmation. It owns the sheet's own time controls store, so moving
// the sheet's cards moves no other card.
class SetReminderSheetState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The set-reminder sheet is opened through Reminders.openSetReminder")
  Q_PROPERTY(bool isEdit READ isEdit CONSTANT)
  Q_PROPERTY(QString headerTitle READ headerTitle CONSTANT)
  // The card's entity and the user's own, as stored JSON; null without one.
  Q_PROPERTY(QVariant entity READ entity CONSTANT)
  Q_PROPERTY(QVariant user READ user CONSTANT)
  Q_PROPERTY(meridale::TimeControlsStore* controls READ controls CONSTANT)
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
  Q_PROPERTY(QString note READ note WRITE setNote NOTIFY changed)
  Q_PROPERTY(QStringList leadTimeLabels READ leadTimeLabels CONSTANT)
  Q_PROPERTY(int leadTimeIndex READ leadTimeIndex WRITE setLeadTimeIndex NOTIFY changed)
  Q_PROPERTY(bool sendToAllDevices READ sendToAllDevices WRITE setSendToAllDevices NOTIFY changed)
  Q_PROPERTY(bool rolledToTomorrow READ rolledToTomorrow NOTIFY changed)
  Q_PROPERTY(bool showFiresAt READ showFiresAt NOTIFY changed)
  Q_PROPERTY(QString firesAtText READ firesAtText NOTIFY changed)
  Q_PROPERTY(bool saving READ saving NOTIFY changed)
  Q_PROPERTY(bool saved READ saved NOTIFY changed)
  Q_PROPERTY(bool fanOut READ fanOut NOTIFY changed)
  Q_PROPERTY(QString successTitle READ successTitle CONSTANT)
  Q_PROPERTY(QString successMessage READ successMessage NOTIFY changed)
  // Why the last save kept no reminder; empty otherwise.
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
  // The entity card's view, empty while the application has none.
  Q_PROPERTY(QUrl cardView READ cardView CONSTANT)

 public:
  SetReminderSheetState(SetReminderSheetLogic logic, RemindersViewServices services,
                        QObject* parent = nullptr);
  ~SetReminderSheetState() override;

  // The sheet it is shown in: its flags are left alone once that has closed. `context` is the
  // view the permission sheet is shown over.
  void attach(BottomSheetRoute* route, QQuickItem* context);

  bool isEdit() const { return logic_.isEdit(); }
  QString headerTitle() const;
  QVariant entity() const { return entity_; }
  QVariant user() const { return user_; }
  TimeControlsStore* controls() const { return controls_; }
  QString title() const { return title_; }
  void setTitle(const QString& value);
  QString note() const { return note_; }
  void setNote(const QString& value);
  QStringList leadTimeLabels() const { return leadTimeLabels_; }
  int leadTimeIndex() const;
  void setLeadTimeIndex(int index);
  bool sendToAllDevices() const { return logic_.sendToAllDevices(); }
  void setSendToAllDevices(bool value);
  bool rolledToTomorrow() const { return logic_.rolledToTomorrow(); }
  bool showFiresAt() const { return !(logic_.leadTime() == ReminderLeadTime::exact); }
  QString firesAtText() const;
  bool saving() const { return saving_; }
  bool saved() const { return saved_; }
  bool fanOut() const { return fanOut_; }
  QString successTitle() const;
  QString successMessage() const;
  QString errorText() const { return errorText_; }
  QVariantMap texts() const { return texts_; }
  static QUrl cardView();
  const SetReminderSheetLogic& logic() const { return logic_; }
  const std::optional<Reminder>& savedReminder() const { return savedReminder_; }

  // The cards' callback after they moved the sheet's instant.
  Q_INVOKABLE void timeChanged();
  // Runs the save; a save in progress makes this do nothing.
  Q_INVOKABLE void save();
  // Closes the sheet with `result` (undefined: no result).
  Q_INVOKABLE void close(const QVariant& result = QVariant());
  // The save, awaitable (tests).
  QCoro::Task<void> runSave();

 signals:
  void changed();
  void titleChanged();

 private:
  bool mounted() const;

  SetReminderSheetLogic logic_;
  RemindersViewServices services_;
  TimeControlsStore* controls_ = nullptr;
  QVariant entity_;
  QVariant user_;
  QString title_;
  QString note_;
  QStringList leadTimeLabels_;
  QVariantMap texts_;
  bool saving_ = false;
  bool saved_ = false;
  bool fanOut_ = false;
  bool attached_ = false;
  QString errorText_;
  std::optional<Reminder> savedReminder_;
  QPointer<BottomSheetRoute> route_;
  QPointer<QQuickItem> context_;
  // Times are read against the clock: a minute's tick may roll the target over.
  QTimer refresh_;
};

// Entity records as the views take them: their stored JSON as a map.
QVariant entityToVariant(const std::optional<Entity>& entity);

}  // namespace meridale
