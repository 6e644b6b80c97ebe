/*
 * Gives the views typed properties over one preferences box. A getter reads the box on each call,
 * or returns the key's default while there is no box. A setter passes its value to write, which
 * stores it and emits nothing on success. Changes come back through the listener that setBox
 * attaches: the box names the changed key, and announce looks up that key's signal in a table,
 * emits it and then emits keyChanged. A property whose key has no row in the table gets no change
 * signal of its own when the box changes.
 */
#include "settings/app_settings.h"

#include <map>

#include "box_store/box_store_error.h"
#include "settings/settings_keys.h"
#include "tazel_logger/tazel_logger.h"

namespace meridale {

namespace {

using Signal = void (AppSettings::*)();

// Maps a stored key to the change signal of its property, for announce and setBox. Keys without a
// property here, such as window_x, have no row. The map sorts by key, so setBox's loop starts with
// always_on_top and does not follow the order written below.
const std::map<QString, Signal>& signalsByKey() {
  // Built once, on the first call. A string_view does not promise a terminating zero, so each row
  // passes the name's length with its pointer.
  static const std::map<QString, Signal> table = {
      {QString::fromLatin1(settings::showSeconds.name.data(), settings::showSeconds.name.size()),
       &AppSettings::showSecondsChanged},
      {QString::fromLatin1(settings::use24HourFormat.name.data(),
                           settings::use24HourFormat.name.size()),
       &AppSettings::use24HourFormatChanged},
      {QString::fromLatin1(settings::useNativeDigits.name.data(),
                           settings::useNativeDigits.name.size()),
       &AppSettings::useNativeDigitsChanged},
      {QString::fromLatin1(settings::showZeroForNoDiff.name.data(),
                           settings::showZeroForNoDiff.name.size()),
       &AppSettings::showZeroForNoDiffChanged},
      {QString::fromLatin1(settings::tagClockMode.name.data(), settings::tagClockMode.name.size()),
       &AppSettings::tagClockModeChanged},
      {QString::fromLatin1(settings::alwaysOnTop.name.data(), settings::alwaysOnTop.name.size()),
       &AppSettings::alwaysOnTopChanged},
      {QString::fromLatin1(settings::showInSystemTray.name.data(),
                           settings::showInSystemTray.name.size()),
       &AppSettings::showInSystemTrayChanged},
      {QString::fromLatin1(settings::shouldPreserveWindowPosition.name.data(),
                           settings::shouldPreserveWindowPosition.name.size()),
       &AppSettings::shouldPreserveWindowPositionChanged},
      {QString::fromLatin1(settings::useSystemTimezone.name.data(),
                           settings::useSystemTimezone.name.size()),
       &AppSettings::useSystemTimezoneChanged},
      {QString::fromLatin1(settings::visualDensity.name.data(),
                           settings::visualDensity.name.size()),
       &AppSettings::visualDensityChanged},
      {QString::fromLatin1(settings::alwaysShowScrollbars.name.data(),
                           settings::alwaysShowScrollbars.name.size()),
       &AppSettings::alwaysShowScrollbarsChanged},
      {QString::fromLatin1(settings::sliderHapticFeedback.name.data(),
                           settings::sliderHapticFeedback.name.size()),
       &AppSettings::sliderHapticFeedbackChanged},
      {QString::fromLatin1(settings::sliderSoundEffects.name.data(),
                           settings::sliderSoundEffects.name.size()),
       &AppSettings::sliderSoundEffectsChanged},
      {QString::fromLatin1(settings::sliderSoundVolume.name.data(),
                           settings::sliderSoundVolume.name.size()),
       &AppSettings::sliderSoundVolumeChanged},
      {QString::fromLatin1(settings::showSolarEvents.name.data(),
                           settings::showSolarEvents.name.size()),
       &AppSettings::showSolarEventsChanged},
      {QString::fromLatin1(settings::sliderSteps.name.data(), settings::sliderSteps.name.size()),
       &AppSettings::sliderStepsChanged},
      {QString::fromLatin1(settings::cloudNotifications.name.data(),
                           settings::cloudNotifications.name.size()),
       &AppSettings::cloudNotificationsChanged},
      {QString::fromLatin1(settings::resizableWindow.name.data(),
                           settings::resizableWindow.name.size()),
       &AppSettings::resizableWindowChanged},
      {QString::fromLatin1(settings::showUrlBar.name.data(), settings::showUrlBar.name.size()),
       &AppSettings::showUrlBarChanged},
      {QString::fromLatin1(settings::useFakePeople.name.data(),
                           settings::useFakePeople.name.size()),
       &AppSettings::useFakePeopleChanged},
      {QString::fromLatin1(settings::detailsReferenceTimezone.name.data(),
                           settings::detailsReferenceTimezone.name.size()),
       &AppSettings::detailsReferenceTimezoneChanged},
      {QString::fromLatin1(settings::windowWidth.name.data(), settings::windowWidth.name.size()),
       &AppSettings::windowWidthChanged},
      {QString::fromLatin1(settings::windowHeight.name.data(), settings::windowHeight.name.size()),
       &AppSettings::windowHeightChanged},
      {QString::fromLatin1(settings::localePreference.name.data(),
                           settings::localePreference.name.size()),
       &AppSettings::localePreferenceChanged},
  };
  return table;
}

}  // namespace

// The instance is created on the first call and has no parent. Should it ever be deleted, the
// QPointer turns null and the next call builds a new object instead of returning a dangling
// pointer; connections made to the old object are not carried over.
AppSettings* AppSettings::instance() {
  static QPointer<AppSettings> settings;
  if (!settings) settings = new AppSettings();
  return settings.data();
}

// Switches all properties to another box, or to the defaults when `box` is null. Giving the
// current box again does nothing, so it neither adds a second listener nor repeats the signals.
void AppSettings::setBox(Box* box) {
  if (box_ == box) return;
  // Without this, changes in the old box would still be announced while the getters read the new
  // one. After a null box the handle is already disconnected, and disconnecting it again does no
  // harm.
  QObject::disconnect(connection_);
  box_ = box;
  if (box) connection_ = box->listen(this, [this](const QString& key) { announce(key); });
  // Emitted only once box_ and the listener are in place, so a handler that reads a property at
  // once gets the new box's value.
  emit boxChanged();
  // Every value may differ in the other box.
  for (const auto& [key, signal] : signalsByKey()) {
    (this->*signal)();
    // Only keys of the table are named here; whoever follows another key, such as window_x, has to
    // act on boxChanged.
    emit keyChanged(key);
  }
}

// Called by the box listener with the changed key. For "slider_steps" it emits sliderStepsChanged
// and then keyChanged("slider_steps"); for "window_x", which has no row, only keyChanged.
void AppSettings::announce(const QString& key) {
  const auto& table = signalsByKey();
  if (auto it = table.find(key); it != table.end()) (this->*(it->second))();
  emit keyChanged(key);
}

// The common path of the setters. `signal` is used only when storing fails; after a success the
// change signal is left to the box listener and announce, so emitting it here too would notify
// twice. The value is passed on as given, with no range check.
template <typename K, typename T>
void AppSettings::write(const K& key, const T& value, Signal signal) {
  // Without a box the value is dropped and no signal is emitted: there is nowhere to keep it, and
  // the getters go on returning the defaults.
  if (!box_) return;
  try {
    key.write(*box_, value);
  } catch (const std::exception& error) {
    // The exception stops here and does not reach the caller, which may be a view's handler. The
    // log entry names the key but leaves out the value.
    TazelLogger::error(
        "Could not store a preference.",
        {.error = LogError::of(error), .data = Json{{"key", std::string(key.name)}}});
    // Bound controls go back to the stored value.
    (this->*signal)();
  }
}

// Like the getters below, it keeps no copy of the value, so a change signal is enough to make a
// bound view read the new one.
bool AppSettings::showSeconds() const {
  return box_ ? settings::showSeconds.read(*box_) : settings::showSeconds.defaultValue;
}

void AppSettings::setShowSeconds(bool value) {
  write(settings::showSeconds, value, &AppSettings::showSecondsChanged);
}

bool AppSettings::use24HourFormat() const {
  return box_ ? settings::use24HourFormat.read(*box_) : settings::use24HourFormat.defaultValue;
}

void AppSettings::setUse24HourFormat(bool value) {
  write(settings::use24HourFormat, value, &AppSettings::use24HourFormatChanged);
}

bool AppSettings::useNativeDigits() const {
  return box_ ? settings::useNativeDigits.read(*box_) : settings::useNativeDigits.defaultValue;
}

void AppSettings::setUseNativeDigits(bool value) {
  write(settings::useNativeDigits, value, &AppSettings::useNativeDigitsChanged);
}

bool AppSettings::showZeroForNoDiff() const {
  return box_ ? settings::showZeroForNoDiff.read(*box_) : settings::showZeroForNoDiff.defaultValue;
}

void AppSettings::setShowZeroForNoDiff(bool value) {
  write(settings::showZeroForNoDiff, value, &AppSettings::showZeroForNoDiffChanged);
}

// A stored string is returned as it is, not only the two modes the key names; "average" stands in
// when the key holds no string.
QString AppSettings::tagClockMode() const {
  return QString::fromStdString(box_ ? settings::tagClockMode.read(*box_)
                                     : settings::tagClockMode.defaultValue);
}

void AppSettings::setTagClockMode(const QString& value) {
  write(settings::tagClockMode, value.toStdString(), &AppSettings::tagClockModeChanged);
}

bool AppSettings::alwaysOnTop() const {
  return box_ ? settings::alwaysOnTop.read(*box_) : settings::alwaysOnTop.defaultValue;
}

// Only stores the preference. Applying it to the window is not done here but left to whoever acts
// on the change.
void AppSettings::setAlwaysOnTop(bool value) {
  write(settings::alwaysOnTop, value, &AppSettings::alwaysOnTopChanged);
}

bool AppSettings::showInSystemTray() const {
  return box_ ? settings::showInSystemTray.read(*box_) : settings::showInSystemTray.defaultValue;
}

// As with alwaysOnTop, this records the choice and does not show or hide the tray itself.
void AppSettings::setShowInSystemTray(bool value) {
  write(settings::showInSystemTray, value, &AppSettings::showInSystemTrayChanged);
}

bool AppSettings::shouldPreserveWindowPosition() const {
  return box_ ? settings::shouldPreserveWindowPosition.read(*box_)
              : settings::shouldPreserveWindowPosition.defaultValue;
}

void AppSettings::setShouldPreserveWindowPosition(bool value) {
  write(settings::shouldPreserveWindowPosition, value,
        &AppSettings::shouldPreserveWindowPositionChanged);
}

bool AppSettings::useSystemTimezone() const {
  return box_ ? settings::useSystemTimezone.read(*box_) : settings::useSystemTimezone.defaultValue;
}

// Stores the switch only; no zone detection is started from here.
void AppSettings::setUseSystemTimezone(bool value) {
  write(settings::useSystemTimezone, value, &AppSettings::useSystemTimezoneChanged);
}

// Clamped on reading because the box may hold a value outside -4 to 4. A stored 2.0 is not an
// integer to this key's read and gives the default 0; sliderSteps treats such a number
// differently.
int AppSettings::visualDensity() const {
  return box_ ? settings::clampVisualDensity(settings::visualDensity.read(*box_))
              : settings::visualDensity.defaultValue;
}

// The value goes into the box unclamped: after a call with 9 the box holds 9, and only the getter
// brings it back into range.
void AppSettings::setVisualDensity(int value) {
  write(settings::visualDensity, value, &AppSettings::visualDensityChanged);
}

bool AppSettings::alwaysShowScrollbars() const {
  return box_ ? settings::alwaysShowScrollbars.read(*box_)
              : settings::alwaysShowScrollbars.defaultValue;
}

void AppSettings::setAlwaysShowScrollbars(bool value) {
  write(settings::alwaysShowScrollbars, value, &AppSettings::alwaysShowScrollbarsChanged);
}

bool AppSettings::sliderHapticFeedback() const {
  return box_ ? settings::sliderHapticFeedback.read(*box_)
              : settings::sliderHapticFeedback.defaultValue;
}

void AppSettings::setSliderHapticFeedback(bool value) {
  write(settings::sliderHapticFeedback, value, &AppSettings::sliderHapticFeedbackChanged);
}

bool AppSettings::sliderSoundEffects() const {
  return box_ ? settings::sliderSoundEffects.read(*box_)
              : settings::sliderSoundEffects.defaultValue;
}

// Writes its own key alone, so the volume keeps its stored value while the sound is switched off.
void AppSettings::setSliderSoundEffects(bool value) {
  write(settings::sliderSoundEffects, value, &AppSettings::sliderSoundEffectsChanged);
}

// Clamped on reading like the density, so callers can rely on 0 to 1 whatever the box holds. The
// steps of 0.05 are not enforced here.
double AppSettings::sliderSoundVolume() const {
  return box_ ? settings::clampSoundVolume(settings::sliderSoundVolume.read(*box_))
              : settings::sliderSoundVolume.defaultValue;
}

void AppSettings::setSliderSoundVolume(double value) {
  write(settings::sliderSoundVolume, value, &AppSettings::sliderSoundVolumeChanged);
}

bool AppSettings::showSolarEvents() const {
  return box_ ? settings::showSolarEvents.read(*box_) : settings::showSolarEvents.defaultValue;
}

void AppSettings::setShowSolarEvents(bool value) {
  write(settings::showSolarEvents, value, &AppSettings::showSolarEventsChanged);
}

// Bypasses the key's own read, which accepts integers only: a stored 48.0 would fall back to the
// default 96 there, while here it stays 48. The clamp then picks the nearest allowed choice, so 50
// also counts as 48.
int AppSettings::sliderSteps() const {
  // Read as a number: a stored 96.0 is the choice 96.
  return box_ ? settings::clampSliderSteps(
                    box_->getDouble(settings::sliderSteps.name, settings::sliderSteps.defaultValue))
              : settings::sliderSteps.defaultValue;
}

// Stores the number as an integer and unclamped; a value between the choices is settled by the
// getter at the next read.
void AppSettings::setSliderSteps(int value) {
  write(settings::sliderSteps, value, &AppSettings::sliderStepsChanged);
}

bool AppSettings::cloudNotifications() const {
  return box_ ? settings::cloudNotifications.read(*box_)
              : settings::cloudNotifications.defaultValue;
}

void AppSettings::setCloudNotifications(bool value) {
  write(settings::cloudNotifications, value, &AppSettings::cloudNotificationsChanged);
}

bool AppSettings::resizableWindow() const {
  return box_ ? settings::resizableWindow.read(*box_) : settings::resizableWindow.defaultValue;
}

void AppSettings::setResizableWindow(bool value) {
  write(settings::resizableWindow, value, &AppSettings::resizableWindowChanged);
}

bool AppSettings::showUrlBar() const {
  return box_ ? settings::showUrlBar.read(*box_) : settings::showUrlBar.defaultValue;
}

void AppSettings::setShowUrlBar(bool value) {
  write(settings::showUrlBar, value, &AppSettings::showUrlBarChanged);
}

bool AppSettings::useFakePeople() const {
  return box_ ? settings::useFakePeople.read(*box_) : settings::useFakePeople.defaultValue;
}

void AppSettings::setUseFakePeople(bool value) {
  write(settings::useFakePeople, value, &AppSettings::useFakePeopleChanged);
}

// The id is not checked against the known zones, so callers must be ready for one they cannot
// resolve. "UTC" stands in when no string is stored.
QString AppSettings::detailsReferenceTimezone() const {
  return QString::fromStdString(box_ ? settings::detailsReferenceTimezone.read(*box_)
                                     : settings::detailsReferenceTimezone.defaultValue);
}

// Both directions go through UTF-8, so the text read back equals the text stored.
void AppSettings::setDetailsReferenceTimezone(const QString& value) {
  write(settings::detailsReferenceTimezone, value.toStdString(),
        &AppSettings::detailsReferenceTimezoneChanged);
}

// Unlike density, volume and steps, the window's width and height are returned without any
// clamping.
double AppSettings::windowWidth() const {
  return box_ ? settings::windowWidth.read(*box_) : settings::windowWidth.defaultValue;
}

void AppSettings::setWindowWidth(double value) {
  write(settings::windowWidth, value, &AppSettings::windowWidthChanged);
}

double AppSettings::windowHeight() const {
  return box_ ? settings::windowHeight.read(*box_) : settings::windowHeight.defaultValue;
}

void AppSettings::setWindowHeight(double value) {
  write(settings::windowHeight, value, &AppSettings::windowHeightChanged);
}

// This key has no default, so an absent choice reads as an empty string, the same as having no
// box. Callers take that as the system's language.
QString AppSettings::localePreference() const {
  if (!box_) return {};
  return QString::fromStdString(settings::localePreference.read(*box_).value_or(std::string()));
}

}  // namespace meridale
