#pragma once

#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantMap>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <core/model/entity.h>
#include <core/model/reminder.h>
#include <services/cloud_documents.h>

#include "reminders_ui/reminders_view_services.h"

namespace meridale {

// The reminders page's list (RemindersSettingsPage.qml): the service's upcoming reminders in its
// order, one row per card with its texts, following the service's publishes and the central
// store's entities; edit opens the set-reminder sheet, cancel takes a reminder away.
class RemindersPageState : public QAbstractListModel, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)

 public:
  enum Role {
    ReminderIdRole = Qt::UserRole + 1,
    NameRole,
    TargetLineRole,
    CloudEnabledRole,
    DeliveryLabelRole,
    DeliveryTooltipRole,
    TitleRole,
    NoteRole,
    FireHourRole,
    ClockTextRole,
    ClockSuffixRole,
    AvatarKindRole,  // "entity", "pin" or "user"
    AvatarRole,      // the entity's or the user's avatar look as a map; empty: none to draw
  };

  explicit RemindersPageState(QObject* parent = nullptr);
  ~RemindersPageState() override;

  void classBegin() override {}
  void componentComplete() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  int count() const { return static_cast<int>(rows_.size()); }
  QVariantMap texts() const;

  // Shows these instead of following the services (the gallery, tests).
  void showReminders(std::vector<Reminder> reminders, std::vector<Entity> entities,
                     std::optional<Entity> user);
  // Reads the service and the store again.
  void reload();
  const std::vector<Reminder>& shown() const { return rows_; }

  // Opens the set-reminder sheet for the reminder of `row` over `context`.
  Q_INVOKABLE void edit(QQuickItem* context, int row);
  // "You will not be notified about …".
  Q_INVOKABLE QString deleteMessage(int row) const;
  // After a confirmed delete: cancels the reminder in the service.
  Q_INVOKABLE void cancelReminder(const QString& reminderId);

 signals:
  void countChanged();
  void textsChanged();

 private:
  void rebuild();
  const Entity* entityOf(const Reminder& reminder) const;

  RemindersViewServices services_;
  bool following_ = true;
  std::vector<Reminder> source_;
  std::map<std::string, Entity> entities_;
  std::optional<Entity> user_;
  std::vector<Reminder> rows_;
  // The formats of the page's scope, once it is complete; asked of the scope before.
  ReminderTextFormats formats() const;
  std::optional<ReminderTextFormats> formats_;
  cloud::CloudSubscription revision_;
  QMetaObject::Connection entitiesConnection_;
  QMetaObject::Connection userConnection_;
};

}  // namespace meridale
