// A reminder's notification clicked while the program runs out of sight: the window comes back
// with the reminder's details over the page it was on.

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

#include "journey.h"

namespace meridale::journeys {
namespace {

using ReminderTapJourney = Journey;

TEST_F(ReminderTapJourney, AClickOnTheNotificationOfAHiddenWindowShowsItWithTheReminder) {
  // A place that never sets its clocks back: in an hour a clock shows twice (Lisbon's on the
  // last Sunday of October, 01:00 to 02:00 UTC) a time typed into the picker means its first
  // pass, an hour ago, and the reminder would ring only tomorrow.
  reachHome("Ada", "Asia/Tokyo");
  ASSERT_FALSE(HasFatalFailure());
  // A new user's home offers a tutorial sign that holds the other presses until dismissed.
  dismissSigns(5000, 1);

  // A reminder on Ada's own card for three minutes ahead, its minute typed into her card's
  // time picker.
  const QTimeZone tokyo("Asia/Tokyo");
  QDateTime target = QDateTime::currentDateTime().toTimeZone(tokyo).addSecs(180);
  target.setTime(QTime(target.time().hour(), target.time().minute()));
  click(waitForType("ClockWidget", waitForType("MyView")));
  typeIntoTimePicker(target);
  click(waitForNamed("okButton"));
  QQuickItem* bar = waitForTimeBar();
  ASSERT_TRUE(bar);
  click(bar->property("reminderButton").value<QQuickItem*>());
  QQuickItem* save = waitForNamed("saveButton");
  QTest::qWait(600);  // the sheet's entrance
  click(save);
  click(waitForNamed("doneButton"));
  std::map<std::string, Json> reminders;
  ASSERT_TRUE(waitFor([&] { return (reminders = readCollection("reminders")).size() == 1; }));
  const Json stored = reminders.begin()->second;
  const QString title = QString::fromStdString(stored.value("title", std::string()));
  ASSERT_FALSE(title.isEmpty()) << stored.dump();
  ASSERT_TRUE(waitFor([&] { return named("doneButton") == nullptr; })) << "the sheet stayed";

  // Out of sight by the window's own button, before the minute comes.
  click(waitForNamed("minimizeButton"));
  ASSERT_TRUE(waitFor([&] { return window()->windowState() == Qt::WindowMinimized; }));
  ASSERT_TRUE(notifications().shown().empty()) << "it fired before the window went";

  const std::int64_t fireAt = stored.value("fireAtMs", std::int64_t{0});
  ASSERT_TRUE(
      waitFor([&] { return !notifications().shown().empty(); },
              int(std::max<qint64>(0, fireAt - QDateTime::currentMSecsSinceEpoch())) + kStep))
      << "no notification";
  const FakeNotifications::Shown shown = notifications().shown().front();
  EXPECT_EQ(shown.summary, title);
  EXPECT_TRUE(shown.actions.contains("default")) << "a click would come back as nothing";

  // The desktop hands the click over as the notification's default action.
  notifications().activate(shown.id);
  EXPECT_TRUE(waitFor([&] {
    return window()->isVisible() && window()->windowState() != Qt::WindowMinimized &&
           window()->isExposed();
  })) << "the window stayed out of sight";
  QQuickItem* details = waitForType("ReminderDetailsBottomSheet");
  ASSERT_TRUE(details) << "no reminder details";
  EXPECT_TRUE(waitForText(title, details));
  EXPECT_TRUE(ofType("HomePageWrapper")) << "the page beneath is home still";
  QTest::qWait(600);  // the sheet's entrance
  shot("details");

  // Dismiss closes the details and leaves home as it was.
  click(waitForNamed("dismissButton", details));
  EXPECT_TRUE(waitFor([&] { return ofType("ReminderDetailsBottomSheet") == nullptr; }));
}

}  // namespace
}  // namespace meridale::journeys
