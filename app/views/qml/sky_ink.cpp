#include "sky_ink.h"

#include <QQmlEngine>
#include <QQuickItem>

#include <QHash>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "sky_item.h"
#include "sunlight_slider_item.h"
#include "views/key_bytes.h"
#include "views/sky_timeline.h"

namespace meridale {

bool itemOnlyPlaced(QQuickItem* item) {
  if (item->scale() != 1 || item->rotation() != 0) return false;
  QQmlListProperty<QQuickTransform> transforms = item->transform();
  return transforms.count == nullptr || transforms.count(&transforms) == 0;
}

QTransform transformBetweenItems(QQuickItem* from, QQuickItem* to, bool* ok) {
  // A card's texts, sky and slider lie within it by their places alone: the places up to the
  // two items' nearest shared one add up to the answer, where the general way makes both
  // items' transforms to the window and inverts one, for each text at each choice.
  const auto depthOf = [](QQuickItem* item) {
    int depth = 0;
    for (; item != nullptr; item = item->parentItem()) ++depth;
    return depth;
  };
  int fromDepth = depthOf(from);
  int toDepth = depthOf(to);
  QPointF fromOrigin;  // `from`'s origin in the coordinates of the item `a` has come up to
  QPointF toOrigin;    // the same for `to` and `b`
  QQuickItem* a = from;
  QQuickItem* b = to;
  bool placed = true;
  const auto up = [&](QQuickItem*& item, QPointF& origin) {
    placed = placed && itemOnlyPlaced(item);
    origin += item->position();
    item = item->parentItem();
  };
  for (; fromDepth > toDepth; --fromDepth) up(a, fromOrigin);
  for (; toDepth > fromDepth; --toDepth) up(b, toOrigin);
  while (placed && a != b) {
    up(a, fromOrigin);
    up(b, toOrigin);
  }
  if (!placed || a == nullptr) return from->itemTransform(to, ok);
  if (ok != nullptr) *ok = true;
  const QPointF shift = fromOrigin - toOrigin;
  return QTransform::fromTranslate(shift.x(), shift.y());
}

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
// Colours as the scene draws them: sRGB channels from 0 to 1, blended in that space.
struct Rgb {
  float r = 0, g = 0, b = 0;
};
struct Rgba {
  Rgb rgb;
  float a = 1;
};

Rgba rgbaOf(const QColor& color) {
  const QColor c = color.toRgb();
  return {{c.redF(), c.greenF(), c.blueF()}, c.alphaF()};
}

// `top` at `alpha` laid over an opaque `under`.
Rgb laidOver(const Rgb& top, float alpha, const Rgb& under) {
  return {top.r * alpha + under.r * (1 - alpha), top.g * alpha + under.g * (1 - alpha),
          top.b * alpha + under.b * (1 - alpha)};
}

// sRGB to linear light in 4096 steps, finer than the 8-bit pixels the texts are read against:
// the search below weighs thousands of blends a frame while a slider is dragged.
constexpr int kSteps = 4096;
float linearOf(float c) {
  static const std::array<float, kSteps + 1> table = [] {
    std::array<float, kSteps + 1> t{};
    for (int i = 0; i <= kSteps; ++i) {
      const double v = static_cast<double>(i) / kSteps;
      t[i] = static_cast<float>(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return t;
  }();
  return table[static_cast<int>(std::clamp(c, 0.0f, 1.0f) * kSteps + 0.5f)];
}

float luminanceOf(const Rgb& c) {
  return 0.2126f * linearOf(c.r) + 0.7152f * linearOf(c.g) + 0.0722f * linearOf(c.b);
}

float contrastOf(const Rgb& a, const Rgb& b) {
  const float x = luminanceOf(a), y = luminanceOf(b);
  return (std::max(x, y) + 0.05f) / (std::min(x, y) + 0.05f);
}

struct TextOverSky {
  std::vector<Rgb> behind;
  float ratio = 4.5f;
  std::optional<Rgba> fill;
  // Or a role of the ink's own palette, at this strength.
  QByteArray tintRole;
  double tintAlpha = 1;
  // The strength the text is written at in the ink (a faded secondary line's).
  float inkAlpha = 1;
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
    text.fill = rgbaOf(tint);
  }
  return texts;
}

// Aimed above each ratio: the sky is drawn in 8-bit steps and blended again under the scrim, and
// a card's slider lays its day line and its sun's glow over the sky's lower rows, under the clock
// and the names, none of which the colours worked out here know of (over an afternoon sky the
// glow took a white clock 8 % below what these colours promised).
constexpr float kHeadroom = 1.15f;
constexpr float kMostScrim = 0.85f;

// The worst of the texts' contrasts (each over its own ratio) for `ink` over a scrim of `scrim`
// at `alpha`.
float worstShare(const std::vector<TextOverSky>& texts, const Rgba& ink, const Rgb& scrim,
                 float alpha) {
  float worst = 1e9f;
  for (const TextOverSky& text : texts) {
    for (const Rgb& sky : text.behind) {
      Rgb under = laidOver(scrim, alpha, sky);
      if (text.fill) under = laidOver(text.fill->rgb, text.fill->a, under);
      worst = std::min(
          worst, contrastOf(laidOver(ink.rgb, ink.a * text.inkAlpha, under), under) / text.ratio);
    }
  }
  return worst;
}

struct ScrimChoice {
  float alpha = 0;
  float worst = 0;
};

// The faintest scrim under `ink` that lifts every text to its ratio (the strongest one allowed
// where none does), to within a step finer than the 8-bit opacity it is drawn at.
ScrimChoice faintestScrim(const std::vector<TextOverSky>& texts, const Rgba& ink,
                          const Rgb& scrim) {
  const float bare = worstShare(texts, ink, scrim, 0);
  if (bare >= kHeadroom) return {0, bare};
  const float strongest = worstShare(texts, ink, scrim, kMostScrim);
  if (strongest < kHeadroom) return {kMostScrim, strongest};
  float low = 0, high = kMostScrim;
  for (int i = 0; i < 10; ++i) {
    const float middle = (low + high) / 2;
    (worstShare(texts, ink, scrim, middle) >= kHeadroom ? high : low) = middle;
  }
  return {high, worstShare(texts, ink, scrim, high)};
}

// What the choice came to: the ink, the scrim's strength, and the texts that read better in
// the other ink over their tint.
struct InkChoice {
  bool lightInk = false;
  float scrim = 0;
  std::vector<bool> otherInk;
};

InkChoice chooseInk(const std::vector<TextOverSky>& over, const ThemeColors& lightInk,
                    const ThemeColors& darkInk, bool skyDark) {
  const Rgb black{0, 0, 0}, white{1, 1, 1};
  const std::vector<TextOverSky> underLightInk = tintedBy(over, lightInk);
  const std::vector<TextOverSky> underDarkInk = tintedBy(over, darkInk);
  const Rgba light = rgbaOf(lightInk.onSurface), dark = rgbaOf(darkInk.onSurface);
  const ScrimChoice underLight = faintestScrim(underLightInk, light, black);
  const ScrimChoice underDark = faintestScrim(underDarkInk, dark, white);
  InkChoice choice;
  choice.lightInk = over.empty()                          ? skyDark
                    : underLight.alpha != underDark.alpha ? underLight.alpha < underDark.alpha
                                                          : underLight.worst >= underDark.worst;
  choice.scrim = choice.lightInk ? underLight.alpha : underDark.alpha;
  const std::vector<TextOverSky>& texts = choice.lightInk ? underLightInk : underDarkInk;
  const Rgba& ink = choice.lightInk ? light : dark;
  const Rgba& other = choice.lightInk ? dark : light;
  const Rgb& veil = choice.lightInk ? black : white;
  for (const TextOverSky& text : texts) {
    // Over its tint a text may read better in the other ink.
    const std::vector<TextOverSky> alone{text};
    choice.otherInk.push_back(text.fill && worstShare(alone, other, veil, choice.scrim) >
                                               worstShare(alone, ink, veil, choice.scrim));
  }
  return choice;
}

// The last choices made, by what they were made from (to the 8-bit step): a card's texts meet
// the same skies again at every pass of a slider over the same hours.
class InkChoices {
 public:
  const InkChoice* find(const QByteArray& key) const {
    const auto found = choices_.constFind(key);
    return found == choices_.cend() ? nullptr : &*found;
  }
  void insert(const QByteArray& key, InkChoice choice) {
    if (choices_.size() >= kMost) choices_.clear();
    choices_.insert(key, std::move(choice));
  }

 private:
  static constexpr int kMost = 4096;
  QHash<QByteArray, InkChoice> choices_;
};

void addKey(QByteArray& key, const Rgb& c) {
  for (const float v : {c.r, c.g, c.b}) key.append(static_cast<char>(std::lround(v * 255)));
}

QByteArray keyOf(const std::vector<TextOverSky>& over, const ThemeColors& lightInk,
                 const ThemeColors& darkInk, bool skyDark) {
  QByteArray key;
  key.append(skyDark ? '1' : '0');
  for (const QColor& ink : {lightInk.onSurface, darkInk.onSurface})
    key.append(ink.name(QColor::HexArgb).toLatin1());
  auto addFill = [&key](const std::optional<Rgba>& fill) {
    key.append(fill ? 'f' : '-');
    if (!fill) return;
    addKey(key, fill->rgb);
    key.append(static_cast<char>(std::lround(fill->a * 255)));
  };
  for (const TextOverSky& text : over) {
    key.append(text.ratio > 4 ? 'n' : 'l');
    key.append(static_cast<char>(std::lround(text.inkAlpha * 255)));
    addFill(text.fill);
    // A tint from the ink's palette, as each ink would have it.
    addFill(text.tintRole.isEmpty() ? std::nullopt : tintedBy({text}, lightInk).front().fill);
    addFill(text.tintRole.isEmpty() ? std::nullopt : tintedBy({text}, darkInk).front().fill);
    key.append(static_cast<char>(std::min<size_t>(text.behind.size(), 255)));
    for (const Rgb& sky : text.behind) addKey(key, sky);
  }
  return key;
}

// What overSky worked out from a sky's look and its texts' places: the choice, and which of
// the texts it weighed (each one's index among them, -1 for those it passed over).
struct InkOverSky {
  InkChoice choice;
  std::vector<int> indexOf;
};

// The last answers, by the sky's look and the texts' places over it, without the colours under
// them: a slider dragged to and fro shows each card's sky at the same hours again.
class InkAnswers {
 public:
  const InkOverSky* find(const QByteArray& key) const {
    const auto found = answers_.constFind(key);
    return found == answers_.cend() ? nullptr : &*found;
  }
  const InkOverSky* insert(const QByteArray& key, InkOverSky answer) {
    if (answers_.size() >= kMost) answers_.clear();
    return &*answers_.insert(key, std::move(answer));
  }

 private:
  static constexpr int kMost = 4096;
  QHash<QByteArray, InkOverSky> answers_;
};

}  // namespace

SkyInkText SkyInkText::fromEntry(const QVariant& value) {
  const QVariantMap entry = value.toMap();
  SkyInkText text;
  text.item = qobject_cast<QQuickItem*>(entry.value(QStringLiteral("item")).value<QObject*>());
  text.large = entry.value(QStringLiteral("large")).toBool();
  text.fill = entry.value(QStringLiteral("fill"));
  text.tintRole = entry.value(QStringLiteral("tintRole")).toString().toLatin1();
  text.tintAlpha = entry.value(QStringLiteral("tintAlpha"), 1.0).toDouble();
  text.inkAlpha = std::clamp(entry.value(QStringLiteral("alpha"), 1.0).toFloat(), 0.0f, 1.0f);
  return text;
}

SkyInkChoice chooseSkyInk(ThemeObject* theme, QQuickItem* skyItem,
                          const std::vector<SkyInkText>& texts, QQuickItem* sliderItem) {
  SkyInkChoice result;
  if (theme == nullptr) return result;
  auto* sky = qobject_cast<SkyItem*>(skyItem);
  auto* slider = qobject_cast<SunlightSliderItem*>(sliderItem);
  if (slider != nullptr && !slider->isVisible()) slider = nullptr;
  const ThemeColors& lightInk = theme->darkColors();
  const ThemeColors& darkInk = theme->lightColors();
  const bool skyDark = sky != nullptr && sky->dark();
  // What each weighed text's box and tints are (the rest of the answer's key).
  struct Placed {
    QRectF box;  // in the sky's coordinates
    std::vector<QColor> tints;
  };
  std::vector<Placed> placed(texts.size());
  // The answer's key, gathered in place and made one QByteArray at the end: a card's sky and
  // texts add some seventy values a choice.
  KeyBytes key;
  key.add(skyDark ? '1' : '0');
  for (const QColor& ink : {lightInk.onSurface, darkInk.onSurface}) key.addRaw(ink.rgba64());
  if (sky != nullptr) sky->appendColorsKey(key);
  // From the sky to the slider once; each text is then mapped to the sky alone.
  bool sliderMapped = false;
  const QTransform skyToSlider = sky != nullptr && slider != nullptr
                                     ? transformBetweenItems(sky, slider, &sliderMapped)
                                     : QTransform();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const SkyInkText& text = texts[i];
    Placed& place = placed[i];
    const bool weighed = sky != nullptr && text.item != nullptr && text.item->isVisible();
    key.add(weighed ? 'w' : '-');
    if (!weighed) continue;
    const QRectF bounds = text.item->boundingRect();
    bool skyMapped = false;
    const QTransform toSky = transformBetweenItems(text.item, sky, &skyMapped);
    place.box = toSky.mapRect(bounds);
    for (const qreal edge : {place.box.x(), place.box.y(), place.box.width(), place.box.height()})
      key.addRaw(edge);
    key.add(text.large ? 'l' : 'n');
    key.addRaw(text.inkAlpha);
    key.addRaw(text.fill.isValid() ? text.fill.value<QColor>().rgba64() : QRgba64());
    key.add(text.fill.isValid() ? 'f' : '-');
    if (slider != nullptr) {
      const QRectF onSlider = skyMapped && sliderMapped ? (toSky * skyToSlider).mapRect(bounds)
                                                        : text.item->mapRectToItem(slider, bounds);
      place.tints = slider->tintsOver(onSlider);
    }
    key.add(static_cast<char>(std::min<size_t>(place.tints.size(), 255)));
    for (const QColor& tint : place.tints) key.addRaw(tint.rgba64());
    if (!text.tintRole.isEmpty()) {
      // The tint as each ink's palette has it.
      TextOverSky tinted;
      tinted.tintRole = text.tintRole;
      tinted.tintAlpha = text.tintAlpha;
      for (const ThemeColors* palette : {&lightInk, &darkInk}) {
        const auto fill = tintedBy({tinted}, *palette).front().fill;
        key.addRaw(fill ? fill->rgb.r : -1.0f);
        key.addRaw(fill ? fill->rgb.g : -1.0f);
        key.addRaw(fill ? fill->rgb.b : -1.0f);
        key.addRaw(fill ? fill->a : -1.0f);
      }
    }
  }
  const QByteArray answerKey = key.bytes();
  static InkAnswers answers;
  const InkOverSky* answer = answers.find(answerKey);
  if (answer == nullptr) {
    InkOverSky made;
    std::vector<TextOverSky> over;
    made.indexOf.assign(texts.size(), -1);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const SkyInkText& text = texts[i];
      if (sky == nullptr || text.item == nullptr || !text.item->isVisible()) continue;
      TextOverSky weighed;
      std::vector<Rgba> tints;
      for (const QColor& tint : placed[i].tints) tints.push_back(rgbaOf(tint));
      for (const QColor& behind : sky->colorsBehind(placed[i].box)) {
        const Rgb bare = rgbaOf(behind).rgb;
        weighed.behind.push_back(bare);
        for (const Rgba& tint : tints) weighed.behind.push_back(laidOver(tint.rgb, tint.a, bare));
      }
      if (weighed.behind.empty()) continue;
      weighed.ratio = text.large ? 3.0f : 4.5f;
      if (text.fill.isValid()) weighed.fill = rgbaOf(text.fill.value<QColor>());
      weighed.tintRole = text.tintRole;
      weighed.tintAlpha = text.tintAlpha;
      weighed.inkAlpha = text.inkAlpha;
      made.indexOf[i] = static_cast<int>(over.size());
      over.push_back(std::move(weighed));
    }
    static InkChoices choices;
    const QByteArray key = keyOf(over, lightInk, darkInk, skyDark);
    const InkChoice* known = choices.find(key);
    if (known == nullptr) {
      choices.insert(key, chooseInk(over, lightInk, darkInk, skyDark));
      known = choices.find(key);
    }
    made.choice = *known;
    answer = answers.insert(answerKey, std::move(made));
  }
  const InkChoice& known = answer->choice;
  const ThemeColors& chosen = known.lightInk ? lightInk : darkInk;
  const ThemeColors& other = known.lightInk ? darkInk : lightInk;
  result.valid = true;
  result.colors = chosen;
  result.lightInk = known.lightInk;
  result.scrim = known.scrim;
  result.scrimColor = known.lightInk ? QColor(Qt::black) : QColor(Qt::white);
  result.inks.reserve(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const int at = answer->indexOf[i];
    result.inks.push_back(at >= 0 && known.otherInk[at] ? other.onSurface : chosen.onSurface);
  }
  return result;
}

QVariantMap SkyInkObject::overSky(QQuickItem* sky, const QVariantList& texts,
                                  QQuickItem* slider) const {
  std::vector<SkyInkText> given;
  given.reserve(texts.size());
  for (const QVariant& entry : texts) given.push_back(SkyInkText::fromEntry(entry));
  const SkyInkChoice choice = chooseSkyInk(theme(), sky, given, slider);
  QVariantMap result;
  if (!choice.valid) return result;
  result.insert(QStringLiteral("colors"), QVariant::fromValue(choice.colors));
  result.insert(QStringLiteral("lightInk"), choice.lightInk);
  result.insert(QStringLiteral("scrim"), choice.scrim);
  result.insert(QStringLiteral("scrimColor"), choice.scrimColor);
  QVariantList inks;
  for (const QColor& ink : choice.inks) inks.append(ink);
  result.insert(QStringLiteral("inks"), inks);
  return result;
}

}  // namespace meridale
