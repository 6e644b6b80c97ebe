// The tutorial's signs across a restart: the session comes back from the keyring, the signs the
// user dismissed stay away and the one they had not dismissed yet shows again.

#include <QQuickItem>

#include "journey.h"

namespace meridale::journeys {
namespace {

using SignsJourney = Journey;

TEST_F(SignsJourney, ASignNotDismissedShowsAfterARestartAndADismissedOneDoesNot) {
  const JourneyUser user =
      reachHome("Ada", "Europe/Lisbon", {{"signs_tokyo", "Aiko", "Asia/Tokyo", 35.68, 139.69}});
  ASSERT_FALSE(HasFatalFailure());
  const QString add = QStringLiteral("Add a person or place");
  const QString slider = QStringLiteral("Time Slider");
  QQuickItem* sign = waitForSign(add);
  ASSERT_TRUE(sign);
  click(waitForNamed(QStringLiteral("signDismiss"), sign));
  ASSERT_TRUE(waitForSign(slider));
  // The dismissal is in the user's record before the program goes.
  const QString record = QStringLiteral("onboarding/") + QString::fromStdString(user.uid);
  ASSERT_TRUE(waitFor(
      [&] {
        const std::optional<Json> data = readDocument(record);
        return data && data->contains("signpostsShown") && (*data)["signpostsShown"].size() == 1;
      },
      10000))
      << "the dismissal was not written";
  shot("before");

  restartProgram();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitForPage("HomePageWrapper", 10000));
  sign = waitForSign(slider);
  ASSERT_TRUE(sign) << "the sign not dismissed before the restart did not show";
  EXPECT_EQ(withText(add, sign), nullptr);
  shot("after");
  // Dismissed now, it is the second in the record, and the first never came back.
  click(waitForNamed(QStringLiteral("signDismiss"), sign));
  EXPECT_TRUE(waitFor(
      [&] {
        const std::optional<Json> data = readDocument(record);
        return data && data->contains("signpostsShown") && (*data)["signpostsShown"].size() == 2;
      },
      10000))
      << "the second dismissal was not written";
  EXPECT_FALSE(waitFor([&] { return named(QStringLiteral("signDismiss")) != nullptr; }, 3000))
      << "a dismissed sign showed again";
}

}  // namespace
}  // namespace meridale::journeys
