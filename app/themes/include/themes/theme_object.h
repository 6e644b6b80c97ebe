#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include "themes/theme_data.h"

class QQmlEngine;
class QJSEngine;

namespace meridale {

class Box;

// Every colour role of the theme in effect, as QML reads them: `Theme.colors.surfaceContainer`.
class ThemeColors {
  Q_GADGET
  QML_VALUE_TYPE(themeColors)
  Q_PROPERTY(QColor primary MEMBER primary)
  Q_PROPERTY(QColor onPrimary MEMBER onPrimary)
  Q_PROPERTY(QColor primaryContainer MEMBER primaryContainer)
  Q_PROPERTY(QColor onPrimaryContainer MEMBER onPrimaryContainer)
  Q_PROPERTY(QColor primaryFixed MEMBER primaryFixed)
  Q_PROPERTY(QColor primaryFixedDim MEMBER primaryFixedDim)
  Q_PROPERTY(QColor onPrimaryFixed MEMBER onPrimaryFixed)
  Q_PROPERTY(QColor onPrimaryFixedVariant MEMBER onPrimaryFixedVariant)
  Q_PROPERTY(QColor secondary MEMBER secondary)
  Q_PROPERTY(QColor onSecondary MEMBER onSecondary)
  Q_PROPERTY(QColor secondaryContainer MEMBER secondaryContainer)
  Q_PROPERTY(QColor onSecondaryContainer MEMBER onSecondaryContainer)
  Q_PROPERTY(QColor secondaryFixed MEMBER secondaryFixed)
  Q_PROPERTY(QColor secondaryFixedDim MEMBER secondaryFixedDim)
  Q_PROPERTY(QColor onSecondaryFixed MEMBER onSecondaryFixed)
  Q_PROPERTY(QColor onSecondaryFixedVariant MEMBER onSecondaryFixedVariant)
  Q_PROPERTY(QColor tertiary MEMBER tertiary)
  Q_PROPERTY(QColor onTertiary MEMBER onTertiary)
  Q_PROPERTY(QColor tertiaryContainer MEMBER tertiaryContainer)
  Q_PROPERTY(QColor onTertiaryContainer MEMBER onTertiaryContainer)
  Q_PROPERTY(QColor tertiaryFixed MEMBER tertiaryFixed)
  Q_PROPERTY(QColor tertiaryFixedDim MEMBER tertiaryFixedDim)
  Q_PROPERTY(QColor onTertiaryFixed MEMBER onTertiaryFixed)
  Q_PROPERTY(QColor onTertiaryFixedVariant MEMBER onTertiaryFixedVariant)
  Q_PROPERTY(QColor error MEMBER error)
  Q_PROPERTY(QColor onError MEMBER onError)
  Q_PROPERTY(QColor errorContainer MEMBER errorContainer)
  Q_PROPERTY(QColor onErrorContainer MEMBER onErrorContainer)
  Q_PROPERTY(QColor surface MEMBER surface)
  Q_PROPERTY(QColor onSurface MEMBER onSurface)
  Q_PROPERTY(QColor surfaceDim MEMBER surfaceDim)
  Q_PROPERTY(QColor surfaceBright MEMBER surfaceBright)
  Q_PROPERTY(QColor surfaceContainerLowest MEMBER surfaceContainerLowest)
  Q_PROPERTY(QColor surfaceContainerLow MEMBER surfaceContainerLow)
  Q_PROPERTY(QColor surfaceContainer MEMBER surfaceContainer)
  Q_PROPERTY(QColor surfaceContainerHigh MEMBER surfaceContainerHigh)
  Q_PROPERTY(QColor surfaceContainerHighest MEMBER surfaceContainerHighest)
  Q_PROPERTY(QColor surfaceVariant MEMBER surfaceVariant)
  Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant)
  Q_PROPERTY(QColor outline MEMBER outline)
  Q_PROPERTY(QColor outlineVariant MEMBER outlineVariant)
  Q_PROPERTY(QColor shadow MEMBER shadow)
  Q_PROPERTY(QColor scrim MEMBER scrim)
  Q_PROPERTY(QColor inverseSurface MEMBER inverseSurface)
  Q_PROPERTY(QColor inverseOnSurface MEMBER inverseOnSurface)
  Q_PROPERTY(QColor inversePrimary MEMBER inversePrimary)
  Q_PROPERTY(QColor surfaceTint MEMBER surfaceTint)
  Q_PROPERTY(QColor background MEMBER background)
  Q_PROPERTY(QColor onBackground MEMBER onBackground)
  // Not a scheme role: the primary for texts and icons over the surfaces.
  Q_PROPERTY(QColor primaryInk MEMBER primaryInk)

 public:
  static ThemeColors from(const ThemeData& theme);
  bool operator==(const ThemeColors& other) const;

  QColor primary;
  QColor onPrimary;
  QColor primaryContainer;
  QColor onPrimaryContainer;
  QColor primaryFixed;
  QColor primaryFixedDim;
  QColor onPrimaryFixed;
  QColor onPrimaryFixedVariant;
  QColor secondary;
  QColor onSecondary;
  QColor secondaryContainer;
  QColor onSecondaryContainer;
  QColor secondaryFixed;
  QColor secondaryFixedDim;
  QColor onSecondaryFixed;
  QColor onSecondaryFixedVariant;
  QColor tertiary;
  QColor onTertiary;
  QColor tertiaryContainer;
  QColor onTertiaryContainer;
  QColor tertiaryFixed;
  QColor tertiaryFixedDim;
  QColor onTertiaryFixed;
  QColor onTertiaryFixedVariant;
  QColor error;
  QColor onError;
  QColor errorContainer;
  QColor onErrorContainer;
  QColor surface;
  QColor onSurface;
  QColor surfaceDim;
  QColor surfaceBright;
  QColor surfaceContainerLowest;
  QColor surfaceContainerLow;
  QColor surfaceContainer;
  QColor surfaceContainerHigh;
  QColor surfaceContainerHighest;
  QColor surfaceVariant;
  QColor onSurfaceVariant;
  QColor outline;
  QColor outlineVariant;
  QColor shadow;
  QColor scrim;
  QColor inverseSurface;
  QColor inverseOnSurface;
  QColor inversePrimary;
  QColor surfaceTint;
  QColor background;
  QColor onBackground;
  QColor primaryInk;
};

// The theme as the views see it: one object per engine (`import Meridale` ...
// `Theme.colors.primary`, `Theme.textField.radius`) holding the light and the dark theme and which
// of them is in effect. Painted items find it with `ThemeObject::of(this)`. Every change of the
// theme in effect also becomes the application's palette and font, so Qt Quick Controls and the
// tray menu follow.
class ThemeObject : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Theme)
  QML_SINGLETON
  Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
  Q_PROPERTY(meridale::ThemeColors colors READ colors NOTIFY themeChanged)
  // Both themes' roles, for views that show the two side by side.
  Q_PROPERTY(meridale::ThemeColors lightColors READ lightColors NOTIFY themesChanged)
  Q_PROPERTY(meridale::ThemeColors darkColors READ darkColors NOTIFY themesChanged)
  Q_PROPERTY(QColor scaffoldBackground READ scaffoldBackground NOTIFY themeChanged)
  Q_PROPERTY(bool applyElevationOverlayColor READ applyElevationOverlayColor NOTIFY themeChanged)
  Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY themeChanged)
  Q_PROPERTY(QStringList fontFamilies READ fontFamilies CONSTANT)
  Q_PROPERTY(QString iconFontFamily READ iconFontFamily CONSTANT)
  Q_PROPERTY(double visualDensity READ visualDensity NOTIFY themeChanged)
  Q_PROPERTY(QVariantMap scrollbar READ scrollbar NOTIFY themeChanged)
  Q_PROPERTY(QVariantMap divider READ divider NOTIFY themeChanged)
  Q_PROPERTY(QVariantMap tooltip READ tooltip NOTIFY themeChanged)
  Q_PROPERTY(QVariantMap textField READ textField NOTIFY themeChanged)
  Q_PROPERTY(QVariantMap icon READ icon NOTIFY themeChanged)
  Q_PROPERTY(QVariantMap touchFeedback READ touchFeedback NOTIFY themeChanged)
  Q_PROPERTY(QVariantMap dropdownMenu READ dropdownMenu NOTIFY themeChanged)
  Q_PROPERTY(QVariantMap iconButton READ iconButton NOTIFY themeChanged)
  Q_PROPERTY(QVariantMap checkbox READ checkbox NOTIFY themeChanged)
  Q_PROPERTY(QStringList iconKeys READ iconKeys CONSTANT)
  Q_PROPERTY(QStringList colorKeys READ colorKeys CONSTANT)

 public:
  // Starts with the themes of density 0, dark in effect.
  explicit ThemeObject(QObject* parent = nullptr);

  static ThemeObject* create(QQmlEngine* engine, QJSEngine* scriptEngine);
  // The engine's theme object (made on first use), or nullptr outside QML.
  static ThemeObject* of(QQmlEngine* engine);
  static ThemeObject* of(const QObject* object);

  // Takes new themes; observers hear only of what changed.
  void setThemes(ThemeData light, ThemeData dark);
  // Builds both themes afresh from the box "settings" (its "visual_density").
  void reload(const Box* settings);

  const ThemeData& light() const { return light_; }
  const ThemeData& darkTheme() const { return dark_; }
  const ThemeData& current() const { return darkInEffect_ ? dark_ : light_; }

  bool dark() const { return darkInEffect_; }
  void setDark(bool dark);

  ThemeColors colors() const { return colors_; }
  // Kept with the themes: an ink over a sky reads both at each choice, several a frame.
  const ThemeColors& lightColors() const { return lightColors_; }
  const ThemeColors& darkColors() const { return darkColors_; }
  // Counts the changes of either theme: colours read at one revision are those of any later read
  // at the same one (an ink then needs not compare its palette to know it is unchanged).
  quint64 themesRevision() const { return themesRevision_; }
  QColor scaffoldBackground() const { return current().scaffoldBackground; }
  bool applyElevationOverlayColor() const { return current().applyElevationOverlayColor; }
  QString fontFamily() const { return current().fontFamily; }
  QStringList fontFamilies() const;
  QString iconFontFamily() const;
  double visualDensity() const { return current().visualDensityHorizontal; }
  QVariantMap scrollbar() const;
  QVariantMap divider() const;
  QVariantMap tooltip() const;
  QVariantMap textField() const;
  QVariantMap icon() const;
  QVariantMap touchFeedback() const;
  QVariantMap dropdownMenu() const;
  QVariantMap iconButton() const;
  QVariantMap checkbox() const;
  QStringList iconKeys() const;
  QStringList colorKeys() const;

  // The glyph (one character of the icon font) to draw for an entity's icon key and name; null
  // or undefined stand for none. A keyless entity's icon is drawn from its name's hash.
  Q_INVOKABLE QString entityIconGlyph(const QVariant& iconKey, const QVariant& name) const;
  // The glyph of a key of the icon table (the place icon for others).
  Q_INVOKABLE QString iconGlyph(const QString& iconKey) const;
  // A shade (50, 100, ..., 900) of a colour key's swatch; invalid for an unknown key.
  Q_INVOKABLE QColor entityColor(const QString& colorKey, int shade = 500) const;
  // Black or white, whichever reads on `color`; undefined for an invalid colour.
  Q_INVOKABLE QVariant contrastingColor(const QVariant& color) const;
  // Gives a window or an item (and so the Qt Quick Controls below it) the palette of the theme in
  // effect, now and after every change of it. The Controls' own styles do not follow the
  // application palette, so the root window calls this once.
  Q_INVOKABLE void applyPalette(QObject* target);

 signals:
  void darkChanged();
  // The theme in effect changed (a new theme or the other one).
  void themeChanged();
  // Either theme changed.
  void themesChanged();

 private:
  void publish(bool themeDiffers, bool darkDiffers);
  void paint(QObject* target) const;

  ThemeData light_;
  ThemeData dark_;
  bool darkInEffect_ = true;
  ThemeColors colors_;
  ThemeColors lightColors_;
  ThemeColors darkColors_;
  quint64 themesRevision_ = 0;
  QList<QPointer<QObject>> paletteTargets_;
};

}  // namespace meridale
