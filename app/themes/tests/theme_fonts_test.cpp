/*
 * Checks that the bundled fonts cover what the app draws: Inter in the weights of the views, Noto
 * Sans for scripts Inter lacks, a distinct glyph per icon, and the messages of each locale. Every
 * test registers the fonts itself and can run alone or after another. The text tests lay out
 * strings and look into the glyph runs, where index 0 means a missing glyph; the icon test paints
 * and compares pixels.
 */
#include "themes/theme_fonts.h"

#include <fstream>
#include <set>

#include <gtest/gtest.h>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <nlohmann/json.hpp>

#include "themes/entity_flavors.h"

namespace meridale {
namespace {

QImage drawGlyph(char32_t codePoint) {
  QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined bytes. Without the fill, neither counting inked pixels nor
  // comparing images byte by byte would mean anything.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setFont(ThemeFonts::iconFont(40));
  painter.setPen(Qt::black);
  // fromUcs4 also handles code points above 0xFFFF, which need two QChars.
  painter.drawText(image.rect(), Qt::AlignCenter, QString::fromUcs4(&codePoint, 1));
  return image;
}

int inkedPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    // Counts every pixel that is not fully transparent, so faint antialiased edges are included.
    for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
  }
  return count;
}

TEST(ThemeFontsTest, RegistersInterAndTheIconFont) {
  ASSERT_TRUE(ThemeFonts::registerBundled());
  EXPECT_TRUE(QFontDatabase::hasFamily(QStringLiteral("Inter")));
  EXPECT_TRUE(QFontDatabase::hasFamily(ThemeFonts::iconFamily()));
  // QFontInfo reports the font that was matched, whereas QFont only repeats the request.
  EXPECT_EQ(QFontInfo(ThemeFonts::textFont()).family(), QStringLiteral("Inter"));
  // The weights the views ask for are real faces, not synthesised.
  for (const int weight : {300, 400, 500, 600, 700, 900}) {
    EXPECT_TRUE(QFontDatabase::styles(QStringLiteral("Inter")).size() >= 9);
    QFont font = ThemeFonts::textFont();
    font.setWeight(static_cast<QFont::Weight>(weight));
    // If a face were absent, the matched font would report the weight of its nearest neighbour,
    // for example 400 for a requested 300.
    EXPECT_EQ(QFontInfo(font).weight(), weight);
  }
}

// A view that names Inter alone still draws the scripts Inter lacks from the Noto families, at
// the light weights of the headings too.
TEST(ThemeFontsTest, TheProductFontNamedAloneFallsBackToNotoAtEveryWeight) {
  ASSERT_TRUE(ThemeFonts::registerBundled());
  for (const char* text : {"وضع شريط المهام", "त्वरित पहुँच", "ઝડપી ઍક્સેસ"}) {
    for (const QFont::Weight weight :
         {QFont::ExtraLight, QFont::Light, QFont::Normal, QFont::Medium}) {
      SCOPED_TRACE(std::string(text) + " " + std::to_string(weight));
      // Built from the family name alone, so the font carries no list of fallbacks and they have
      // to come from what registerBundled set up.
      QFont font(QStringLiteral("Inter"));
      font.setPixelSize(24);
      font.setWeight(weight);
      QTextLayout layout(QString::fromUtf8(text), font);
      layout.beginLayout();
      layout.createLine();
      layout.endLayout();
      // Layout splits the text into runs by font, so each run's raw font is the one that really
      // supplies its glyphs.
      for (const QGlyphRun& run : layout.glyphRuns()) {
        const QString family = run.rawFont().familyName();
        if (family == QLatin1String("Inter")) continue;  // the spaces
        EXPECT_TRUE(family.startsWith(QLatin1String("Noto Sans"), Qt::CaseInsensitive))
            << family.toStdString();
        // Index 0 is the font's missing-glyph box; finding it here would mean that the right
        // family was picked but lacks the character.
        for (const quint32 glyph : run.glyphIndexes()) EXPECT_NE(glyph, 0u) << family.toStdString();
      }
    }
  }
}

TEST(ThemeFontsTest, EveryIconKeyAndThePlaceIconDrawADistinctGlyph) {
  ASSERT_TRUE(ThemeFonts::registerBundled());
  const QRawFont raw = QRawFont::fromFont(ThemeFonts::iconFont(40));
  std::vector<std::pair<std::string_view, char32_t>> icons;
  for (const auto& entry : entityIcons()) icons.emplace_back(entry.icon.name, entry.icon.codePoint);
  icons.emplace_back(kPlaceIcon.name, kPlaceIcon.codePoint);

  std::set<QByteArray> drawn;
  for (const auto& [name, codePoint] : icons) {
    // Asks the icon font itself. The painted glyph alone proves less, since drawText may fall back
    // to another font.
    EXPECT_TRUE(raw.supportsCharacter(static_cast<uint>(codePoint))) << name;
    const QImage image = drawGlyph(codePoint);
    // A mapped character can still have an empty outline, which the check above would accept.
    EXPECT_GT(inkedPixels(image), 40) << name << " draws nothing";
    // The bytes are copied, as the image is gone after this iteration. A row is 48 * 4 = 192 bytes
    // with no padding, so equal pictures give equal arrays and collapse to one entry in the set.
    drawn.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()),
                            static_cast<int>(image.sizeInBytes())));
  }
  EXPECT_EQ(drawn.size(), icons.size()) << "two icons draw the same glyph";
}

// Every text of every locale finds a glyph for each of its characters in the text families.
TEST(ThemeFontsTest, EveryLocaleOfTheCatalogueRenders) {
  ASSERT_TRUE(ThemeFonts::registerBundled());
  const QFont font = ThemeFonts::textFont(16);
  const QDir dir(QStringLiteral(MERIDALE_L10N_DATA));
  const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files);
  // Guards the loop: with a wrong directory the list would be empty and the test would pass
  // without checking a single text.
  ASSERT_EQ(files.size(), 52);
  for (const QString& file : files) {
    std::ifstream in(dir.filePath(file).toStdString());
    const auto catalogue = nlohmann::json::parse(in);
    QString text;
    for (const auto& [key, value] : catalogue.items()) {
      // Entries whose key starts with @ and values that are not strings are left out. The rest is
      // joined into one text per locale, so one layout covers the whole file.
      if (value.is_string() && key.front() != '@') {
        text += QString::fromStdString(value.get<std::string>()) + QLatin1Char(' ');
      }
    }
    // Line breaks inside messages are the layout's business, not the fonts'.
    for (QChar& c : text) {
      if (c.category() == QChar::Other_Control) c = QLatin1Char(' ');
    }
    QTextLayout layout(text, font);
    layout.beginLayout();
    // createLine() returns an invalid line once the text is used up, so the empty body is enough
    // to lay out all of it.
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    QString missing;
    for (const QGlyphRun& run : layout.glyphRuns()) {
      for (const quint32 glyph : run.glyphIndexes()) {
        // Each hit overwrites the one before, so the message names the family of the last missing
        // glyph only.
        if (glyph == 0) missing = run.rawFont().familyName();
      }
    }
    EXPECT_TRUE(missing.isEmpty())
        << file.toStdString() << ": a character without a glyph in " << missing.toStdString();
  }
}

}  // namespace
}  // namespace meridale
