#include "themes/theme_fonts.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QSignalBlocker>

#include "themes/theme_data.h"

namespace meridale {
namespace {

constexpr char kIconFamily[] = "Meridale Material Icons";

bool loadAll() {
  int loaded = 0;
  int failed = 0;
  QDirIterator it(QStringLiteral(":/meridale/fonts"),
                  {QStringLiteral("*.otf"), QStringLiteral("*.ttf")}, QDir::Files);
  while (it.hasNext()) {
    if (QFontDatabase::addApplicationFont(it.next()) < 0) {
      ++failed;
    } else {
      ++loaded;
    }
  }
  return failed == 0 && loaded > 0 &&
         QFontDatabase::hasFamily(QString::fromLatin1(kThemeFontFamily)) &&
         QFontDatabase::hasFamily(QString::fromLatin1(kIconFamily));
}

}  // namespace

bool ThemeFonts::registerBundledQuietly() {
  const QSignalBlocker quiet(qApp);
  return registerBundled();
}

bool ThemeFonts::registerBundled() {
  static const bool ok = [] {
    const bool loaded = loadAll();
    // Views name the product font alone (`font.family: Theme.fontFamily`), which leaves out the
    // application font's fallbacks. As Inter's substitutes the Noto families still give every
    // script Inter lacks its letters, at every weight; otherwise the system's first match draws
    // them, which for the light weights of Arabic is a monospaced font that spreads the letters.
    QFont::insertSubstitutions(QString::fromLatin1(kThemeFontFamily), textFamilies().mid(1));
    return loaded;
  }();
  return ok;
}

QString ThemeFonts::iconFamily() {
  return QString::fromLatin1(kIconFamily);
}

QStringList ThemeFonts::textFamilies() {
  return {QString::fromLatin1(kThemeFontFamily),  QStringLiteral("Noto Sans"),
          QStringLiteral("Noto Sans Arabic"),     QStringLiteral("Noto Sans Hebrew"),
          QStringLiteral("Noto Sans Devanagari"), QStringLiteral("Noto Sans Bengali"),
          QStringLiteral("Noto Sans Gujarati"),   QStringLiteral("Noto Sans Gurmukhi"),
          QStringLiteral("Noto Sans Kannada"),    QStringLiteral("Noto Sans Malayalam"),
          QStringLiteral("Noto Sans Oriya"),      QStringLiteral("Noto Sans Tamil"),
          QStringLiteral("Noto Sans Telugu"),     QStringLiteral("Noto Sans Thai"),
          QStringLiteral("Noto Sans CJK SC"),     QStringLiteral("Noto Sans CJK TC"),
          QStringLiteral("Noto Sans CJK JP"),     QStringLiteral("Noto Sans CJK KR")};
}

QFont ThemeFonts::textFont(double pixelSize) {
  QFont font(QString::fromLatin1(kThemeFontFamily));
  font.setFamilies(textFamilies());
  font.setPixelSize(qRound(pixelSize));
  return font;
}

QFont ThemeFonts::iconFont(double pixelSize) {
  QFont font(iconFamily());
  font.setPixelSize(qRound(pixelSize));
  // Icons are whole glyphs: no synthetic styles, no substitutes.
  font.setStyleStrategy(QFont::NoFontMerging);
  return font;
}

}  // namespace meridale
