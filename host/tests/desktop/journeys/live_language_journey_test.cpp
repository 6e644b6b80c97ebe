// A language chosen while the program runs reaches everything at once: the window title, the
// tray icon's menu, and a card whose time the user pinned, which takes the new language's digits
// and date without a reset.

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>
#include <QWidget>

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

  // The tray icon's menu, right-clicked as a user does: its entries' texts and its direction.
  QStringList trayMenu(Qt::LayoutDirection* direction) {
    const auto icon = [] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QSystemTrayIconSys") && widget->isVisible())
          return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
      }
      return QRect();
    };
    const auto openMenu = []() -> QMenu* {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(widget); menu != nullptr && menu->isVisible())
          return menu;
      }
      return nullptr;
    };
    QRect at;
    if (!waitFor([&] { return !(at = icon()).isEmpty(); }, 20000)) {
      ADD_FAILURE() << "no tray icon";
      return {};
    }
    runTool("xdotool", {"mousemove", QString::number(at.center().x()),
                        QString::number(at.center().y()), "sleep", "0.2", "click", "3"});
    QMenu* menu = nullptr;
    if (!waitFor([&] { return (menu = openMenu()) != nullptr; }, 10000)) {
      ADD_FAILURE() << "the tray menu did not open";
      return {};
    }
    QStringList texts;
    for (const QAction* action : menu->actions()) {
      if (!action->isSeparator()) texts << action->text();
    }
    *direction = menu->layoutDirection();
    QTest::qWait(300);
    menu->grab().save(shot("tray").replace(".png", "_menu.png"));
    runTool("xdotool", {"key", "Escape"});
    waitFor([&] { return openMenu() == nullptr; }, 5000);
    return texts;
  }

  // The tray menu names its first two entries and its last in `locale`, in its direction.
  void expectTrayMenu(const QString& locale, Qt::LayoutDirection expected) {
    Qt::LayoutDirection direction = Qt::LeftToRight;
    const QStringList entries = trayMenu(&direction);
    ASSERT_GE(entries.size(), 3) << locale.toStdString();
    EXPECT_EQ(entries.front(), catalogueText(locale, "servicesUiToggleWindow"));
    EXPECT_EQ(entries.at(1), catalogueText(locale, "servicesUiPreferences"));
    EXPECT_EQ(entries.back(), catalogueText(locale, "servicesUiQuit"));
    EXPECT_EQ(direction, expected) << locale.toStdString();
  }

  // Every text shown in `root` fits its box: nothing elided, nothing painted past its edges.
  void expectWhole(QQuickItem* root, const char* where, double within = 0) {
    int checked = 0;
    for (QQuickItem* text : findAll(
             [](QQuickItem* item) {
               return item->inherits("QQuickText") && !item->property("text").toString().isEmpty();
             },
             root)) {
      ++checked;
      const QString shown = text->property("text").toString();
      EXPECT_FALSE(text->property("truncated").toBool())
          << where << ": \"" << shown.toStdString() << "\" is elided";
      const double room = within > 0 ? within : text->width();
      EXPECT_LE(text->property("paintedWidth").toDouble(), room + 0.5)
          << where << ": \"" << shown.toStdString() << "\" is wider than its room";
    }
    EXPECT_GT(checked, 0) << where << " shows no text";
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
    expectTrayMenu(code, QGuiApplication::layoutDirection());
  }
};

TEST_F(LiveLanguageJourney, EnglishThenArabicThenHindiReachTheTitleTheTrayAndAPinnedCardAtOnce) {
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
  expectTrayMenu(QStringLiteral("en"), Qt::LeftToRight);

  switchTo(QStringLiteral("en"), QStringLiteral("ar"), QStringLiteral("arabic"), pinned, u'\u0660',
           englishDate);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
  switchTo(QStringLiteral("ar"), QStringLiteral("hi"), QStringLiteral("hindi"), pinned, u'\u0966',
           englishDate);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
}

// In each translated language at the default window size: the picker's dates, the share sheet's
// buttons, the offset tile's phrase and the location search's field are whole.
TEST_F(LiveLanguageJourney, NothingIsCutInArabicHindiOrGujarati) {
  reachHome("Ada", "Europe/Lisbon", {{"lisbonofficecard0001", "Office", "Europe/Lisbon"}});
  ASSERT_FALSE(HasFatalFailure());
  dismissSigns(5000, 1);
  struct Language {
    const char* code;
    const char* query;
  };
  for (const Language language :
       {Language{"ar", "arabic"}, Language{"hi", "hindi"}, Language{"gu", "gujarati"}}) {
    const QString code = QString::fromLatin1(language.code);
    SCOPED_TRACE(language.code);
    ASSERT_TRUE(openSettings());
    ASSERT_TRUE(chooseLanguage(code, QString::fromLatin1(language.query)));
    backToHome();
    ASSERT_FALSE(HasFatalFailure());

    // The own card's picker: every date on the day wheel whole.
    click(waitForType("ClockWidget", waitForType("MyView")));
    QQuickItem* days = waitForNamed(QStringLiteral("dayWheel"));
    ASSERT_TRUE(days);
    QTest::qWait(700);  // the sheet has risen
    shot(code + "_picker");
    expectWhole(days, "day wheel", days->width());
    click(waitForNamed(QStringLiteral("cancelButton")));
    ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("dayWheel")) == nullptr; }));

    // The other card's details: the offset phrase in the language's order, then its share sheet.
    QQuickItem* details = openDetailsOf(QStringLiteral("Office"));
    ASSERT_TRUE(details);
    QQuickItem* offset = waitForNamed(QStringLiteral("offsetTile"), details);
    ASSERT_TRUE(offset);
    QQuickItem* dropdown = named(QStringLiteral("referenceDropdown"), offset);
    ASSERT_TRUE(dropdown);
    if (code != QLatin1String("ar")) {
      // "UTC से अंतर": the zone first, the words after it.
      QQuickItem* after = named(QStringLiteral("offsetLabelAfter"), offset);
      ASSERT_TRUE(after) << "the phrase has nothing after the zone";
      EXPECT_GT(centreOf(after).x(), centreOf(dropdown).x());
    }
    QTest::qWait(400);
    shot(code + "_details");
    QQuickItem* scroller = named(QStringLiteral("detailsScroller"), details);
    ASSERT_TRUE(scroller);
    for (int i = 0; i < 12; ++i) wheel(scroller);
    QTest::qWait(400);
    click(waitForNamed(QStringLiteral("shareAction"), details));
    QQuickItem* copy = waitForNamed(QStringLiteral("copyAsImage"));
    ASSERT_TRUE(copy);
    QTest::qWait(700);
    shot(code + "_share_sheet");
    for (const char* button : {"copyAsImage", "copyAsText", "shareAsImage", "shareAsText"}) {
      QQuickItem* item = named(QString::fromLatin1(button));
      ASSERT_TRUE(item) << button;
      expectWhole(item, button);
    }
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("copyAsImage")) == nullptr; }));
    backToHome();
    ASSERT_FALSE(HasFatalFailure());

    // The add page's location search: its field keeps its text clear of the border.
    ASSERT_TRUE(openAddPage());
    QQuickItem* search = waitForNamed(QStringLiteral("locationSearchView"));
    ASSERT_TRUE(search);
    QTest::qWait(600);
    QQuickItem* field =
        find([](QQuickItem* item) { return item->inherits("QQuickTextField"); }, search);
    ASSERT_TRUE(field);
    EXPECT_GE(field->height(), 40.0);
    shot(code + "_search");
    closeSearchByItsBackButton(search);
    ASSERT_FALSE(HasFatalFailure());
    backToHome();
    ASSERT_FALSE(HasFatalFailure());
  }
}

}  // namespace
}  // namespace meridale::journeys
