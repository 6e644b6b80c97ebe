/*
 * Keeps a light and a dark theme, tracks which is in effect, and hands QML copies of their colours
 * and control styles. Themes enter through `reload` or `setThemes`, and the choice between them
 * through `setDark`. All three end in `publish`, which refreshes the cached colours, the
 * application and the registered palettes before it signals. The style getters read `current()`,
 * so after a change they answer from the new theme without a cache of their own. The remaining
 * lookups, for glyphs and entity colours, do not depend on the theme.
 */
#include "themes/theme_object.h"

#include <QQmlEngine>

#include "themes/entity_flavors.h"
#include "themes/theme_fonts.h"
#include "themes/theme_palette.h"

namespace meridale {
namespace {

using material::SchemeRole;

// Copies the code point into a local because `fromUcs4` reads from an address. One above U+FFFF
// becomes a surrogate pair, so the returned string can have size 2 while still being one
// character: U+1F600 gives D83D DE00.
QString glyphOf(const MaterialIcon& icon) {
  const char32_t codePoint = icon.codePoint;
  return QString::fromUcs4(&codePoint, 1);
}

// QML compares these strings, so they are part of the interface with the views. A shape added to
// the enum would come out as "rounded" until it gets a case here.
QString shapeName(CornerShape shape) {
  return shape == CornerShape::superellipse ? QStringLiteral("superellipse")
                                            : QStringLiteral("rounded");
}

QVariantMap side(const BorderSide& border) {
  return {{QStringLiteral("color"), border.color}, {QStringLiteral("width"), border.width}};
}

// An absent border becomes an invalid QVariant, which QML sees as undefined. A view can thus tell
// no outline from an outline of width 0.
QVariant optionalSide(const std::optional<BorderSide>& border) {
  return border ? QVariant(side(*border)) : QVariant();
}

// QML's undefined arrives as an invalid variant and its null as a null one; both mean no text. An
// empty string typed in QML is still a text and comes back as an engaged, empty optional.
std::optional<std::string> textOf(const QVariant& value) {
  if (value.isNull() || !value.isValid()) return std::nullopt;
  return value.toString().toStdString();
}

}  // namespace

// Flattens the role array into named members, since QML reads properties and not enum indices. A
// new role needs a property, a member, a line here and a term in `operator==`; without the line
// here its member stays an invalid QColor.
ThemeColors ThemeColors::from(const ThemeData& theme) {
  ThemeColors out;
  out.primary = theme.color(SchemeRole::primary);
  out.onPrimary = theme.color(SchemeRole::onPrimary);
  out.primaryContainer = theme.color(SchemeRole::primaryContainer);
  out.onPrimaryContainer = theme.color(SchemeRole::onPrimaryContainer);
  out.primaryFixed = theme.color(SchemeRole::primaryFixed);
  out.primaryFixedDim = theme.color(SchemeRole::primaryFixedDim);
  out.onPrimaryFixed = theme.color(SchemeRole::onPrimaryFixed);
  out.onPrimaryFixedVariant = theme.color(SchemeRole::onPrimaryFixedVariant);
  out.secondary = theme.color(SchemeRole::secondary);
  out.onSecondary = theme.color(SchemeRole::onSecondary);
  out.secondaryContainer = theme.color(SchemeRole::secondaryContainer);
  out.onSecondaryContainer = theme.color(SchemeRole::onSecondaryContainer);
  out.secondaryFixed = theme.color(SchemeRole::secondaryFixed);
  out.secondaryFixedDim = theme.color(SchemeRole::secondaryFixedDim);
  out.onSecondaryFixed = theme.color(SchemeRole::onSecondaryFixed);
  out.onSecondaryFixedVariant = theme.color(SchemeRole::onSecondaryFixedVariant);
  out.tertiary = theme.color(SchemeRole::tertiary);
  out.onTertiary = theme.color(SchemeRole::onTertiary);
  out.tertiaryContainer = theme.color(SchemeRole::tertiaryContainer);
  out.onTertiaryContainer = theme.color(SchemeRole::onTertiaryContainer);
  out.tertiaryFixed = theme.color(SchemeRole::tertiaryFixed);
  out.tertiaryFixedDim = theme.color(SchemeRole::tertiaryFixedDim);
  out.onTertiaryFixed = theme.color(SchemeRole::onTertiaryFixed);
  out.onTertiaryFixedVariant = theme.color(SchemeRole::onTertiaryFixedVariant);
  out.error = theme.color(SchemeRole::error);
  out.onError = theme.color(SchemeRole::onError);
  out.errorContainer = theme.color(SchemeRole::errorContainer);
  out.onErrorContainer = theme.color(SchemeRole::onErrorContainer);
  out.surface = theme.color(SchemeRole::surface);
  out.onSurface = theme.color(SchemeRole::onSurface);
  out.surfaceDim = theme.color(SchemeRole::surfaceDim);
  out.surfaceBright = theme.color(SchemeRole::surfaceBright);
  out.surfaceContainerLowest = theme.color(SchemeRole::surfaceContainerLowest);
  out.surfaceContainerLow = theme.color(SchemeRole::surfaceContainerLow);
  out.surfaceContainer = theme.color(SchemeRole::surfaceContainer);
  out.surfaceContainerHigh = theme.color(SchemeRole::surfaceContainerHigh);
  out.surfaceContainerHighest = theme.color(SchemeRole::surfaceContainerHighest);
  out.surfaceVariant = theme.color(SchemeRole::surfaceVariant);
  out.onSurfaceVariant = theme.color(SchemeRole::onSurfaceVariant);
  out.outline = theme.color(SchemeRole::outline);
  out.outlineVariant = theme.color(SchemeRole::outlineVariant);
  out.shadow = theme.color(SchemeRole::shadow);
  out.scrim = theme.color(SchemeRole::scrim);
  out.inverseSurface = theme.color(SchemeRole::inverseSurface);
  out.inverseOnSurface = theme.color(SchemeRole::inverseOnSurface);
  out.inversePrimary = theme.color(SchemeRole::inversePrimary);
  out.surfaceTint = theme.color(SchemeRole::surfaceTint);
  out.background = theme.color(SchemeRole::background);
  out.onBackground = theme.color(SchemeRole::onBackground);
  // The ink has its own field in the theme, outside the role array, so `color()` cannot supply it.
  out.primaryInk = theme.primaryInk;
  return out;
}

// QColor equality also compares the colour specification, so the same shade held as RGB and as HSV
// counts as different. `setThemes` does not rely on this operator: it compares whole ThemeData
// values, which also catch changes in styles and density.
bool ThemeColors::operator==(const ThemeColors& other) const {
  return primary == other.primary && onPrimary == other.onPrimary &&
         primaryContainer == other.primaryContainer &&
         onPrimaryContainer == other.onPrimaryContainer && primaryFixed == other.primaryFixed &&
         primaryFixedDim == other.primaryFixedDim && onPrimaryFixed == other.onPrimaryFixed &&
         onPrimaryFixedVariant == other.onPrimaryFixedVariant && secondary == other.secondary &&
         onSecondary == other.onSecondary && secondaryContainer == other.secondaryContainer &&
         onSecondaryContainer == other.onSecondaryContainer &&
         secondaryFixed == other.secondaryFixed && secondaryFixedDim == other.secondaryFixedDim &&
         onSecondaryFixed == other.onSecondaryFixed &&
         onSecondaryFixedVariant == other.onSecondaryFixedVariant && tertiary == other.tertiary &&
         onTertiary == other.onTertiary && tertiaryContainer == other.tertiaryContainer &&
         onTertiaryContainer == other.onTertiaryContainer && tertiaryFixed == other.tertiaryFixed &&
         tertiaryFixedDim == other.tertiaryFixedDim && onTertiaryFixed == other.onTertiaryFixed &&
         onTertiaryFixedVariant == other.onTertiaryFixedVariant && error == other.error &&
         onError == other.onError && errorContainer == other.errorContainer &&
         onErrorContainer == other.onErrorContainer && surface == other.surface &&
         onSurface == other.onSurface && surfaceDim == other.surfaceDim &&
         surfaceBright == other.surfaceBright &&
         surfaceContainerLowest == other.surfaceContainerLowest &&
         surfaceContainerLow == other.surfaceContainerLow &&
         surfaceContainer == other.surfaceContainer &&
         surfaceContainerHigh == other.surfaceContainerHigh &&
         surfaceContainerHighest == other.surfaceContainerHighest &&
         surfaceVariant == other.surfaceVariant && onSurfaceVariant == other.onSurfaceVariant &&
         outline == other.outline && outlineVariant == other.outlineVariant &&
         shadow == other.shadow && scrim == other.scrim && inverseSurface == other.inverseSurface &&
         inverseOnSurface == other.inverseOnSurface && inversePrimary == other.inversePrimary &&
         surfaceTint == other.surfaceTint && background == other.background &&
         onBackground == other.onBackground && primaryInk == other.primaryInk;
}

// Members are initialised in the order the class declares them. `light_` and `dark_` come before
// the colour sets built from them, and that order must stay.
ThemeObject::ThemeObject(QObject* parent)
    : QObject(parent),
      light_(buildLightTheme(0)),
      dark_(buildDarkTheme(0)),
      lightColors_(ThemeColors::from(light_)),
      darkColors_(ThemeColors::from(dark_)) {
  // `current()` depends on both themes and on `darkInEffect_`, all of which are set by now; the
  // flag starts true, so these are the dark colours. The application is painted directly and not
  // through `publish`, because nobody can be connected to the signals yet. The call needs a
  // running QGuiApplication, and so does constructing this object.
  colors_ = ThemeColors::from(current());
  applyThemeToApplication(current());
}

// The object gets no parent because the QML engine takes ownership of a singleton that such a
// factory returns. It starts from the density 0 themes, whatever the settings say, until `reload`
// is called on it.
ThemeObject* ThemeObject::create(QQmlEngine* /*engine*/, QJSEngine* /*scriptEngine*/) {
  return new ThemeObject;
}

ThemeObject* ThemeObject::of(QQmlEngine* engine) {
  if (engine == nullptr) return nullptr;
  // The id is looked up once per process and then kept, so the Theme type must be registered
  // before the first call with an engine. The id is the same for every engine; the instance
  // fetched with it is the engine's own.
  static const int typeId = qmlTypeId("Meridale", 1, 0, "Theme");
  return engine->singletonInstance<ThemeObject*>(typeId);
}

// `qmlEngine` gives nullptr for an object that was not created in a QML context, and the overload
// above passes that on as nullptr. Callers have to test the result.
ThemeObject* ThemeObject::of(const QObject* object) {
  return of(qmlEngine(object));
}

void ThemeObject::setThemes(ThemeData light, ThemeData dark) {
  // This has to be a copy: `current()` returns a reference to `light_` or `dark_`, and both are
  // overwritten below, after which the comparison would find the new theme equal to itself.
  const ThemeData before = current();
  const bool differs = !(light == light_ && dark == dark_);
  light_ = std::move(light);
  dark_ = std::move(dark);
  // The colour sets and the revision are updated before any signal goes out, so a handler of
  // `themeChanged` already reads the new values. The revision rises by one per call, even when
  // both themes changed.
  if (differs) {
    lightColors_ = ThemeColors::from(light_);
    darkColors_ = ThemeColors::from(dark_);
    ++themesRevision_;
  }
  // Only a change of the theme in effect repaints. With dark in effect and only the light theme
  // replaced, `publish(false, false)` does nothing, the revision still rises and `themesChanged`
  // is the only signal.
  publish(!(before == current()), false);
  if (differs) emit themesChanged();
}

// Can be called after any settings change: if the density read is the same as before, the rebuilt
// themes compare equal and no signal is sent.
void ThemeObject::reload(const Box* settings) {
  setThemes(getLightTheme(settings), getDarkTheme(settings));
}

// Switching leaves both themes as they were, so neither `themesRevision_` nor `themesChanged`
// moves. If the two themes were equal, only `darkChanged` would be sent, as nothing on screen
// would differ.
void ThemeObject::setDark(bool dark) {
  if (darkInEffect_ == dark) return;
  const bool differs = !(light_ == dark_);
  darkInEffect_ = dark;
  publish(differs, true);
}

// The callers store the new themes or flag first, because everything here reads `current()`.
// Signals come last, so that a handler finds `dark()`, `colors()`, the application palette and the
// registered targets in agreement.
void ThemeObject::publish(bool themeDiffers, bool darkDiffers) {
  if (themeDiffers) {
    colors_ = ThemeColors::from(current());
    applyThemeToApplication(current());
    // A QPointer turns null when its object is destroyed. Such entries are dropped before the loop
    // because `paint` dereferences its target without a test.
    paletteTargets_.removeAll(nullptr);
    for (const auto& target : paletteTargets_) paint(target);
  }
  if (darkDiffers) emit darkChanged();
  if (themeDiffers) emit themeChanged();
}

QStringList ThemeObject::fontFamilies() const {
  return ThemeFonts::textFamilies();
}
QString ThemeObject::iconFontFamily() const {
  return ThemeFonts::iconFamily();
}

// This and the following style getters build a new map on each read, so a view holds a snapshot
// and gets fresh values by binding to the property, which `themeChanged` re-evaluates. The keys
// are the names QML uses; a misspelt one reads as undefined there and raises no error here.
QVariantMap ThemeObject::scrollbar() const {
  return {{QStringLiteral("thickness"), current().scrollbar.thickness}};
}

QVariantMap ThemeObject::divider() const {
  return {{QStringLiteral("color"), current().divider.color}};
}

QVariantMap ThemeObject::tooltip() const {
  const auto& s = current().tooltip;
  return {{QStringLiteral("background"), s.background},
          {QStringLiteral("shape"), shapeName(s.shape)},
          {QStringLiteral("radius"), s.radius},
          {QStringLiteral("outline"), optionalSide(s.outline)},
          {QStringLiteral("textColor"), s.textColor},
          {QStringLiteral("textSize"), s.textSize},
          {QStringLiteral("textWeight"), s.textWeight}};
}

// Optional values reach QML as undefined when unset, while the five borders are always present.
// The label behaviour is reduced to a bool, `labelFloats`, which is false for `never`.
QVariantMap ThemeObject::textField() const {
  const auto& s = current().textField;
  return {
      {QStringLiteral("filled"), s.filled},
      {QStringLiteral("fillColor"), s.fillColor},
      {QStringLiteral("hoverColor"), s.hoverColor ? QVariant(*s.hoverColor) : QVariant()},
      {QStringLiteral("labelSize"), s.labelSize ? QVariant(*s.labelSize) : QVariant()},
      {QStringLiteral("hintColor"), s.hintColor},
      {QStringLiteral("hintSize"), s.hintSize},
      {QStringLiteral("labelFloats"), s.floatingLabel == TextFieldStyle::LabelBehavior::automatic},
      {QStringLiteral("labelAlignedToStart"), s.labelAlignedToStart},
      {QStringLiteral("paddingHorizontal"), s.paddingHorizontal},
      {QStringLiteral("paddingVertical"), s.paddingVertical},
      {QStringLiteral("dense"), s.dense},
      {QStringLiteral("collapsed"), s.collapsed},
      {QStringLiteral("alignLabelWithHint"), s.alignLabelWithHint},
      {QStringLiteral("shape"), shapeName(s.shape)},
      {QStringLiteral("radius"), s.radius},
      {QStringLiteral("gapPadding"), s.gapPadding},
      {QStringLiteral("border"), side(s.border)},
      {QStringLiteral("enabledBorder"), side(s.enabledBorder)},
      {QStringLiteral("focusedBorder"), side(s.focusedBorder)},
      {QStringLiteral("disabledBorder"), side(s.disabledBorder)},
      {QStringLiteral("errorBorder"), side(s.errorBorder)}};
}

QVariantMap ThemeObject::icon() const {
  return {{QStringLiteral("color"), current().icon.color}};
}

QVariantMap ThemeObject::touchFeedback() const {
  const auto& s = current().touchFeedback;
  return {{QStringLiteral("splashes"), s.splashes},
          {QStringLiteral("splashColor"), s.splashColor},
          {QStringLiteral("hoverColor"), s.hoverColor}};
}

QVariantMap ThemeObject::dropdownMenu() const {
  const auto& s = current().dropdownMenu;
  return {{QStringLiteral("background"), s.background},
          {QStringLiteral("outline"), optionalSide(s.outline)},
          {QStringLiteral("shape"), shapeName(s.shape)},
          {QStringLiteral("radius"), s.radius}};
}

QVariantMap ThemeObject::iconButton() const {
  const auto& s = current().iconButton;
  return {{QStringLiteral("foreground"), s.foreground},
          {QStringLiteral("hoverOverlay"), s.hoverOverlay},
          {QStringLiteral("pressedOverlay"), s.pressedOverlay},
          {QStringLiteral("focusOverlay"), s.focusOverlay},
          {QStringLiteral("iconSize"), s.iconSize},
          {QStringLiteral("padding"), s.padding}};
}

// Unlike those of the tooltip and the dropdown menu, this outline is not optional, so views can
// read its colour and width without a check.
QVariantMap ThemeObject::checkbox() const {
  const auto& s = current().checkbox;
  return {{QStringLiteral("overlayColor"), s.overlayColor},
          {QStringLiteral("splashRadius"), s.splashRadius},
          {QStringLiteral("shrinkTapTarget"), s.shrinkTapTarget},
          {QStringLiteral("visualDensity"), s.visualDensity},
          {QStringLiteral("shape"), shapeName(s.shape)},
          {QStringLiteral("radius"), s.radius},
          {QStringLiteral("outline"), side(s.outline)}};
}

QStringList ThemeObject::iconKeys() const {
  QStringList keys;
  for (const auto& entry : entityIcons()) keys << QString::fromLatin1(entry.key);
  return keys;
}

QStringList ThemeObject::colorKeys() const {
  QStringList keys;
  for (const auto& entry : entityColors()) keys << QString::fromLatin1(entry.key);
  return keys;
}

// The generator is seeded afresh from the name on each call, so no state carries over and asking
// again for the same entity starts from the same point. A missing name seeds it like an empty one,
// yet `getIcon` still receives the absent name as absent.
QString ThemeObject::entityIconGlyph(const QVariant& iconKey, const QVariant& name) const {
  const auto key = textOf(iconKey);
  const auto text = textOf(name);
  SeededRandom random = SeededRandom::forName(text.value_or(std::string()));
  return glyphOf(getIcon(key, text, random));
}

QString ThemeObject::iconGlyph(const QString& iconKey) const {
  return glyphOf(iconForKey(iconKey.toStdString()).value_or(kPlaceIcon));
}

// A default QColor is the invalid one, so QML can check `valid` on the result to detect an unknown
// key.
QColor ThemeObject::entityColor(const QString& colorKey, int shade) const {
  const EntityColor* color = findEntityColor(colorKey.toStdString());
  return color ? color->swatch.shade(shade) : QColor();
}

QVariant ThemeObject::contrastingColor(const QVariant& color) const {
  const QColor value = color.value<QColor>();
  // Null, undefined and values that do not convert to a colour all end up here as an invalid
  // QColor. They must leave before the next line, which dereferences its result without a test.
  if (!value.isValid()) return {};
  return *getContrastingColor(value);
}

void ThemeObject::applyPalette(QObject* target) {
  if (target == nullptr) return;
  // Registering a target twice would paint it twice at each change, hence the check. The list
  // holds QPointers and owns nothing, so a target may be destroyed without telling this object.
  if (!paletteTargets_.contains(target)) paletteTargets_.append(target);
  paint(target);
}

// Works through property names, so windows and items are handled alike without including Qt
// Quick's classes. A target that has no `palette` object is left as it is.
void ThemeObject::paint(QObject* target) const {
  auto* palette = target->property("palette").value<QObject*>();
  if (palette == nullptr) return;
  // One table drives both passes below, pairing each property name of the Qt Quick palette with
  // its QPalette role. Names must match exactly: `setProperty` with an unknown name creates a
  // dynamic property and the colour is silently not applied.
  static const std::pair<const char*, QPalette::ColorRole> roles[] = {
      {"window", QPalette::Window},
      {"windowText", QPalette::WindowText},
      {"base", QPalette::Base},
      {"alternateBase", QPalette::AlternateBase},
      {"text", QPalette::Text},
      {"placeholderText", QPalette::PlaceholderText},
      {"button", QPalette::Button},
      {"buttonText", QPalette::ButtonText},
      {"brightText", QPalette::BrightText},
      {"highlight", QPalette::Highlight},
      {"highlightedText", QPalette::HighlightedText},
      {"link", QPalette::Link},
      {"linkVisited", QPalette::LinkVisited},
      {"toolTipBase", QPalette::ToolTipBase},
      {"toolTipText", QPalette::ToolTipText},
      {"light", QPalette::Light},
      {"midlight", QPalette::Midlight},
      {"mid", QPalette::Mid},
      {"dark", QPalette::Dark},
      {"shadow", QPalette::Shadow},
  };
  const QPalette colors = themePalette(current());
  // Set on the palette itself, a colour holds for every state; the disabled group then differs.
  for (const auto& [name, role] : roles) {
    palette->setProperty(name, colors.color(QPalette::Active, role));
  }
  // The disabled group is written second so that its colours are not replaced by those set for all
  // states above.
  if (auto* disabled = palette->property("disabled").value<QObject*>()) {
    for (const auto& [name, role] : roles) {
      disabled->setProperty(name, colors.color(QPalette::Disabled, role));
    }
  }
}

}  // namespace meridale
