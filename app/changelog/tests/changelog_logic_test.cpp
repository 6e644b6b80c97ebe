/*
 * Checks which typed text becomes a version id, which links open, which hour a date gives and how
 * Markdown is styled. The version and link tests run tables of inputs with their expected results
 * and print the input when a row fails. The styling tests render a real QTextDocument and find
 * blocks by their plain text, taking the first match, so the sample texts must stay distinct. The
 * link test replaces the process-wide opener and has to put it back.
 */
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <set>

#include "changelog/changelog_version.h"
#include "changelog/markdown_links.h"
#include "changelog/markdown_style.h"
#include "changelog/whats_new.h"

namespace meridale {
namespace {

TEST(ChangelogVersionTest, OnlyATrimmedSemanticVersionBecomesADocumentId) {
  struct Case {
    const char* typed;
    std::optional<std::string> id;
  };
  // Firestore reads a slash as a path separator, so the rows with slashes must not become ids. The
  // others are near misses: no patch number, a leading v, a blank inside, an empty build part
  // after the plus.
  const Case cases[] = {
      {"2.1.0", "2.1.0"},
      {"  2.1.0 \t", "2.1.0"},
      {"3.0.0-beta.2+80", "3.0.0-beta.2+80"},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"1.2/3", std::nullopt},
      {"1.2.3/../x", std::nullopt},
      {"..", std::nullopt},
      {"1.2", std::nullopt},
      {"v1.2.3", std::nullopt},
      {"1.2.3 4", std::nullopt},
      {"1.2.3+", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(changelogVersionId(c.typed), c.id) << c.typed;
}

TEST(MarkdownLinksTest, OnlyHttpsAndMailLinksOpen) {
  struct Case {
    const char* link;
    bool opens;
  };
  // Capital HTTPS passes because QUrl lowercases the scheme. A blank or control character refuses
  // the link wherever it stands, even as a trailing newline after a good address.
  const Case cases[] = {
      {"https://meridale.app/releases", true},
      {"HTTPS://meridale.app/", true},
      {"mailto:support@meridale.app", true},
      {"http://meridale.app/", false},
      {"javascript:alert(1)", false},
      {"JavaScript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"file:/home/user/.ssh/id_rsa", false},
      {" javascript:alert(1)", false},
      {"java\tscript:alert(1)", false},
      {"https://meridale.app/\n", false},
      {"data:text/html,<script>1</script>", false},
      {"ftp://meridale.app/", false},
      {"/relative/path", false},
      {"releases.html", false},
      {"https:///no-host", false},
      {"mailto:", false},
      {"", false},
      {"smb://server/share", false},
  };
  int opened = 0;
  // Stands in for the desktop's handler, so the test launches no browser or mail program.
  setMarkdownLinkOpener([&](const QUrl&) {
    ++opened;
    return true;
  });
  for (const Case& c : cases) {
    const QString link = QString::fromUtf8(c.link);
    EXPECT_EQ(openableMarkdownLink(link).has_value(), c.opens) << c.link;
    const int before = opened;
    EXPECT_EQ(openMarkdownLink(link), c.opens) << c.link;
    // A refused link must not reach the opener at all, and an accepted one reaches it exactly
    // once; the return value alone would not show that.
    EXPECT_EQ(opened - before, c.opens ? 1 : 0) << c.link;
  }
  // The opener captures a local by reference, so it must be gone before this test returns. An
  // empty function brings back QDesktopServices.
  setMarkdownLinkOpener({});
}

TEST(WhatsNewSkyHourTest, OneNoteAlwaysShowsTheSameHourInADay) {
  std::set<int> hours;
  for (long long day = 0; day < 200; ++day) {
    // Steps of 86,400,000 ms are one day each, giving 200 dates at the same time of day.
    const TimePoint date{std::chrono::milliseconds(1'700'000'000'000LL + day * 86'400'000LL)};
    const int hour = whatsNewSkyHour(date);
    EXPECT_GE(hour, 0);
    EXPECT_LE(hour, 23);
    // The date seeds the generator, so the same date must give the same hour. Two different times
    // within one day are different seeds and may give different hours.
    EXPECT_EQ(whatsNewSkyHour(date), hour);
    hours.insert(hour);
  }
  // Notes of different days do not all share one sky.
  EXPECT_GT(hours.size(), 12u);
  // A missing date is seeded with 0, the same as the epoch.
  EXPECT_EQ(whatsNewSkyHour(std::nullopt), whatsNewSkyHour(TimePoint{}));
}

class MarkdownStyleTest : public ::testing::Test {
 protected:
  // The three colours differ, so using one in place of another fails a check.
  MarkdownStyleSheet style{"Inter", QColor("#6750A4"), QColor("#1C1B1F"), QColor("#FFFBFE")};

  // Compares the text without Markdown marks, so "# One" is found as "One". Without a match the
  // block is invalid, and formatOf must not be called on it.
  static QTextBlock blockWith(const QTextDocument& document, const QString& text) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
      if (block.text() == text) return block;
    }
    return {};
  }
  // Reads the first fragment only. In a paragraph of mixed formats that is the leading plain text,
  // not the strong or linked part.
  static QTextCharFormat formatOf(const QTextBlock& block) {
    return block.begin().fragment().charFormat();
  }
};

TEST_F(MarkdownStyleTest, HeadingsAndParagraphsTakeTheirRoles) {
  QTextDocument document;
  renderMarkdown(document,
                 "# One\n\n## Two\n\n### Three\n\n#### Four\n\n##### Five\n\n###### Six\n\n"
                 "Plain **strong** text.\n",
                 style);
  struct Case {
    const char* text;
    int size;
    int weight;
    double lineHeight;
  };
  // The line heights of the second and third levels are products: 30 * 2.0 = 60 and 24 * 1.8 =
  // 43.2.
  const Case cases[] = {{"One", 36, QFont::Normal, 44},     {"Two", 30, QFont::Normal, 60},
                        {"Three", 24, QFont::Normal, 43.2}, {"Four", 16, QFont::Medium, 24},
                        {"Five", 14, QFont::Medium, 20},    {"Six", 12, QFont::Normal, 16}};
  for (const Case& c : cases) {
    const QTextBlock block = blockWith(document, c.text);
    ASSERT_TRUE(block.isValid()) << c.text;
    const QTextCharFormat format = formatOf(block);
    EXPECT_EQ(format.intProperty(QTextFormat::FontPixelSize), c.size) << c.text;
    EXPECT_EQ(format.fontWeight(), c.weight) << c.text;
    EXPECT_FALSE(format.hasProperty(QTextFormat::FontSizeAdjustment)) << c.text;
    EXPECT_DOUBLE_EQ(block.blockFormat().lineHeight(), c.lineHeight) << c.text;
  }
  const QTextBlock paragraph = blockWith(document, "Plain strong text.");
  ASSERT_TRUE(paragraph.isValid());
  EXPECT_EQ(formatOf(paragraph).fontWeight(), QFont::Light);
  EXPECT_EQ(formatOf(paragraph).intProperty(QTextFormat::FontPixelSize), 14);
  EXPECT_DOUBLE_EQ(paragraph.blockFormat().lineHeight(), 14 * 1.8);
  EXPECT_EQ(formatOf(paragraph).fontFamilies().toStringList(), QStringList{"Inter"});
  // Strong text stays strong inside the light paragraph.
  bool strong = false;
  // Strong text has a format of its own and so forms its own fragment. If none reads "strong", the
  // flag stays false and the test fails.
  for (auto it = paragraph.begin(); !it.atEnd(); ++it) {
    if (it.fragment().text() == "strong")
      strong = it.fragment().charFormat().fontWeight() == QFont::Bold;
  }
  EXPECT_TRUE(strong);
}

TEST_F(MarkdownStyleTest, LinksQuotesAndTablesTakeTheThemeColours) {
  QTextDocument document;
  renderMarkdown(document,
                 "See [the notes](https://meridale.app/notes).\n\n> Quoted words.\n\n"
                 "| A | B |\n|---|---|\n| 1 | 2 |\n",
                 style);
  const QTextBlock paragraph = blockWith(document, "See the notes.");
  ASSERT_TRUE(paragraph.isValid());
  bool sawLink = false;
  for (auto it = paragraph.begin(); !it.atEnd(); ++it) {
    const QTextCharFormat format = it.fragment().charFormat();
    // "See " and the full stop are fragments without an anchor. As they are skipped, sawLink is
    // needed to show that the colour checks ran at all.
    if (!format.isAnchor()) continue;
    sawLink = true;
    EXPECT_EQ(format.anchorHref(), "https://meridale.app/notes");
    EXPECT_EQ(format.foreground().color(), style.primary);
    EXPECT_TRUE(format.fontUnderline());
    EXPECT_EQ(format.underlineColor(), style.primary);
  }
  EXPECT_TRUE(sawLink);

  // The quote sits in a padded box of the surface colour.
  const QTextBlock quote = blockWith(document, "Quoted words.");
  ASSERT_TRUE(quote.isValid());
  QTextCursor cursor(&document);
  cursor.setPosition(quote.position());
  const QTextFrame* box = cursor.currentFrame();
  // The root frame here would mean that the quote was never boxed.
  ASSERT_NE(box, document.rootFrame());
  EXPECT_EQ(box->frameFormat().background().color(), style.surface);
  EXPECT_DOUBLE_EQ(box->frameFormat().padding(), 16);

  cursor.setPosition(blockWith(document, "1").position());
  const QTextTable* table = cursor.currentTable();
  ASSERT_TRUE(table);
  EXPECT_DOUBLE_EQ(table->format().border(), 1);
  EXPECT_EQ(table->format().borderBrush().color(), style.onSurface);
  // Holds only if the empty paragraph before the first cell's text was removed.
  EXPECT_EQ(table->cellAt(0, 0).firstCursorPosition().block().text(), "A");
  // Head and body cells alike in body-medium, without the paragraphs' spacing.
  for (const char* cell : {"A", "B", "1", "2"}) {
    const QTextBlock block = blockWith(document, cell);
    ASSERT_TRUE(block.isValid()) << cell;
    EXPECT_EQ(formatOf(block).intProperty(QTextFormat::FontPixelSize), 14) << cell;
    // The head cells, "A" and "B", must be normal as well, since a head row takes its role's
    // weight.
    EXPECT_EQ(formatOf(block).fontWeight(), QFont::Normal) << cell;
    EXPECT_DOUBLE_EQ(block.blockFormat().bottomMargin(), 0) << cell;
  }
}

}  // namespace
}  // namespace meridale
