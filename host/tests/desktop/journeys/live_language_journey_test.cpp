// A language chosen while the program runs reaches everything at once: the window title, and a
// card whose time the user pinned, which takes the new language's digits and date without a
// reset.

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>

#include "journey.h"

namespace meridale::journeys {
namespace {

// One plain text of the catalogue data of `locale`, read from the sources beside this file.
QString catalogueText(const QString& locale, const char* key) {
  QFileInfo source(QStringLiteral(__FILE__));
  if (source.isRelative())
    source.setFile(
        QDir(QCoreApplication::applicationDirPath() + "/..").filePath(source.filePath()));
  QFile file(QDir(source.dir().filePath("../../../../app/l10n/data")).filePath(locale + ".json"));
  if (!file.open(QIODevice::ReadOnly)) return QString();
  const Json data = Json::parse(file.readAll().toStdString(), nullptr, false);
  const auto found = data.find(key);
  return found != data.end() && found->is_string()
             ? QString::fromStdString(found->get<std::string>())
             : QString();
}

// True when `text` has digits and every one of them is of the run starting at `zero`.
bool digitsAre(const QString& text, char16_t zero) {
  int digits = 0;
  for (const QChar c : text) {
    if (c.isDigit()) {
      if (c.unicode() < zero || c.unicode() > zero + 9) return false;
      ++digits;
    }
  }
  return digits > 0;
}

class LiveLanguageJourney : public Journey {
 protected:
  QString title() const { return window() ? window()->title() : QString(); }

  // "Meridale | " and the page's title in `locale`.
  static QString titled(const QString& locale, const char* key) {
    return QStringLiteral("Meridale | ") + catalogueText(locale, key);
  }

  void expectTitle(const QString& expected, const char* where) {
    EXPECT_TRUE(waitFor([&] { return title() == expected; }, 3000))
        << where << ": the window title is \"" << title().toStdString() << "\", not \""
        << expected.toStdString() << "\"";
  }

  // On the language page: picks the language, then reads the title there, on the hub and home.
  void switchTo(const QString& from, const QString& code, const QString& query, QObject* pinned,
                char16_t zero, const QString& englishDate) {
    ASSERT_TRUE(openSettings());
    expectTitle(titled(from, "settingsSystemTitle"), "hub before");
    QQuickItem* page = chooseLanguage(code, query);
    ASSERT_TRUE(page);
    // At once, on the page where the choice was made.
    expectTitle(titled(code, "settingsLanguageTitle"), "language page");
    QTest::qWait(400);
    shot(code + "_language_page");
    back();
    ASSERT_TRUE(waitForPage("SettingsPage", 600));
    expectTitle(titled(code, "settingsSystemTitle"), "hub");
    backToHome();
    ASSERT_FALSE(HasFatalFailure());
    expectTitle(titled(code, "homeSystemTitle"), "home");

    // The pinned card: still pinned, in the new digits and with a date of the new language.
    ASSERT_TRUE(pinned);
    EXPECT_TRUE(pinned->property("fixedTime").toDateTime().isValid()) << "the pin was lost";
    const QString time = pinned->property("timeText").toString();
    const QString date = pinned->property("dateText").toString();
    EXPECT_TRUE(digitsAre(time, zero))
        << code.toStdString() << " time \"" << time.toStdString() << "\"";
    EXPECT_TRUE(digitsAre(date, zero))
        << code.toStdString() << " date \"" << date.toStdString() << "\"";
    EXPECT_NE(date.toStdString(), englishDate.toStdString());
    QTest::qWait(300);
    shot(code + "_home");
  }
};

TEST_F(LiveLanguageJourney, EnglishThenArabicThenHindiReachTheTitleAndAPinnedCardAtOnce) {
  reachHome("Ada", "Europe/Lisbon");
  ASSERT_FALSE(HasFatalFailure());
  dismissSigns(5000, 1);
  expectTitle(titled(QStringLiteral("en"), "homeSystemTitle"), "home");

  // Tomorrow at 09:30 on Ada's own card, typed into its picker: the card shows its date.
  const QTimeZone lisbon("Europe/Lisbon");
  QDateTime target = QDateTime::currentDateTime().toTimeZone(lisbon).addDays(1);
  target.setTime(QTime(9, 30));
  QQuickItem* mine = waitForType("MyView");
  ASSERT_TRUE(mine);
  click(waitForType("ClockWidget", mine));
  typeIntoTimePicker(target);
  click(waitForNamed("okButton"));
  ASSERT_TRUE(waitForTimeBar());
  QPointer<QObject> pinned = findObject(mine, "meridale::ClockWidgetState");
  ASSERT_TRUE(pinned);
  ASSERT_TRUE(waitFor([&] { return pinned->property("fixedTime").toDateTime().isValid(); }));
  const QString englishTime = pinned->property("timeText").toString();
  const QString englishDate = pinned->property("dateText").toString();
  EXPECT_TRUE(englishTime.contains(QStringLiteral("9:30"))) << englishTime.toStdString();
  EXPECT_TRUE(digitsAre(englishDate, u'0')) << englishDate.toStdString();
  shot("en_home");

  switchTo(QStringLiteral("en"), QStringLiteral("ar"), QStringLiteral("arabic"), pinned, u'\u0660',
           englishDate);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
  switchTo(QStringLiteral("ar"), QStringLiteral("hi"), QStringLiteral("hindi"), pinned, u'\u0966',
           englishDate);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
}

}  // namespace
}  // namespace meridale::journeys
