// The program in the language the user chose: every page in it after a restart, with its digits;
// a language chosen while the program runs changes texts and reading direction at once, and
// logging out (which resets the preferences) brings English back, left to right.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QTest>

#include <set>

#include "journey.h"

namespace meridale::journeys {
namespace {

// The catalogue's data files, read from the sources beside this file.
Json catalogueData(const QString& locale) {
  // This file's name is relative to the build folder, the program's parent folder.
  QFileInfo source(QStringLiteral(__FILE__));
  if (source.isRelative())
    source.setFile(
        QDir(QCoreApplication::applicationDirPath() + "/..").filePath(source.filePath()));
  const QDir data(source.dir().filePath("../../../../app/l10n/data"));
  QFile file(data.filePath(locale + ".json"));
  if (!file.open(QIODevice::ReadOnly)) return Json::object();
  return Json::parse(file.readAll().toStdString(), nullptr, false);
}

// One text of the catalogue of `locale` (plain texts only).
QString catalogueText(const QString& locale, const char* key) {
  const Json data = catalogueData(locale);
  const auto found = data.find(key);
  return found != data.end() && found->is_string()
             ? QString::fromStdString(found->get<std::string>())
             : QString();
}

class LanguageJourney : public Journey {
 protected:
  // The English texts of the catalogue that `locale` has texts of its own for: none of them may
  // show while the program runs in `locale`.
  static std::set<QString> englishOnly(const QString& locale) {
    const Json english = catalogueData(QStringLiteral("en"));
    const Json other = catalogueData(locale);
    std::set<QString> texts;
    for (const auto& [key, value] : english.items()) {
      if (!value.is_string() || key.starts_with("@")) continue;
      const auto translated = other.find(key);
      if (translated == other.end() || *translated == value) continue;
      const QString text = QString::fromStdString(value.get<std::string>());
      // Parameterised texts never show as they stand.
      if (!text.contains(u'{')) texts.insert(text);
    }
    return texts;
  }

  // Every text the window shows now: the texts of visible items and of the states beside them
  // (painted chips and clocks keep theirs there).
  std::vector<QString> shownTexts() const {
    static const std::set<QByteArray> kTextProperties = {
        "text",     "chipText",      "timeText",        "secondsText",
        "dateText", "dayPeriodText", "placeholderText", "suffix"};
    std::vector<QString> out;
    const auto collect = [&](const QObject* object) {
      const QMetaObject* meta = object->metaObject();
      for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.typeId() != QMetaType::QString || !kTextProperties.contains(property.name()))
          continue;
        const QString value = property.read(object).toString().trimmed();
        if (!value.isEmpty()) out.push_back(value);
      }
    };
    for (QQuickItem* item : findAll([](QQuickItem*) { return true; })) {
      // The hub's language badge says "Language" in English on purpose, for a user who chose a
      // language they cannot read.
      if (item->objectName() == QLatin1String("badge") ||
          (item->parentItem() && item->parentItem()->objectName() == QLatin1String("badge")))
        continue;
      collect(item);
      for (QObject* child : item->children()) {
        if (qobject_cast<QQuickItem*>(child) == nullptr) collect(child);
      }
    }
    return out;
  }

  // Fails with the page's English texts; gives how many texts were looked at.
  void expectNoEnglish(const char* page, const std::set<QString>& english) {
    const std::vector<QString> texts = shownTexts();
    EXPECT_GT(texts.size(), 0u) << page;
    for (const QString& text : texts) {
      EXPECT_FALSE(english.contains(text))
          << page << " shows the English catalogue text \"" << text.toStdString() << "\"";
    }
  }

  // The clocks and difference chips shown now: in the language's digits only.
  void expectNativeDigits(const char* page, char16_t zero) {
    int checked = 0;
    for (QQuickItem* item : findAll([](QQuickItem*) { return true; })) {
      for (QObject* child : item->children()) {
        for (const char* name : {"timeText", "chipText", "dayPeriodText"}) {
          const QString text = child->property(name).toString();
          if (text.isEmpty()) continue;
          ++checked;
          EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[0-9]"))))
              << page << ": " << name << " \"" << text.toStdString() << "\" has Latin digits";
          EXPECT_FALSE(text.contains(QStringLiteral("AM")) || text.contains(QStringLiteral("PM")))
              << page << ": " << name << " \"" << text.toStdString() << "\"";
          if (std::string_view(name) == "timeText") {
            bool native = false;
            for (const QChar c : text)
              native = native || (c.unicode() >= zero && c.unicode() <= zero + 9);
            EXPECT_TRUE(native) << page << ": \"" << text.toStdString() << "\"";
          }
        }
      }
    }
    EXPECT_GT(checked, 0) << page << " shows no clock";
  }

  // A signed-in user on home with a second card in the same zone (its chip: no difference).
  void reachHomeWithTwoCards() {
    reachHome("Ada", "Europe/Lisbon", {{"lisbonofficecard0001", "Office", "Europe/Lisbon"}});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitFor([&] { return withText(QStringLiteral("Office")) != nullptr; }));
  }

  // Where a text's letters are painted, in the scene: within its box, as it is aligned.
  QRectF paintedRect(QQuickItem* text) const {
    const double width = std::min(text->width(), text->property("contentWidth").toDouble());
    const int alignment = text->property("effectiveHorizontalAlignment").toInt();
    const double x = (alignment & Qt::AlignRight)     ? text->width() - width
                     : (alignment & Qt::AlignHCenter) ? (text->width() - width) / 2
                                                      : 0;
    return text->mapRectToScene(QRectF(x, 0, width, text->height()));
  }

  // No two texts shown in `root` cover each other.
  void expectNoOverlap(const char* where, QQuickItem* root) {
    const std::vector<QQuickItem*> texts = findAll(
        [](QQuickItem* item) {
          return item->inherits("QQuickText") && !item->property("text").toString().isEmpty() &&
                 item->opacity() > 0;
        },
        root);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      for (std::size_t j = i + 1; j < texts.size(); ++j) {
        const QRectF a = paintedRect(texts[i]).adjusted(1, 1, -1, -1);
        const QRectF b = paintedRect(texts[j]).adjusted(1, 1, -1, -1);
        EXPECT_FALSE(a.intersects(b))
            << where << ": \"" << texts[i]->property("text").toString().toStdString()
            << "\" lies over \"" << texts[j]->property("text").toString().toStdString() << "\"";
      }
    }
  }

  // Visits every page a user reaches from home and checks it; `zero` is the language's digit 0.
  void visitEveryPage(const QString& locale, char16_t zero) {
    const bool rightToLeft = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    const std::set<QString> english = englishOnly(locale);
    ASSERT_GT(english.size(), 300u);

    ASSERT_TRUE(waitForPage("HomePageWrapper", 1500));
    dismissSigns();
    shot(locale + "_home");
    expectNoEnglish("home", english);
    expectNativeDigits("home", zero);

    // The add page and its location search.
    dismissSigns();
    QQuickItem* add = iconButton("add");
    ASSERT_TRUE(add);
    click(add);
    QQuickItem* create = waitForPage("AddEntityPageWrapper");
    ASSERT_TRUE(create);
    shot(locale + "_add");
    expectNoEnglish("add page", english);
    click(waitForNamed(QStringLiteral("locationField"), create));
    QQuickItem* search = waitForNamed(QStringLiteral("locationSearchView"));
    ASSERT_TRUE(search);
    QTest::qWait(600);
    type(search, QStringLiteral("Lisbon"));
    ASSERT_TRUE(waitForType("LocationResultTile", search));
    QTest::qWait(500);
    shot(locale + "_search");
    expectNoEnglish("location search", english);
    closeSearchByItsBackButton(search);
    ASSERT_FALSE(HasFatalFailure());
    back();
    ASSERT_TRUE(waitForPage("HomePageWrapper", 500));

    // A card's details and its edit page.
    click(waitForText(QStringLiteral("Office")));
    QQuickItem* details = waitForPage("EntityDetailsPage", 800);
    ASSERT_TRUE(details);
    shot(locale + "_details");
    expectNoEnglish("details", english);
    expectNativeDigits("details", zero);
    for (const char* tile : {"nameTile", "locationTile", "coordinatesTile", "timezoneTile",
                             "offsetTile", "timeDifferenceTile", "tagsTile"}) {
      if (QQuickItem* row = named(QString::fromLatin1(tile), details)) expectNoOverlap(tile, row);
    }
    // The user's own card at the bottom: its clock at the end of the reading direction.
    QQuickItem* myCard = named(QStringLiteral("myCard"), details);
    ASSERT_TRUE(myCard);
    QQuickItem* clock = named(QStringLiteral("clockArea"), myCard);
    ASSERT_TRUE(clock);
    EXPECT_EQ(centreOf(clock).x() < centreOf(myCard).x(), rightToLeft)
        << "the header is not mirrored";
    expectNoOverlap("own card", myCard);
    QQuickItem* scroller = named(QStringLiteral("detailsScroller"), details);
    ASSERT_TRUE(scroller);
    for (int i = 0; i < 12; ++i) wheel(scroller);
    QTest::qWait(300);
    shot(locale + "_details_scrolled");
    click(waitForNamed(QStringLiteral("deleteAction"), details));
    ASSERT_TRUE(waitForNamed(QStringLiteral("confirmDelete")));
    QTest::qWait(300);
    shot(locale + "_delete_dialog");
    expectNoEnglish("delete dialog", english);
    click(named(QStringLiteral("cancelDelete")));
    ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("confirmDelete")) == nullptr; }));
    click(waitForNamed(QStringLiteral("editAction"), details));
    QQuickItem* edit = waitForPage("EditEntityPage");
    ASSERT_TRUE(edit);
    shot(locale + "_edit");
    expectNoEnglish("edit page", english);
    back();
    ASSERT_TRUE(waitForPage("EntityDetailsPage", 300));
    back();
    ASSERT_TRUE(waitForPage("HomePageWrapper", 500));

    // The settings hub and every page under it.
    ASSERT_TRUE(openSettings());
    shot(locale + "_settings");
    expectNoEnglish("settings", english);
    struct Row {
      const char* row;
      const char* page;
    };
    for (const Row& row :
         {Row{"accountRow", "AccountPage"}, Row{"languageRow", "LanguageSettingsPage"},
          Row{"timezoneRow", "TimezoneSettingsPage"}, Row{"remindersRow", "RemindersSettingsPage"},
          Row{"appRow", "AppSettingsPage"}, Row{"changelogsRow", "ChangelogsPage"},
          Row{"aboutRow", "AboutPage"}}) {
      QQuickItem* hub = waitForPage("SettingsPage", 300);
      ASSERT_TRUE(hub);
      QQuickItem* entry = waitForNamed(QString::fromLatin1(row.row), hub);
      ASSERT_TRUE(entry) << row.row;
      click(entry);
      ASSERT_TRUE(waitForPage(row.page, 800)) << row.page;
      shot(locale + "_" + QString::fromLatin1(row.page));
      expectNoEnglish(row.page, english);
      if (std::string_view(row.page) == "AppSettingsPage") expectNativeDigits(row.page, zero);
      if (std::string_view(row.page) == "LanguageSettingsPage") {
        click(waitForNamed(QStringLiteral("languageTile")));
        ASSERT_TRUE(waitForNamed(QStringLiteral("languageList")));
        QTest::qWait(600);
        shot(locale + "_language_sheet");
        expectNoEnglish("language sheet", english);
        click(waitForNamed(QStringLiteral("closeButton")));
        ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("languageList")) == nullptr; }));
      }
      back();
      // The next row is clicked only once this page has gone: mid-transition the click would
      // land on the page sliding away.
      ASSERT_TRUE(waitFor([&] { return ofType(row.page) == nullptr; })) << row.page << " stayed";
    }
    // The sign-in came back with the restart: no notice of a session that could not be restored
    // (it would lie over the pages' top rows).
    EXPECT_EQ(named(QStringLiteral("bannerTitle")), nullptr) << "the sign-in was not restored";
  }
};

TEST_F(LanguageJourney, ArabicChosenWhileRunningMirrorsAtOnceAndEnglishComesBackLeftToRight) {
  reachHomeWithTwoCards();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
  ASSERT_TRUE(openSettings());
  QQuickItem* page = chooseLanguage(QStringLiteral("ar"), QStringLiteral("arabic"));
  ASSERT_TRUE(page);

  // At once, from the program's own wiring: the direction, the tile, the page's texts.
  EXPECT_TRUE(waitFor([] { return QGuiApplication::layoutDirection() == Qt::RightToLeft; }));
  QQuickItem* tile = waitForNamed(QStringLiteral("languageTile"), page);
  ASSERT_TRUE(tile);
  EXPECT_TRUE(waitFor([&] {
    return named(QStringLiteral("title"), tile)->property("text").toString() ==
           QString::fromUtf8("العربية");
  })) << named(QStringLiteral("title"), tile)->property("text").toString().toStdString();
  QTest::qWait(500);
  shot("arabic_language_page");
  const double width = window()->width();
  // The back arrow at the right, pointing right; the title strip's name at the right.
  QQuickItem* backButton = backControl();
  ASSERT_TRUE(backButton);
  EXPECT_GT(centreOf(backButton).x(), width / 2);
  EXPECT_EQ(backButton->property("icon").toString(), "arrow_forward");
  QQuickItem* strip = named(QStringLiteral("app-title"), page);
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->property("effectiveHorizontalAlignment").toInt(), Qt::AlignRight);
  // The tile's chevron at its left, the icon at its right.
  EXPECT_LT(centreOf(named(QStringLiteral("trailing"), tile)).x(),
            centreOf(named(QStringLiteral("title"), tile)).x());

  // Back on the hub: its texts and rows are Arabic and mirrored too.
  back();
  QQuickItem* hub = waitForPage("SettingsPage", 300);
  ASSERT_TRUE(hub);
  QQuickItem* languageRow = waitForNamed(QStringLiteral("languageRow"), hub);
  EXPECT_EQ(named(QStringLiteral("title"), languageRow)->property("text").toString(),
            catalogueText(QStringLiteral("ar"), "settingsLanguageTitle"));
  EXPECT_LT(centreOf(named(QStringLiteral("trailing"), languageRow)).x(),
            centreOf(named(QStringLiteral("title"), languageRow)).x());
  shot("arabic_settings");

  // English again by choice: left to right at once.
  ASSERT_TRUE(chooseLanguage(QStringLiteral("en_US"), QStringLiteral("usa")));
  EXPECT_TRUE(waitFor([] { return QGuiApplication::layoutDirection() == Qt::LeftToRight; }));
  QQuickItem* englishBack = backControl();
  ASSERT_TRUE(englishBack);
  EXPECT_LT(centreOf(englishBack).x(), width / 2);
  EXPECT_EQ(englishBack->property("icon").toString(), "arrow_back");
  back();

  // Arabic once more, then log out: the preferences are cleared and the welcome page is
  // English, left to right.
  ASSERT_TRUE(waitForPage("SettingsPage", 300));
  ASSERT_TRUE(chooseLanguage(QStringLiteral("ar"), QStringLiteral("arabic")));
  EXPECT_TRUE(waitFor([] { return QGuiApplication::layoutDirection() == Qt::RightToLeft; }));
  back();
  QQuickItem* hubAgain = waitForPage("SettingsPage", 300);
  ASSERT_TRUE(hubAgain);
  click(waitForNamed(QStringLiteral("logOutButton"), hubAgain));
  click(waitForNamed(QStringLiteral("confirmButton")));
  QQuickItem* welcome = waitForPage("WelcomePage", 1500);
  ASSERT_TRUE(welcome);
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
  shot("welcome_after_log_out");
  // Its texts are the English catalogue's again.
  const std::set<QString> english = englishOnly(QStringLiteral("ar"));
  int englishShown = 0;
  for (const QString& text : shownTexts()) englishShown += english.contains(text) ? 1 : 0;
  EXPECT_GT(englishShown, 0) << "the welcome page is not in English";
}

TEST_F(LanguageJourney, EveryPageIsArabicAfterARestartWithArabicDigits) {
  reachHomeWithTwoCards();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(openSettings());
  ASSERT_TRUE(chooseLanguage(QStringLiteral("ar"), QStringLiteral("arabic")));
  restartProgram();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
  visitEveryPage(QStringLiteral("ar"), u'\u0660');
}

TEST_F(LanguageJourney, EveryPageIsHindiAfterARestartWithDevanagariDigits) {
  reachHomeWithTwoCards();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(openSettings());
  ASSERT_TRUE(chooseLanguage(QStringLiteral("hi"), QStringLiteral("hindi")));
  restartProgram();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
  visitEveryPage(QStringLiteral("hi"), u'\u0966');
}

// A user who also signs in with Apple (linked on another device) sees each linked method with its
// icon on the account page in Arabic: the logos are drawings, never the provider's name in the
// icon font's letters.
TEST_F(LanguageJourney, TheAccountPageInArabicShowsEachLinkedMethodWithItsIcon) {
  seedServerConfig();
  JourneyUser user = createOnboardedUser("Ada", "Europe/Lisbon");
  ASSERT_FALSE(user.uid.empty());
  const QUrl signInUrl = cloud().auth.url(QStringLiteral(
      "/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword?key=demo-key"));
  const Json credentials{
      {"email", user.email}, {"password", user.password}, {"returnSecureToken", true}};
  const auto signedIn =
      testing::httpRequest("POST", signInUrl, QByteArray::fromStdString(credentials.dump()),
                           {{"Content-Type", "application/json"}});
  ASSERT_EQ(signedIn.status, 200) << signedIn.body.toStdString();
  const Json session = Json::parse(signedIn.body.toStdString(), nullptr, false);
  const Json link{
      {"idToken", session.value("idToken", "")},
      {"postBody",
       "id_token={\"sub\":\"apple-ada\",\"email\":\"ada@example.com\"}&providerId=apple.com"},
      {"requestUri", "http://localhost"},
      {"returnSecureToken", true}};
  const auto linked = testing::httpRequest(
      "POST",
      cloud().auth.url(
          QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:signInWithIdp?key=demo-key")),
      QByteArray::fromStdString(link.dump()), {{"Content-Type", "application/json"}});
  ASSERT_EQ(linked.status, 200) << linked.body.toStdString();

  startProgram();
  ASSERT_FALSE(HasFatalFailure());
  signInToHome(user);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(openSettings());
  ASSERT_TRUE(chooseLanguage(QStringLiteral("ar"), QStringLiteral("arabic")));
  back();
  QQuickItem* hub = waitForPage("SettingsPage", 300);
  ASSERT_TRUE(hub);
  click(waitForNamed(QStringLiteral("accountRow"), hub));
  QQuickItem* page = waitForPage("AccountPage", 800);
  ASSERT_TRUE(page);

  QQuickItem* apple = waitForNamed(QStringLiteral("linked_apple.com"), page);
  ASSERT_TRUE(apple);
  QQuickItem* email = named(QStringLiteral("linked_password"), page);
  ASSERT_TRUE(email);
  // Scrolled into view for the screenshot.
  QQuickItem* scroller =
      find([](QQuickItem* item) { return item->inherits("QQuickFlickable"); }, page);
  ASSERT_TRUE(scroller);
  for (int i = 0; i < 3 && centreOf(apple).y() > window()->height() - 60; ++i) wheel(scroller);
  QTest::qWait(400);
  shot("ar_account_linked_methods");
  for (QQuickItem* row : {apple, email}) {
    // The leading icon: a drawing for Apple, a glyph for e-mail; no letters of a name either way.
    QQuickItem* icon = ofType("TazelIcon", row);
    ASSERT_TRUE(icon) << row->objectName().toStdString();
    const QString name = icon->property("name").toString();
    if (row == apple) {
      EXPECT_TRUE(name.startsWith(QStringLiteral("qrc:/"))) << name.toStdString();
      EXPECT_TRUE(find([](QQuickItem* item) { return item->inherits("meridale::TazelSvg"); }, icon))
          << "the Apple logo is not drawn";
    }
    EXPECT_EQ(withText(QStringLiteral("apple"), row), nullptr);
    // Mirrored: the icon at the right of the row's title.
    EXPECT_GT(centreOf(icon).x(), centreOf(named(QStringLiteral("title"), row)).x());
  }
}

}  // namespace
}  // namespace meridale::journeys
