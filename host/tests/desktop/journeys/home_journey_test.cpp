#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#include "journey.h"

namespace meridale::journeys {
namespace {

class HomeJourney : public Journey {
 protected:
  // An onboarded user whose list already holds `others` (written as another device would), on
  // home in the program's default window with the tutorial's signs dismissed.
  JourneyUser reachHomeWith(const std::vector<JourneyCard>& others) {
    JourneyUser user = reachHome("Ada", "Europe/Lisbon", others);
    if (HasFatalFailure()) return user;
    dismissSigns(5000);
    return user;
  }
  // Wheel turns over the item, then the list settles.
  void scroll(QQuickItem* item, int turns, int degrees = -120) {
    ASSERT_TRUE(item);
    for (int i = 0; i < turns; ++i) {
      wheel(item, degrees);
      QTest::qWait(30);
    }
    QTest::qWait(600);
  }
  // Answers the next file dialog the program opens by typing `path` into it and pressing Enter,
  // as the user would; works whether or not the dialog runs a loop of its own.
  void answerFileDialog(const QString& path) {
    auto* poll = new QTimer(qApp);
    poll->setInterval(100);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, path] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        if (dialog == nullptr || !dialog->isVisible()) continue;
        poll->stop();
        poll->deleteLater();
        QPointer<QFileDialog> shown(dialog);
        QTimer::singleShot(300, dialog, [shown, path] {
          if (!shown) return;
          QWidget* field = shown->focusWidget() ? shown->focusWidget() : shown.data();
          QTest::keyClicks(field, path);
          QTest::keyClick(field, Qt::Key_Return);
        });
        return;
      }
    });
    poll->start();
  }
  QString clockText(QQuickItem* card) const {
    QQuickItem* header = card->property("header").value<QQuickItem*>();
    QObject* state =
        header->property("clock").value<QQuickItem*>()->property("clockState").value<QObject*>();
    return state->property("timeText").toString() + state->property("dayPeriodText").toString();
  }
  QQuickItem* cardOf(QQuickItem* row) const { return row->property("card").value<QQuickItem*>(); }
  QQuickItem* rowNamed(const QString& name) const {
    for (QQuickItem* row : allOfType("EntityItemView")) {
      if (withText(name, row)) return row;
    }
    return nullptr;
  }
};

// A list card's slider drags: the instant pinned there shows on every card of home.
TEST_F(HomeJourney, ScrubbingAListCardMovesEveryCard) {
  reachHomeWith({{"tokyo", "Aiko", "Asia/Tokyo", 35.68, 139.69},
                 {"nyc", "Sam", "America/New_York", 40.71, -74.0}});
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitFor([&] { return rowNamed("Aiko") && rowNamed("Sam"); }));
  QTest::qWait(800);  // the rows' entrance
  QQuickItem* aiko = cardOf(rowNamed("Aiko"));
  QQuickItem* sam = cardOf(rowNamed("Sam"));
  QQuickItem* mine = waitForType("MyView");
  ASSERT_TRUE(mine);
  const QString aikoBefore = clockText(aiko);
  const QString samBefore = clockText(sam);
  const QString mineBefore = clockText(mine);
  shot("home");

  // Along the slider's lower band, a third of the card's width to the right: eight hours on.
  QQuickItem* slider = aiko->property("slider").value<QQuickItem*>();
  const QPointF from = slider->mapToScene(QPointF(slider->width() / 4, slider->height() - 12));
  {
    // Every step shows new clock texts on every card: painted where the frame is.
    RenderedPoolWork pool(window());
    drag(from, from + QPointF(slider->width() / 3, 0), 16);
    QTest::qWait(400);
    std::printf("the first drag's %d frames handed the pool %lld pieces of work\n", pool.frames(),
                pool.handed());
  }
  shot("scrubbed");
  EXPECT_TRUE(slider->property("value").isValid()) << "no selector on the dragged card";
  EXPECT_NE(clockText(aiko), aikoBefore);
  EXPECT_NE(clockText(sam), samBefore);
  EXPECT_NE(clockText(mine), mineBefore);

  // Dragged back over the same steps, every card follows each of them without a picture
  // painted again: the skies, suns and selector are moved or put together from what is there.
  // The frames hand Qt's pool only the odd piece of work (a picture new to the drag, painted
  // once: on a busy machine a step can land between those of the first drag), where painting
  // each card's sky and slider at every step handed it several a frame.
  {
    RenderedPoolWork pool(window());
    const QPointF at = from + QPointF(slider->width() / 3, 0);
    drag(at, at - QPointF(slider->width() / 6, 0), 8);
    QTest::qWait(400);
    std::printf("the drag's %d frames handed the pool %lld pieces of work\n", pool.frames(),
                pool.handed());
    EXPECT_GT(pool.frames(), 0);
    EXPECT_LT(pool.handed(), pool.frames());
  }
  EXPECT_NE(clockText(sam), samBefore);

  // A press held on the slider opens the card's menu; it lies inside the window.
  longPress(slider, 1200);
  QQuickItem* entries = waitForNamed("contextMenuEntries");
  ASSERT_TRUE(entries);
  shot("menu");
  const QRectF box = entries->mapRectToScene(QRectF(0, 0, entries->width(), entries->height()));
  EXPECT_GE(box.left(), 0);
  EXPECT_LE(box.right(), window()->width());
  EXPECT_LE(box.bottom(), window()->height());
  key(Qt::Key_Escape);
}

// The details page reached from a card, its actions clear of the user's card, an edit saved
// and the entry deleted.
TEST_F(HomeJourney, DetailsAreOpenedEditedAndDeleted) {
  reachHomeWith({{"tokyo", "Aiko", "Asia/Tokyo", 35.68, 139.69}});
  ASSERT_FALSE(HasFatalFailure());
  QQuickItem* details = openDetailsOf(QStringLiteral("Aiko"));
  ASSERT_TRUE(details);
  shot("details");
  scroll(waitForNamed("detailsScroller", details), 12);
  QQuickItem* bar = named("bottomBar", details);
  ASSERT_TRUE(bar);
  const double barTop = bar->mapToScene(QPointF(0, 0)).y();
  for (const char* name : {"shareAction", "editAction", "deleteAction"}) {
    QQuickItem* action = named(QString::fromLatin1(name), details);
    ASSERT_TRUE(action) << name;
    EXPECT_LE(action->mapToScene(QPointF(0, action->height())).y(), barTop) << name;
  }
  shot("details_scrolled");

  click(named("editAction", details));
  QQuickItem* edit = waitForPage("EditEntityPage");
  ASSERT_TRUE(edit);
  QQuickItem* name = waitForNamed("nameField", edit);
  type(name, QStringLiteral(" Sato"));
  shot("edit");
  click(named("saveButton", edit));
  EXPECT_TRUE(waitFor([&] {
    const auto stored = readDocument(QStringLiteral("entities/tokyo"));
    return stored && stored->value("name", "") == "Aiko Sato";
  })) << "the edit did not reach the cloud";
  EXPECT_TRUE(waitFor([&] { return ofType("EditEntityPage") == nullptr; }));

  details = waitForPage("EntityDetailsPage");
  ASSERT_TRUE(details);
  scroll(waitForNamed("detailsScroller", details), 12);
  click(waitForNamed("deleteAction", details));
  QQuickItem* confirm = waitForNamed("confirmDelete");
  ASSERT_TRUE(confirm);
  shot("delete_dialog");
  click(confirm);
  EXPECT_TRUE(waitForPage("HomePageWrapper", 600));
  EXPECT_TRUE(waitFor([&] { return rowNamed("Aiko Sato") == nullptr; }));
  EXPECT_TRUE(waitFor([&] { return !readDocument(QStringLiteral("entities/tokyo")); }))
      << "the entry is still in the cloud";
  shot("home_after_delete");
}

// From the details page: the text copied to the clipboard, the picture saved where the save
// dialog was told and the text with it.
TEST_F(HomeJourney, AnEntryIsSharedAsTextAndAsPicture) {
  reachHomeWith({{"aiko", "Aiko", "Asia/Tokyo", 35.68, 139.69}});
  ASSERT_FALSE(HasFatalFailure());
  QQuickItem* details = openDetailsOf(QStringLiteral("Aiko"));
  ASSERT_TRUE(details);
  scroll(waitForNamed("detailsScroller", details), 12);
  click(waitForNamed("shareAction", details));
  QQuickItem* shareText = waitForNamed("shareAsText");
  ASSERT_TRUE(shareText);
  QTest::qWait(800);  // the sheet's rise
  shot("share_sheet");

  QGuiApplication::clipboard()->clear();
  click(shareText);
  const auto clipboard = [] { return QGuiApplication::clipboard()->text(); };
  ASSERT_TRUE(waitFor([&] { return !clipboard().isEmpty(); })) << "nothing on the clipboard";
  EXPECT_TRUE(clipboard().startsWith(QStringLiteral("Aiko - Asia/Tokyo on Meridale:\n\n")))
      << clipboard().toStdString();
  EXPECT_TRUE(clipboard().contains(QStringLiteral("/entity/aiko"))) << clipboard().toStdString();

  const QString saved = homePath() + QStringLiteral("/aiko_card.png");
  QGuiApplication::clipboard()->clear();
  answerFileDialog(saved);
  click(named("shareAsImage"));
  ASSERT_TRUE(waitFor([&] { return QFile::exists(saved) && !clipboard().isEmpty(); }))
      << "no picture saved at " << saved.toStdString();
  QImage picture;
  ASSERT_TRUE(waitFor([&] { return picture.load(saved); }));
  EXPECT_GE(picture.width(), 460);
  // Small enough to mail: a few hundred kB at most.
  EXPECT_LE(QFileInfo(saved).size(), 400 * 1024)
      << QFileInfo(saved).size() << " bytes for " << picture.width() << "x" << picture.height();
  EXPECT_TRUE(clipboard().startsWith(QStringLiteral("Aiko - Asia/Tokyo on Meridale:")));
  shot("shared");
}

// A new person with a picture chosen in the desktop's file dialog from the Photo Options.
TEST_F(HomeJourney, APersonIsAddedWithAPicture) {
  reachHomeWith({});
  ASSERT_FALSE(HasFatalFailure());
  const QString file = homePath() + QStringLiteral("/face.png");
  QImage face(64, 64, QImage::Format_ARGB32);
  face.fill(QColor(0xE0, 0x80, 0x30));
  ASSERT_TRUE(face.save(file));

  QQuickItem* page = addPageWithZone(QStringLiteral("Asia/Tokyo"), QStringLiteral("Asia/Tokyo"));
  ASSERT_TRUE(page);
  ASSERT_FALSE(HasFailure());
  click(waitForNamed("nextButton", page));
  QTest::qWait(500);  // the pager's slide
  type(waitForNamed("nameField", page), QStringLiteral("Kenji"));
  click(waitForNamed("avatar", page));
  QQuickItem* pick = waitForNamed("photo_pick");
  ASSERT_TRUE(pick);
  QTest::qWait(800);  // the sheet's rise
  shot("photo_options");
  answerFileDialog(file);
  click(pick);
  // Uploaded: the sheet closes with the picture as the entry's.
  EXPECT_TRUE(waitFor([&] { return named("photo_pick") == nullptr; })) << "the sheet stayed";
  shot("picture_chosen");
  click(waitForNamed("saveButton", page));
  EXPECT_TRUE(waitForPage("HomePageWrapper", 600));
  Json stored;
  EXPECT_TRUE(waitFor([&] {
    for (const auto& [id, entity] : readCollection("entities")) {
      if (entity.value("name", "") == "Kenji") stored = entity;
    }
    return stored.is_object();
  })) << "Kenji is not in the cloud";
  EXPECT_NE(stored.dump().find("entity_custom_"), std::string::npos) << stored.dump();
  EXPECT_TRUE(waitForText(QStringLiteral("Kenji"), waitForNamed("homeList")));
  shot("home_with_picture");
}

}  // namespace
}  // namespace meridale::journeys
