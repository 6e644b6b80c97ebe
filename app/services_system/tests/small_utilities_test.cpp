/*
 * Tests small desktop helpers that need no fixture: an observable developer flag, actions that
 * share entities, haptic feedback names and home widget hooks. The flag and the logger are global,
 * so the test that changes them puts them back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QPropertyNotifier>

#include <tazel_logger_testing/log_recorder.h>

#include "services_system/dev_mode.h"
#include "services_system/haptics.h"
#include "services_system/home_widget_service.h"
#include "services_system/intents.h"

namespace meridale {
namespace {

TEST(DevMode, ToggleFlipsAndNotifiesListeners) {
  // The starting value is not assumed, so later checks compare with it. One toggle by function and
  // one by action bring the flag back.
  const bool before = appDevMode().value();
  int notified = 0;
  // The notifier has to stay in scope, because destroying it ends the subscription.
  auto notifier = appDevMode().addNotifier([&] { ++notified; });
  auto log = testing::LogRecorder::install();
  toggleDebugMode();
  EXPECT_EQ(log->messages(LogLevel::info), std::vector<std::string>{"Toggling dev mode"});
  EXPECT_EQ(appDevMode().value(), !before);
  makeDevModeAction().invoke(DevModeIntent{});
  EXPECT_EQ(appDevMode().value(), before);
  EXPECT_EQ(notified, 2);
  TazelLogger::resetForTesting();
}

TEST(Intents, ShareActionsOpenNothingWithoutContext) {
  int opened = 0;
  auto share = makeShareEntityAction([&](QObject*, const Entity&) { ++opened; });
  QVariantList seenFirst;
  QVariantList seenSecond;
  auto bulk = makeShareBulkTagEntityAction(
      [&](QObject*, const QVariantList& first, const QVariantList& second) {
        ++opened;
        seenFirst = first;
        seenSecond = second;
      });
  const ShareBulkTagEntityIntent bulkIntent{{1, 2}, {u"tag"_qs}};

  // Without a context object the action reports false and the opener is not called. With one, the
  // same intent succeeds and both lists arrive in their order.
  EXPECT_FALSE(bulk.invoke(bulkIntent));
  EXPECT_EQ(opened, 0);

  QObject context;
  EXPECT_TRUE(bulk.invoke(bulkIntent, &context));
  EXPECT_TRUE(bulk.isEnabled());
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(seenFirst, bulkIntent.first);
  EXPECT_EQ(seenSecond, bulkIntent.second);
  EXPECT_TRUE(share.isEnabled());
}

TEST(Haptics, TextFormAndNoOpFeedback) {
  EXPECT_EQ(toString(HapticFeedbackType::click), "HapticFeedbackType.click");
  EXPECT_EQ(toString(HapticFeedbackType::error), "HapticFeedbackType.error");
  // Pins the numeric value as well as the name, so a change to the enumeration that shifts this
  // entry shows up here.
  EXPECT_EQ(static_cast<int>(HapticFeedbackType::error), 8);
  feedback(HapticFeedbackType::slide);
  // Both numbers are exact as floats, so widening them to double gives the same values.
  EXPECT_EQ(VectorHelper::offset(QVector2D(1.5f, -2.25f)), QPointF(1.5, -2.25));
}

TEST(HomeWidgetService, HooksDoNothingOnTheDesktop) {
  EXPECT_EQ(QCoro::waitFor(HomeWidgetService::initiallyLaunchedFromHomeWidget()), std::nullopt);
  QCoro::waitFor(HomeWidgetService::updateHomeWidget("manual"));
  EXPECT_TRUE(QCoro::waitFor(HomeWidgetService::onWorkManagerTask("updateWidget")));
}

}  // namespace
}  // namespace meridale
