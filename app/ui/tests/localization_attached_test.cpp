#include <gtest/gtest.h>
#include <QQuickItem>
#include <QTest>

#include "qml_testing/qml_window.h"

namespace meridale {
namespace {

// A heading spaced letter by letter, as the pages write one.
constexpr const char* kHeading =
    "Text { text: \"heading\"; font.letterSpacing: Localization.joinedScript ? 0 : 2 }";

TEST(LocalizationAttachedTest, HeadingsSetTheLettersOfJoinedScriptsClose) {
  struct Case {
    const char* language;
    double spacing;
  };
  // Arabic and Urdu join their letters; the Indic scripts build conjuncts under a head line.
  // Hebrew runs right to left but keeps its letters apart, as Latin, Cyrillic and CJK do.
  for (const Case& c :
       {Case{"ar", 0}, Case{"ur", 0}, Case{"hi", 0}, Case{"gu", 0}, Case{"bn", 0}, Case{"ta", 0},
        Case{"he", 2}, Case{"en", 2}, Case{"ru", 2}, Case{"ja", 2}, Case{"zh", 2}}) {
    SCOPED_TRACE(c.language);
    testing::QmlWindow ui;
    ui.scope.setLocale(AppLocale(c.language));
    QQuickItem* heading = ui.create(kHeading);
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->property("font").value<QFont>().letterSpacing(), c.spacing);
  }
}

TEST(LocalizationAttachedTest, AHeadingFollowsAChangeOfLanguageAtOnce) {
  testing::QmlWindow ui;
  QQuickItem* heading = ui.create(kHeading);
  ASSERT_TRUE(heading);
  EXPECT_EQ(heading->property("font").value<QFont>().letterSpacing(), 2);
  ui.scope.setLocale(AppLocale("ar"));
  EXPECT_EQ(heading->property("font").value<QFont>().letterSpacing(), 0);
  ui.scope.setLocale(AppLocale("en"));
  EXPECT_EQ(heading->property("font").value<QFont>().letterSpacing(), 2);
}

}  // namespace
}  // namespace meridale
