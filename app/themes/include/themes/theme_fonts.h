#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace meridale {

// The fonts the program carries: Inter (the product font, upright weights 100-900) and the
// Material icons font, both compiled in as resources; scripts Inter lacks (Arabic, Hebrew, the
// Indic scripts, Thai, CJK) come from the Noto families that scripts/setup installs and the
// system's font configuration finds.
struct ThemeFonts {
  // Adds the bundled fonts to the application's font database once; true when every one loaded.
  // Needs a QGuiApplication.
  static bool registerBundled();
  // The same before any text exists, without telling the application: told of new fonts, a
  // window would drop every font engine and lay out all its texts again at its first frame.
  static bool registerBundledQuietly();

  // The icon font's family: the Material icons under a name of our own.
  static QString iconFamily();
  // Inter first, then the Noto families for the scripts it lacks, in fallback order.
  static QStringList textFamilies();
  // A font of the text families at the given pixel size.
  static QFont textFont(double pixelSize = 14);
  // The icon font at the given pixel size.
  static QFont iconFont(double pixelSize = 24);
};

}  // namespace meridale
