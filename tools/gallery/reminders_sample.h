#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>

#include <memory>

#include "reminders_page_state.h"

namespace meridale {

// The reminder sheets and the reminders page over a stand-in reminders service (in memory,
// signed in, every write acknowledged) at a fixed moment: 2027-01-15 09:00 in New York.
class RemindersSample : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  explicit RemindersSample(QObject* parent = nullptr);
  ~RemindersSample() override;

  // `kind`: "new" (a passed time with a lead time), "saved" (the confirmation) or "details".
  Q_INVOKABLE void showSheet(QQuickItem* context, const QString& kind);
  // Fills the page's list with three reminders (or none).
  Q_INVOKABLE void fillPage(meridale::RemindersPageState* page, bool empty);

 private:
  struct Services;
  std::unique_ptr<Services> services_;
};

}  // namespace meridale
