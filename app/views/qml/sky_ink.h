#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QTransform>
#include <QVariantMap>

#include <vector>

#include <themes/theme_object.h>

namespace meridale {

// A text whose ink is chosen over a sky: an entry of SkyInk.overSky's `texts`.
struct SkyInkText {
  QPointer<QQuickItem> item;
  bool large = false;
  QVariant fill;
  QByteArray tintRole;
  double tintAlpha = 1;
  float inkAlpha = 1;

  // From {item, large, fill, tintRole, tintAlpha, alpha}.
  static SkyInkText fromEntry(const QVariant& entry);
  bool operator==(const SkyInkText&) const = default;
};

// What SkyInk.overSky gives (not valid without a theme).
struct SkyInkChoice {
  bool valid = false;
  ThemeColors colors;
  bool lightInk = false;
  double scrim = 0;
  QColor scrimColor;
  // Each text's own ink, in the order of the texts.
  std::vector<QColor> inks;
};

// Whether an item's place is all of its transform to its parent (no scale, rotation or
// transform list): its size then moves nothing within it.
bool itemOnlyPlaced(QQuickItem* item);

// What QQuickItem::itemTransform gives from `from` to `to` (`ok` as it sets it).
QTransform transformBetweenItems(QQuickItem* from, QQuickItem* to, bool* ok);

// SkyInk.overSky's choice for texts already read from their entries.
SkyInkChoice chooseSkyInk(ThemeObject* theme, QQuickItem* sky, const std::vector<SkyInkText>& texts,
                          QQuickItem* slider);

// The colours of what is drawn over a sky, for every view that puts text, links or window
// buttons on one: `SkyInk.over(sky.dark).onSurface` over a `Sky`, `SkyInk.overColor(c)` over a
// colour worked out otherwise (a sun's glow). Over a dark background the dark theme's roles
// (light ink), over a light one the light theme's (dark ink), whichever theme is in effect.
class SkyInkObject : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(SkyInk)
  QML_SINGLETON
  // The sky under the window's own caption buttons while a page shows one there (null: none).
  Q_PROPERTY(QQuickItem* windowSky READ windowSky WRITE setWindowSky NOTIFY windowSkyChanged)

 public:
  explicit SkyInkObject(QObject* parent = nullptr) : QObject(parent) {}

  // Light ink reads better than dark ink over `behind`.
  Q_INVOKABLE bool isDark(const QColor& behind) const;
  Q_INVOKABLE meridale::ThemeColors over(bool darkBehind) const;
  Q_INVOKABLE meridale::ThemeColors overColor(const QColor& behind) const;
  // `wanted` (a link's own colour) where it stands out from `behind` (a contrast of 3 or more),
  // else the on-surface ink the rule picks there.
  Q_INVOKABLE QColor readable(const QColor& wanted, const QColor& behind) const;
  // The ink for texts over one part of a sky (a `Sky`), and the scrim they need there: `texts`
  // lists {item, large, fill, tintRole, tintAlpha, alpha}, each a text's item (its band over the
  // sky counts), whether it is large (3 : 1 is enough, else 4.5 : 1), the tint it lies on if
  // any: a colour (a chip's), or a role of the ink's palette at a strength, and the strength it
  // is written at in the ink (1 unless given). Gives
  // {colors, lightInk, scrim, scrimColor, inks}: the theme roles of the ink that needs the faintest
  // scrim (none where the sky lets it read), the opacity of a scrim of scrimColor (black under
  // light ink, white under dark) that lifts every text to its ratio, and each text's own ink (a
  // tinted one takes the ink that reads better over its tint).
  // With `slider` (a SunlightSlider drawn over the sky, under the texts), what it draws under
  // each text counts too: its day line and its suns' glow.
  Q_INVOKABLE QVariantMap overSky(QQuickItem* sky, const QVariantList& texts,
                                  QQuickItem* slider = nullptr) const;
  // The contrast ratio of two colours, 1 to 21.
  static double contrast(const QColor& a, const QColor& b);

  QQuickItem* windowSky() const { return windowSky_; }
  void setWindowSky(QQuickItem* value);

 signals:
  void windowSkyChanged();

 private:
  ThemeObject* theme() const;

  mutable QPointer<ThemeObject> theme_;
  QPointer<QQuickItem> windowSky_;
};

}  // namespace meridale
