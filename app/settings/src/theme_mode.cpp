/*
 * Keeps a theme mode and a default mode as one JSON value in the preferences, and works out
 * whether dark is in effect from the mode and the system's own setting. Changes of mode go through
 * one path that takes over the new state, emits the signals it calls for and then saves. At
 * program start the preferences are opened, the store is built on them and the desktop's color
 * scheme is connected to it. A standard exception while opening, reading or saving leaves the
 * store usable in memory.
 */
#include "settings/theme_mode.h"

#include <QDir>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include "settings/portal_color_scheme.h"
#include "tazel_logger/tazel_logger.h"
#include "tazel_storage/preferences_store.h"

namespace meridale {

namespace {

// Accepts the whole numbers 0 to 2. JSON 1.0 is a floating-point number and is refused, as is 3,
// so the cast never makes a mode outside the enum.
std::optional<ThemeMode> modeOfIndex(const nlohmann::ordered_json& value) {
  if (!value.is_number_integer()) return std::nullopt;
  const auto index = value.get<std::int64_t>();
  if (index < 0 || index > 2) return std::nullopt;
  return static_cast<ThemeMode>(index);
}

}  // namespace

std::optional<SavedThemeMode> parseThemePreferences(std::optional<std::string_view> stored) {
  if (!stored || stored->empty()) return std::nullopt;
  try {
    const auto json = nlohmann::ordered_json::parse(*stored);
    if (!json.is_object()) return std::nullopt;
    SavedThemeMode saved;
    if (json.contains("theme_mode")) {
      const auto mode = modeOfIndex(json["theme_mode"]);
      if (!mode) return std::nullopt;
      saved.mode = *mode;
    }
    // A missing default follows the mode: {"theme_mode":0} gives 0 for both. A key that is present
    // but invalid rejects the whole value instead of keeping half of it.
    saved.defaultMode = saved.mode;
    if (json.contains("default_theme_mode")) {
      const auto mode = modeOfIndex(json["default_theme_mode"]);
      if (!mode) return std::nullopt;
      saved.defaultMode = *mode;
    }
    return saved;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string themePreferencesJson(const SavedThemeMode& saved) {
  nlohmann::ordered_json json;
  json["theme_mode"] = static_cast<int>(saved.mode);
  json["default_theme_mode"] = static_cast<int>(saved.defaultMode);
  return json.dump();
}

ThemeModeStore::ThemeModeStore(std::shared_ptr<PreferencesStore> preferences, QObject* parent)
    : QObject(parent), preferences_(std::move(preferences)) {
  // With no preferences, or a value that can't be read, both modes are dark, so a later reset also
  // leads to dark.
  saved_ = (preferences_ ? readSaved(*preferences_) : std::nullopt)
               .value_or(SavedThemeMode{ThemeMode::dark, ThemeMode::dark});
}

ThemeModeStore::~ThemeModeStore() = default;

std::optional<SavedThemeMode> ThemeModeStore::readSaved(const PreferencesStore& preferences) {
  try {
    const auto value = preferences.get(kThemePreferencesKey);
    if (!value || !std::holds_alternative<std::string>(*value)) return std::nullopt;
    return parseThemePreferences(std::get<std::string>(*value));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool ThemeModeStore::darkInEffect() const {
  switch (saved_.mode) {
    case ThemeMode::light:
      return false;
    case ThemeMode::dark:
      return true;
    case ThemeMode::system:
      return systemDark_;
  }
  return true;
}

void ThemeModeStore::apply(const SavedThemeMode& next) {
  // Taken before saved_ is replaced, to compare the effect before and after. Going from system to
  // dark while the system is dark emits modeChanged but not darkInEffectChanged.
  const bool wasDark = darkInEffect();
  const bool modeDiffers = next.mode != saved_.mode;
  saved_ = next;
  if (modeDiffers) emit modeChanged();
  if (wasDark != darkInEffect()) emit darkInEffectChanged();
  save();
}

void ThemeModeStore::setMode(ThemeMode mode) {
  apply({mode, saved_.defaultMode});
}

void ThemeModeStore::reset() {
  // Runs before the mode changes, so the callback still sees the old mode.
  if (rebuildThemes_) rebuildThemes_();
  apply({saved_.defaultMode, saved_.defaultMode});
}

void ThemeModeStore::setSystemDark(bool dark) {
  if (systemDark_ == dark) return;
  const bool wasDark = darkInEffect();
  systemDark_ = dark;
  // With a fixed light or dark mode the system's value is remembered for later, but nothing is
  // signalled.
  if (wasDark != darkInEffect()) emit darkInEffectChanged();
}

void ThemeModeStore::setFloatingButtonShown(bool shown) {
  if (floatingButtonShown_ == shown) return;
  floatingButtonShown_ = shown;
  emit floatingButtonShownChanged();
}

void ThemeModeStore::save() {
  if (!preferences_) return;
  try {
    preferences_->set(kThemePreferencesKey, themePreferencesJson(saved_));
  } catch (const std::exception& error) {
    TazelLogger::error("Could not save the theme mode.", {.error = LogError::of(error)});
  }
}

std::unique_ptr<ThemeModeStore> ThemeModeStore::openForProgram(
    const std::function<void(const QString& file, const QString& copy)>& movedAside) {
  std::shared_ptr<PreferencesStore> preferences;
  try {
    const QString path = QFileInfo(QString::fromStdString(PreferencesStore::defaultPath()))
                             .dir()
                             .filePath(QStringLiteral("theme_preferences.sqlite3"));
    preferences = PreferencesStore::open(path.toStdString());
    // preferences is already assigned here, so a standard exception from the callback is logged
    // and the store still uses the opened database.
    if (preferences->damagedCopy() && movedAside) {
      movedAside(path, QString::fromStdString(*preferences->damagedCopy()));
    }
  } catch (const std::exception& error) {
    TazelLogger::error("The theme preferences could not be opened.",
                       {.error = LogError::of(error)});
  }
  // After a failed opening, preferences is null: the store starts dark and save returns at once.
  auto store = std::make_unique<ThemeModeStore>(preferences);
  auto* scheme = new PortalColorScheme(store.get());
  // Connected before start, so a value reported while starting already reaches the store.
  connect(scheme, &PortalColorScheme::prefersDarkChanged, store.get(),
          &ThemeModeStore::setSystemDark);
  scheme->start();
  return store;
}

}  // namespace meridale
