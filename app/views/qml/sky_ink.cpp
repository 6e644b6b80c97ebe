#include "sky_ink.h"

#include <QQmlEngine>
#include <QQuickItem>

#include <algorithm>
#include <cmath>
#include <vector>

#include "sky_item.h"
#include "views/sky_timeline.h"

namespace meridale {

ThemeObject* SkyInkObject::theme() const {
  // Looked up on first use: the theme singleton may not exist yet while this one is made.
  if (!theme_) theme_ = ThemeObject::of(this);
  return theme_;
}

bool SkyInkObject::isDark(const QColor& behind) const {
  const QColor rgb = behind.toRgb();
  return inkShouldBeLight({1.0, rgb.redF(), rgb.greenF(), rgb.blueF()});
}

ThemeColors SkyInkObject::over(bool darkBehind) const {
  ThemeObject* found = theme();
  if (found == nullptr) return {};
  return darkBehind ? found->darkColors() : found->lightColors();
}

ThemeColors SkyInkObject::overColor(const QColor& behind) const {
  return over(isDark(behind));
}

namespace {
double luminanceOf(const QColor& color) {
  auto linear = [](double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const QColor rgb = color.toRgb();
  return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}
}  // namespace

double SkyInkObject::contrast(const QColor& a, const QColor& b) {
  const double x = luminanceOf(a), y = luminanceOf(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

void SkyInkObject::setWindowSky(QQuickItem* value) {
  if (windowSky_ == value) return;
  if (windowSky_) disconnect(windowSky_, nullptr, this, nullptr);
  windowSky_ = value;
  // Gone with its page: the caption buttons go back to the theme's ink.
  if (value) connect(value, &QObject::destroyed, this, &SkyInkObject::windowSkyChanged);
  emit windowSkyChanged();
}

QColor SkyInkObject::readable(const QColor& wanted, const QColor& behind) const {
  if (contrast(wanted, behind) >= 3) return wanted;
  return overColor(behind).onSurface;
}

namespace {
// `top` laid over an opaque `under`.
QColor laidOver(const QColor& top, const QColor& under) {
  const double a = top.alphaF();
  auto mix = [a](double t, double u) { return static_cast<float>(t * a + u * (1 - a)); };
  return QColor::fromRgbF(mix(top.redF(), under.redF()), mix(top.greenF(), under.greenF()),
                          mix(top.blueF(), under.blueF()));
}

struct TextOverSky {
  std::vector<QColor> behind;
  double ratio = 4.5;
  QColor fill;
  // Or a role of the ink's own palette, at this strength.
  QByteArray tintRole;
  double tintAlpha = 1;
};

// The texts with each tint taken from `palette`.
std::vector<TextOverSky> tintedBy(std::vector<TextOverSky> texts, const ThemeColors& palette) {
  const QMetaObject& roles = ThemeColors::staticMetaObject;
  for (TextOverSky& text : texts) {
    const int role =
        text.tintRole.isEmpty() ? -1 : roles.indexOfProperty(text.tintRole.constData());
    if (role < 0) continue;
    QColor tint = roles.property(role).readOnGadget(&palette).value<QColor>();
    tint.setAlphaF(static_cast<float>(tint.alphaF() * text.tintAlpha));
    text.fill = tint;
  }
  return texts;
}

// Aimed a little above each ratio: the sky is drawn in 8-bit steps and blended again under the
// scrim, which the colours worked out here know nothing of.
constexpr double kHeadroom = 1.04;
constexpr double kMostScrim = 0.85;

// The worst of the texts' contrasts (each over its own ratio) for `ink` over a scrim of `scrim`
// at `alpha`.
double worstShare(const std::vector<TextOverSky>& texts, const QColor& ink, const QColor& scrim,
                  double alpha) {
  QColor veil = scrim;
  veil.setAlphaF(static_cast<float>(alpha));
  double worst = 1e9;
  for (const TextOverSky& text : texts) {
    for (const QColor& sky : text.behind) {
      QColor under = laidOver(veil, sky);
      if (text.fill.isValid()) under = laidOver(text.fill, under);
      worst = std::min(worst, SkyInkObject::contrast(laidOver(ink, under), under) / text.ratio);
    }
  }
  return worst;
}

struct ScrimChoice {
  double alpha = 0;
  double worst = 0;
};

// The faintest scrim under `ink` that lifts every text to its ratio (the strongest one allowed
// where none does).
ScrimChoice faintestScrim(const std::vector<TextOverSky>& texts, const QColor& ink,
                          const QColor& scrim) {
  const double bare = worstShare(texts, ink, scrim, 0);
  if (bare >= kHeadroom) return {0, bare};
  double low = 0, high = kMostScrim;
  if (worstShare(texts, ink, scrim, high) < kHeadroom)
    return {high, worstShare(texts, ink, scrim, high)};
  for (int i = 0; i < 14; ++i) {
    const double middle = (low + high) / 2;
    (worstShare(texts, ink, scrim, middle) >= kHeadroom ? high : low) = middle;
  }
  return {high, worstShare(texts, ink, scrim, high)};
}
}  // namespace

QVariantMap SkyInkObject::overSky(QQuickItem* skyItem, const QVariantList& texts) const {
  ThemeObject* found = theme();
  auto* sky = qobject_cast<SkyItem*>(skyItem);
  QVariantMap result;
  if (found == nullptr) return result;
  const ThemeColors lightInk = found->darkColors(), darkInk = found->lightColors();
  std::vector<TextOverSky> over;
  std::vector<int> indexOf(texts.size(), -1);
  for (int i = 0; i < texts.size(); ++i) {
    const QVariantMap entry = texts[i].toMap();
    auto* item = qobject_cast<QQuickItem*>(entry.value(QStringLiteral("item")).value<QObject*>());
    if (sky == nullptr || item == nullptr || !item->isVisible()) continue;
    TextOverSky text;
    text.behind = sky->colorsBehind(item->mapRectToItem(sky, item->boundingRect()));
    if (text.behind.empty()) continue;
    text.ratio = entry.value(QStringLiteral("large")).toBool() ? 3.0 : 4.5;
    const QVariant fill = entry.value(QStringLiteral("fill"));
    if (fill.isValid()) text.fill = fill.value<QColor>();
    text.tintRole = entry.value(QStringLiteral("tintRole")).toString().toLatin1();
    text.tintAlpha = entry.value(QStringLiteral("tintAlpha"), 1.0).toDouble();
    indexOf[i] = static_cast<int>(over.size());
    over.push_back(std::move(text));
  }
  const QColor black(Qt::black), white(Qt::white);
  const ScrimChoice underLight = faintestScrim(tintedBy(over, lightInk), lightInk.onSurface, black);
  const ScrimChoice underDark = faintestScrim(tintedBy(over, darkInk), darkInk.onSurface, white);
  const bool light = over.empty()                          ? (sky != nullptr && sky->dark())
                     : underLight.alpha != underDark.alpha ? underLight.alpha < underDark.alpha
                                                           : underLight.worst >= underDark.worst;
  const ThemeColors& chosen = light ? lightInk : darkInk;
  const ScrimChoice& scrim = light ? underLight : underDark;
  const QColor veil = light ? black : white;
  over = tintedBy(std::move(over), chosen);
  QVariantList inks;
  for (int i = 0; i < texts.size(); ++i) {
    QColor ink = chosen.onSurface;
    const int at = indexOf[i];
    if (at >= 0 && over[at].fill.isValid()) {
      // Over its tint a text may read better in the other ink.
      const std::vector<TextOverSky> alone{over[at]};
      const QColor other = light ? darkInk.onSurface : lightInk.onSurface;
      if (worstShare(alone, other, veil, scrim.alpha) > worstShare(alone, ink, veil, scrim.alpha))
        ink = other;
    }
    inks.append(ink);
  }
  result.insert(QStringLiteral("colors"), QVariant::fromValue(chosen));
  result.insert(QStringLiteral("lightInk"), light);
  result.insert(QStringLiteral("scrim"), scrim.alpha);
  result.insert(QStringLiteral("scrimColor"), veil);
  result.insert(QStringLiteral("inks"), inks);
  return result;
}

}  // namespace meridale
