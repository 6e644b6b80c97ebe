#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QPointer>

#include <themes/theme_object.h>

namespace meridale {

// The colours of what is drawn over a sky, for every view that puts text, links or window
// buttons on one: `SkyInk.over(sky.dark).onSurface` over a `Sky`, `SkyInk.overColor(c)` over a
// colour worked out otherwise (a sun's glow). Over a dark background the dark theme's roles
// (light ink), over a light one the light theme's (dark ink), whichever theme is in effect.
class SkyInkObject : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(SkyInk)
  QML_SINGLETON

 public:
  explicit SkyInkObject(QObject* parent = nullptr) : QObject(parent) {}

  // Light ink reads better than dark ink over `behind`.
  Q_INVOKABLE bool isDark(const QColor& behind) const;
  Q_INVOKABLE meridale::ThemeColors over(bool darkBehind) const;
  Q_INVOKABLE meridale::ThemeColors overColor(const QColor& behind) const;
  // `wanted` (a link's own colour) where it stands out from `behind` (a contrast of 3 or more),
  // else the on-surface ink the rule picks there.
  Q_INVOKABLE QColor readable(const QColor& wanted, const QColor& behind) const;
  // The contrast ratio of two colours, 1 to 21.
  static double contrast(const QColor& a, const QColor& b);

 private:
  ThemeObject* theme() const;

  mutable QPointer<ThemeObject> theme_;
};

}  // namespace meridale
