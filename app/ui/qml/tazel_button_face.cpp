/*
 * Paints one layer of a button, the background or the overlay, and supplies the matching text,
 * icon and spinner colours. Nothing is cached: each getter and each paint works from a fresh
 * colors() result, built from the theme, the gradient lists and the custom colour. Setters and
 * theme signals therefore emit changed() and call update(), so that readers ask again and the
 * layer is redrawn.
 */
#include "ui/tazel_button_face.h"

#include <QPainter>
#include <QQuickWindow>

#include "themes/theme_object.h"

namespace meridale {

TazelButtonFace::TazelButtonFace(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

ButtonMetrics TazelButtonFace::metrics() {
  // The platforms with touch metrics are Android and iOS; this program runs on desktops.
  return ButtonMetrics::forPlatform(false);
}

void TazelButtonFace::setCustomColor(const QVariant& color) {
  if (custom_ == color) return;
  custom_ = color;
  emit changed();
  update();
}

void TazelButtonFace::setGradientColors(const QVariantList& colors) {
  if (gradientColors_ == colors) return;
  gradientColors_ = colors;
  emit changed();
  update();
}

void TazelButtonFace::setGradientStops(const QVariantList& stops) {
  if (gradientStops_ == stops) return;
  gradientStops_ = stops;
  emit changed();
  update();
}

void TazelButtonFace::connectTheme() {
  // A theme once found is kept, so moving to another window does not connect the signals twice.
  if (theme_) return;
  theme_ = ThemeObject::of(this);
  if (theme_) {
    connect(theme_, &ThemeObject::themeChanged, this, [this] {
      emit changed();
      update();
    });
    connect(theme_, &ThemeObject::themesChanged, this, [this] {
      emit changed();
      update();
    });
  }
}

void TazelButtonFace::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickPaintedItem::itemChange(change, data);
  // The same change arrives with a null window when the item leaves a scene, and that case needs
  // no work. On entry, changed() makes readers fetch colours they may have read before the theme
  // was connected.
  if (change == ItemSceneChange && data.window != nullptr) {
    connectTheme();
    emit changed();
    update();
  }
}

CtaColors TazelButtonFace::colors() const {
  CtaColors out;
  // Before connectTheme() has found a theme, each call looks one up without subscribing to it. If
  // there is none, the four theme colours keep their defaults.
  ThemeObject* theme = theme_ ? theme_.data() : ThemeObject::of(this);
  if (theme != nullptr) {
    // Light and Dark force that palette whatever the theme shows; any other mode follows the
    // theme's current colours.
    const ThemeColors c = themeMode_ == ThemeMode::Light  ? theme->lightColors()
                          : themeMode_ == ThemeMode::Dark ? theme->darkColors()
                                                          : theme->colors();
    out.primary = c.primary;
    out.primaryInk = c.primaryInk;
    out.onPrimary = c.onPrimary;
    out.onSurface = c.onSurface;
  }
  for (const QVariant& v : gradientColors_) out.gradientColors.append(v.value<QColor>());
  for (const QVariant& v : gradientStops_) out.gradientStops.append(v.toReal());
  // An undefined or null value from QML means no custom colour, so the field stays unset.
  if (custom_.isValid() && !custom_.isNull()) out.custom = custom_.value<QColor>();
  return out;
}

CtaLook TazelButtonFace::look() const {
  return ctaLook(static_cast<CtaVariant>(variant_), state_, colors());
}

QColor TazelButtonFace::foreground() const {
  return ctaForeground(static_cast<CtaVariant>(variant_), state_, colors());
}

QColor TazelButtonFace::iconForeground() const {
  // The last argument is the only difference from foreground().
  return ctaForeground(static_cast<CtaVariant>(variant_), state_, colors(), true);
}

QColor TazelButtonFace::spinnerColor() const {
  return ctaSpinnerColor(static_cast<CtaVariant>(variant_), colors());
}

void TazelButtonFace::paint(QPainter* painter) {
  const CtaLook now = look();
  const auto& gradient = part_ == Part::Background ? now.fill : now.overlay;
  // A look may come without this layer's gradient, and then nothing is drawn.
  if (!gradient) return;
  Decoration decoration;
  decoration.shape = shape_ == Shape::Stadium        ? DecorationShape::stadium
                     : shape_ == Shape::Superellipse ? DecorationShape::superellipse
                                                     : DecorationShape::rectangle;
  decoration.radii = CornerRadii::all(radius_);
  decoration.gradient = gradient;
  paintDecoration(*painter, QRectF(0, 0, width(), height()), decoration);
}

}  // namespace meridale
