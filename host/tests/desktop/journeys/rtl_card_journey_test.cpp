// A card on home and its context menu in the reading direction of the language chosen, in the
// dark and light themes and in Arabic chosen in the settings: the clock's day period where the
// language reads it (at the left of the digits in Arabic), and the menu opened by a secondary
// click mirrored with the page although it opens in the window's pop-up layer, as are the
// delete dialog and the edit page's picture menu, which open there too.

#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

#include <cmath>

#include "journey.h"

namespace meridale::journeys {
namespace {

class RtlCardJourney : public Journey {
 protected:
  // An onboarded user whose list holds Aiko in Tokyo, on home with the tutorial's signs
  // dismissed, in `look` chosen the way a user chooses it (a first start is dark).
  void reachHomeIn(Look look) {
    look_ = look;
    reachHome("Ada", "Europe/Lisbon", {{"aiko", "Aiko", "Asia/Tokyo", 35.68, 139.69}});
    ASSERT_FALSE(HasFatalFailure());
    dismissSigns(5000);
    chooseLook(look);
  }
  bool rightToLeft() const { return look_ == Look::arabic; }
  QString shotOf(const QString& name) { return shot(lookName(look_) + QLatin1Char('_') + name); }

  // The card whose title is `name`, under `root`.
  QQuickItem* cardOf(const QString& name, QQuickItem* root) {
    QQuickItem* card = nullptr;
    waitFor([&] {
      card = find(
          [&](QQuickItem* item) {
            if (!isType(item, "EntityCard")) return false;
            auto* header = item->property("header").value<QQuickItem*>();
            return header != nullptr && withText(name, header) != nullptr;
          },
          root);
      return card != nullptr;
    });
    return card;
  }

  // A card header's clock: its day period lies after the digits in the reading direction (at
  // their left right to left), as the program's own line measures where it paints them.
  void expectDayPeriodInReadingOrder(const char* where, QQuickItem* header) {
    auto* clock = header->property("clock").value<QQuickItem*>();
    ASSERT_TRUE(clock) << where;
    QObject* state = clock->property("clockState").value<QObject*>();
    QQuickItem* line =
        find([](QQuickItem* item) { return item->inherits("meridale::ShadowedTextItem"); }, clock);
    ASSERT_TRUE(state && line) << where;
    const QString time = state->property("timeText").toString();
    const QString seconds = state->property("secondsText").toString();
    const QString period = state->property("dayPeriodText").toString();
    ASSERT_FALSE(period.trimmed().isEmpty()) << where << ": no day period in a 12-hour clock";
    if (rightToLeft()) {
      EXPECT_TRUE(period.trimmed() == QString::fromUtf8("ص") ||
                  period.trimmed() == QString::fromUtf8("م"))
          << where << ": " << period.toStdString();
      EXPECT_FALSE(time.contains(QRegularExpression(QStringLiteral("[0-9]"))))
          << where << ": " << time.toStdString();
    }
    const auto box = [&](int from, int length) {
      QRectF r;
      QMetaObject::invokeMethod(line, "boxOf", Q_RETURN_ARG(QRectF, r), Q_ARG(int, from),
                                Q_ARG(int, length));
      return line->mapRectToScene(r);
    };
    const QRectF digits = box(0, static_cast<int>(time.size()));
    // The marker without the space before it.
    const QRectF marker =
        box(static_cast<int>(time.size() + seconds.size() + period.indexOf(period.trimmed())),
            static_cast<int>(period.trimmed().size()));
    ASSERT_FALSE(digits.isEmpty() || marker.isEmpty()) << where;
    // Both within the line's width (their boxes are as tall as the font's lines, taller than
    // the line item).
    const QRectF shown = sceneRect(line);
    for (const QRectF& part : {digits, marker})
      EXPECT_TRUE(part.left() >= shown.left() - 1 && part.right() <= shown.right() + 1)
          << where << ": " << describe(part) << " outside " << describe(shown);
    if (rightToLeft()) {
      EXPECT_LE(marker.right(), digits.left()) << where << ": the day period " << describe(marker)
                                               << " is not left of the digits " << describe(digits);
    } else {
      EXPECT_GE(marker.left(), digits.right())
          << where << ": the day period " << describe(marker) << " is not right of the digits "
          << describe(digits);
    }
  }

  // A header's name and clock: the avatar and name at the start of the reading direction, the
  // clock at its end.
  void expectHeaderInReadingOrder(const char* where, QQuickItem* header) {
    QQuickItem* avatar =
        find([](QQuickItem* item) { return isType(item, "EntityAvatar"); }, header);
    QQuickItem* title = withText(QStringLiteral("Aiko"), header);
    QQuickItem* clock = named(QStringLiteral("clockArea"), header);
    ASSERT_TRUE(avatar && title && clock) << where;
    const double middle = sceneRect(header).center().x();
    EXPECT_EQ(centreOf(avatar).x() > middle, rightToLeft())
        << where << ": the avatar at " << describe(sceneRect(avatar)) << " in "
        << describe(sceneRect(header));
    EXPECT_EQ(centreOf(clock).x() < middle, rightToLeft())
        << where << ": the clock at " << describe(sceneRect(clock));
    EXPECT_EQ(title->property("effectiveHorizontalAlignment").toInt(),
              rightToLeft() ? int(Qt::AlignRight) : int(Qt::AlignLeft))
        << where << ": the name is not set from the start of the line";
    expectDayPeriodInReadingOrder(where, header);
  }

  void run(Look look);

  Look look_ = Look::dark;
};

void RtlCardJourney::run(Look look) {
  reachHomeIn(look);
  ASSERT_FALSE(HasFatalFailure());
  QQuickItem* list = waitForNamed(QStringLiteral("homeList"));
  ASSERT_TRUE(list);
  QQuickItem* card = cardOf(QStringLiteral("Aiko"), list);
  ASSERT_TRUE(card) << "Aiko's card is not on home";
  QTest::qWait(800);  // the card's entrance
  QQuickItem* header = card->property("header").value<QQuickItem*>();
  ASSERT_TRUE(header);
  expectHeaderInReadingOrder("home card", header);
  shotOf("card");

  // A secondary click on the card: its menu with the passport as the preview.
  clickAt(header->mapToScene(QPointF(header->width() * 0.3, 12)), Qt::RightButton);
  QQuickItem* entries = waitForNamed(QStringLiteral("contextMenuEntries"));
  QQuickItem* preview = waitForNamed(QStringLiteral("contextMenuPreview"));
  ASSERT_TRUE(entries && preview);
  QTest::qWait(500);
  shotOf("card_menu");
  const QRectF window(0, 0, this->window()->width(), this->window()->height());
  const QRectF entriesBox = sceneRect(entries);
  const QRectF previewBox = sceneRect(preview->parentItem());
  EXPECT_TRUE(window.adjusted(-0.5, -0.5, 0.5, 0.5).contains(entriesBox)) << describe(entriesBox);
  EXPECT_TRUE(window.adjusted(-0.5, -0.5, 0.5, 0.5).contains(previewBox)) << describe(previewBox);
  // The default window is narrow: the entries under the preview, at its start side.
  EXPECT_GE(entriesBox.top(), previewBox.bottom()) << describe(entriesBox);
  if (rightToLeft()) {
    EXPECT_NEAR(entriesBox.right(), previewBox.right(), 1) << describe(entriesBox);
  } else {
    EXPECT_NEAR(entriesBox.left(), previewBox.left(), 1) << describe(entriesBox);
  }

  QQuickItem* passport = preview->property("item").value<QQuickItem*>();
  ASSERT_TRUE(passport);
  QQuickItem* previewCard = cardOf(QStringLiteral("Aiko"), passport);
  ASSERT_TRUE(previewCard);
  expectHeaderInReadingOrder("preview", previewCard->property("header").value<QQuickItem*>());

  // Each entry's text at the start of its row.
  const std::vector<QQuickItem*> rows = findAll(
      [](QQuickItem* item) { return item->objectName().startsWith("contextEntry_"); }, entries);
  ASSERT_EQ(rows.size(), 2u);
  for (QQuickItem* row : rows) {
    QQuickItem* text = find([](QQuickItem* item) { return isType(item, "QQuickText"); }, row);
    ASSERT_TRUE(text) << row->objectName().toStdString();
    const QRectF rowBox = sceneRect(row);
    const QRectF textBox = sceneRect(text);
    if (rightToLeft()) {
      EXPECT_NEAR(textBox.right(), rowBox.right() - 16, 1)
          << row->objectName().toStdString() << ": " << describe(textBox) << " in "
          << describe(rowBox);
    } else {
      EXPECT_NEAR(textBox.left(), rowBox.left() + 16, 1)
          << row->objectName().toStdString() << ": " << describe(textBox) << " in "
          << describe(rowBox);
    }
  }

  // "View details" takes its click: the details page, whose delete dialog opens in the same
  // pop-up layer, its buttons in the reading direction too.
  click(rows.front());
  QQuickItem* details = waitForPage("EntityDetailsPage");
  ASSERT_TRUE(details) << "View details opened no page";
  EXPECT_TRUE(waitFor([&] { return named(QStringLiteral("contextMenuEntries")) == nullptr; }));
  QQuickItem* scroller = named(QStringLiteral("detailsScroller"), details);
  ASSERT_TRUE(scroller);
  for (int i = 0; i < 12; ++i) wheel(scroller);
  QTest::qWait(300);
  click(waitForNamed(QStringLiteral("deleteAction"), details));
  QQuickItem* confirm = waitForNamed(QStringLiteral("confirmDelete"));
  QQuickItem* cancel = waitForNamed(QStringLiteral("cancelDelete"));
  ASSERT_TRUE(confirm && cancel);
  QTest::qWait(400);
  shotOf("delete_dialog");
  EXPECT_EQ(centreOf(cancel).x() > centreOf(confirm).x(), rightToLeft())
      << "Cancel at " << describe(sceneRect(cancel)) << ", Delete at "
      << describe(sceneRect(confirm));
  EXPECT_EQ(centreOf(confirm).x() < window.center().x(), rightToLeft())
      << "the buttons are not at the end of the reading direction";
  // Its title, above the message, set from the start of the line.
  QQuickItem* column = confirm->parentItem() ? confirm->parentItem()->parentItem() : nullptr;
  ASSERT_TRUE(column);
  QQuickItem* title = find([](QQuickItem* item) { return item->inherits("QQuickText"); }, column);
  ASSERT_TRUE(title);
  EXPECT_NEAR(sceneRect(title).width(), sceneRect(column).width(), 1)
      << "the title " << describe(sceneRect(title)) << " does not span the dialog";
  EXPECT_EQ(title->property("effectiveHorizontalAlignment").toInt(),
            rightToLeft() ? int(Qt::AlignRight) : int(Qt::AlignLeft))
      << title->property("text").toString().toStdString();
  click(cancel);
  EXPECT_TRUE(waitFor([&] { return named(QStringLiteral("confirmDelete")) == nullptr; }));

  // The edit page's picture menu, a menu of the controls kit, opens in that layer too: its
  // entries' texts at the start of the reading direction.
  click(waitForNamed(QStringLiteral("editAction"), details));
  QQuickItem* edit = waitForPage("EditEntityPage");
  ASSERT_TRUE(edit);
  QQuickItem* avatar = waitForNamed(QStringLiteral("avatar"), edit);
  ASSERT_TRUE(avatar);
  rightClick(avatar);
  std::vector<QQuickItem*> items;
  ASSERT_TRUE(waitFor([&] {
    items = findAll([](QQuickItem* item) { return item->inherits("QQuickMenuItem"); });
    return items.size() == 2;
  })) << "the picture menu did not open";
  QTest::qWait(300);
  shotOf("picture_menu");
  for (QQuickItem* item : items) {
    QQuickItem* text = find([](QQuickItem* child) { return child->inherits("QQuickText"); }, item);
    ASSERT_TRUE(text);
    const QRectF itemBox = sceneRect(item);
    const QRectF textBox = sceneRect(text);
    EXPECT_EQ(textBox.center().x() > itemBox.center().x(), rightToLeft())
        << text->property("text").toString().toStdString() << " at " << describe(textBox) << " in "
        << describe(itemBox);
  }
  key(Qt::Key_Escape);
  EXPECT_TRUE(waitFor([&] {
    return !find([](QQuickItem* item) { return item->inherits("QQuickMenuItem"); });
  })) << "the picture menu stayed";
}

TEST_F(RtlCardJourney, TheCardAndItsMenuReadLeftToRightInDark) {
  run(Look::dark);
}

TEST_F(RtlCardJourney, TheCardAndItsMenuReadLeftToRightInLight) {
  run(Look::light);
}

TEST_F(RtlCardJourney, TheCardAndItsMenuAreMirroredInArabic) {
  run(Look::arabic);
}

}  // namespace
}  // namespace meridale::journeys
