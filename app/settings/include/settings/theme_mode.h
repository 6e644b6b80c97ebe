#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QObject>

namespace meridale {

class PreferencesStore;

// Light, dark or the desktop's own brightness; stored by index.
enum class ThemeMode { light = 0, dark = 1, system = 2 };

struct SavedThemeMode {
  ThemeMode mode = ThemeMode::light;
  ThemeMode defaultMode = ThemeMode::light;
  bool operator==(const SavedThemeMode&) const = default;
};

// The key of the platform preferences store that holds the theme mode.
inline constexpr char kThemePreferencesKey[] = "adaptive_theme_preferences";

// Reads the stored JSON: none for an absent, empty or unreadable text; an absent "theme_mode"
// is light, an absent "default_theme_mode" the current mode.
std::optional<SavedThemeMode> parseThemePreferences(std::optional<std::string_view> stored);
// {"theme_mode":<index>,"default_theme_mode":<index>}
std::string themePreferencesJson(const SavedThemeMode& saved);

// The theme-mode store: the current and the default mode, kept in the preferences store, and
// whether the desktop asks for dark (for the system mode). `darkInEffect` is what the views
// show.
class ThemeModeStore : public QObject {
  Q_OBJECT

 public:
  // Starts from the saved mode; with none saved, dark (and dark is the default mode).
  explicit ThemeModeStore(std::shared_ptr<PreferencesStore> preferences, QObject* parent = nullptr);
  // Over the program's own preferences file beside the storage's (a sign-out clears the
  // storage's but keeps the theme). A damaged file is moved aside, told to `movedAside` (the
  // file, where it went), and the choice is kept in a new one; one that cannot be opened at all
  // is logged and the mode lives for this run only. It follows the desktop portal's light or dark
  // preference (for the system mode) for as long as it lives.
  static std::unique_ptr<ThemeModeStore> openForProgram(
      const std::function<void(const QString& file, const QString& copy)>& movedAside);
  ~ThemeModeStore() override;

  // The saved mode, read before any store exists.
  static std::optional<SavedThemeMode> readSaved(const PreferencesStore& preferences);

  ThemeMode mode() const { return saved_.mode; }
  ThemeMode defaultMode() const { return saved_.defaultMode; }
  bool systemDark() const { return systemDark_; }
  bool darkInEffect() const;

  // Sets the mode, notifies and saves (a failed save is logged; the mode stays for this run).
  void setMode(ThemeMode mode);
  // Back to the default mode, saved; `rebuildThemes` first takes the themes built last.
  void reset();
  // The desktop's brightness changed.
  void setSystemDark(bool dark);
  // Called by reset before it notifies: the root builds both themes afresh.
  void setRebuildThemes(std::function<void()> rebuild) { rebuildThemes_ = std::move(rebuild); }
  // Whether the floating theme-switch bubble shows; off at start and never stored.
  bool floatingButtonShown() const { return floatingButtonShown_; }
  void setFloatingButtonShown(bool shown);

 signals:
  void modeChanged();
  void darkInEffectChanged();
  void floatingButtonShownChanged();

 private:
  void save();
  void apply(const SavedThemeMode& next);

  std::shared_ptr<PreferencesStore> preferences_;
  SavedThemeMode saved_;
  bool systemDark_ = false;
  bool floatingButtonShown_ = false;
  std::function<void()> rebuildThemes_;
};

}  // namespace meridale
