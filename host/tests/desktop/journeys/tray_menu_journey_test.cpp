// The tray icon's menu as a user meets it: a right click on the icon in the desktop's tray opens
// it, and a language chosen in the settings while the program runs renames its entries at once.

#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include "journey.h"

namespace meridale::journeys {
namespace {

class TrayMenuJourney : public Journey {
 protected:
  // The icon the tray host embedded: the program's small top-level widget, where the host put it.
  static QRect trayIcon() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->inherits("QSystemTrayIconSys") && widget->isVisible()) {
        return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
      }
    }
    return {};
  }

  static QMenu* openMenu() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* menu = qobject_cast<QMenu*>(widget); menu != nullptr && menu->isVisible()) {
        return menu;
      }
    }
    return nullptr;
  }

  // Right-clicked on the icon as a user would (through the X server, so the tray host and Qt
  // see a real press); the entries' texts of the menu that opens.
  QStringList menuByRightClick() {
    QRect icon;
    if (!waitFor([&] { return !(icon = trayIcon()).isEmpty(); }, 20000)) {
      ADD_FAILURE() << "no tray icon";
      return {};
    }
    runTool("xdotool", {"mousemove", QString::number(icon.center().x()),
                        QString::number(icon.center().y()), "sleep", "0.2", "click", "3"});
    QMenu* menu = nullptr;
    if (!waitFor([&] { return (menu = openMenu()) != nullptr; }, 10000)) {
      ADD_FAILURE() << "the menu did not open";
      return {};
    }
    QStringList texts;
    for (const QAction* action : menu->actions()) texts << action->text();
    QTest::qWait(300);
    menu->grab().save(shot("menu").replace(".png", "_menu.png"));
    runTool("xdotool", {"key", "Escape"});
    waitFor([] { return openMenu() == nullptr; }, 5000);
    return texts;
  }
};

TEST_F(TrayMenuJourney, TheMenuOpensOnTheIconAndSpeaksTheLanguageChosenMeanwhile) {
  reachHome();
  ASSERT_FALSE(HasFatalFailure());
  dismissSigns(5000, 1);

  const QStringList english = menuByRightClick();
  ASSERT_GE(english.size(), 3);
  EXPECT_EQ(english.front(), "Toggle Window");
  EXPECT_EQ(english.at(1), "Preferences");
  EXPECT_EQ(english.back(), "Quit");

  switchToArabic();
  ASSERT_FALSE(HasFatalFailure());
  // The Arabic catalogue's servicesUiToggleWindow, servicesUiPreferences and servicesUiQuit.
  const QStringList arabic = menuByRightClick();
  ASSERT_EQ(arabic.size(), english.size());
  EXPECT_EQ(arabic.front(), QStringLiteral("إظهار/إخفاء النافذة"));
  EXPECT_EQ(arabic.at(1), QStringLiteral("التفضيلات"));
  EXPECT_EQ(arabic.back(), QStringLiteral("إنهاء"));
}

}  // namespace
}  // namespace meridale::journeys
