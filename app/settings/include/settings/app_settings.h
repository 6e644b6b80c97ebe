/*
 * Puts a box of stored settings before views and C++ code as one object with typed properties.
 * Getters read the box in use, setters share one private template, and a changed key is announced
 * by its property's signal and then by a general one. The box belongs to someone else and can be
 * replaced while the program runs, so users of this object should hold on to it rather than to the
 * box.
 */
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "box_store/box.h"

namespace meridale {

// The preferences of the box "settings" as views read and write them (`AppSettings.showSeconds`,
// `AppSettings.sliderSteps = 48`): each key a property with its own change signal, read with the
// key table's default. A write the box refuses is logged and the property signals again, so a
// control bound to it shows the stored value. Follows the box the program sets; without one every
// property reads its default and writes are dropped.
class AppSettings : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool showSeconds READ showSeconds WRITE setShowSeconds NOTIFY showSecondsChanged)
  Q_PROPERTY(bool use24HourFormat READ use24HourFormat WRITE setUse24HourFormat NOTIFY
                 use24HourFormatChanged)
  Q_PROPERTY(bool useNativeDigits READ useNativeDigits WRITE setUseNativeDigits NOTIFY
                 useNativeDigitsChanged)
  Q_PROPERTY(bool showZeroForNoDiff READ showZeroForNoDiff WRITE setShowZeroForNoDiff NOTIFY
                 showZeroForNoDiffChanged)
  Q_PROPERTY(
      QString tagClockMode READ tagClockMode WRITE setTagClockMode NOTIFY tagClockModeChanged)
  Q_PROPERTY(bool alwaysOnTop READ alwaysOnTop WRITE setAlwaysOnTop NOTIFY alwaysOnTopChanged)
  Q_PROPERTY(bool showInSystemTray READ showInSystemTray WRITE setShowInSystemTray NOTIFY
                 showInSystemTrayChanged)
  Q_PROPERTY(bool shouldPreserveWindowPosition READ shouldPreserveWindowPosition WRITE
                 setShouldPreserveWindowPosition NOTIFY shouldPreserveWindowPositionChanged)
  Q_PROPERTY(bool useSystemTimezone READ useSystemTimezone WRITE setUseSystemTimezone NOTIFY
                 useSystemTimezoneChanged)
  Q_PROPERTY(
      int visualDensity READ visualDensity WRITE setVisualDensity NOTIFY visualDensityChanged)
  Q_PROPERTY(bool alwaysShowScrollbars READ alwaysShowScrollbars WRITE setAlwaysShowScrollbars
                 NOTIFY alwaysShowScrollbarsChanged)
  Q_PROPERTY(bool sliderHapticFeedback READ sliderHapticFeedback WRITE setSliderHapticFeedback
                 NOTIFY sliderHapticFeedbackChanged)
  Q_PROPERTY(bool sliderSoundEffects READ sliderSoundEffects WRITE setSliderSoundEffects NOTIFY
                 sliderSoundEffectsChanged)
  Q_PROPERTY(double sliderSoundVolume READ sliderSoundVolume WRITE setSliderSoundVolume NOTIFY
                 sliderSoundVolumeChanged)
  Q_PROPERTY(bool showSolarEvents READ showSolarEvents WRITE setShowSolarEvents NOTIFY
                 showSolarEventsChanged)
  Q_PROPERTY(int sliderSteps READ sliderSteps WRITE setSliderSteps NOTIFY sliderStepsChanged)
  Q_PROPERTY(bool cloudNotifications READ cloudNotifications WRITE setCloudNotifications NOTIFY
                 cloudNotificationsChanged)
  Q_PROPERTY(bool resizableWindow READ resizableWindow WRITE setResizableWindow NOTIFY
                 resizableWindowChanged)
  Q_PROPERTY(bool showUrlBar READ showUrlBar WRITE setShowUrlBar NOTIFY showUrlBarChanged)
  Q_PROPERTY(
      bool useFakePeople READ useFakePeople WRITE setUseFakePeople NOTIFY useFakePeopleChanged)
  Q_PROPERTY(QString detailsReferenceTimezone READ detailsReferenceTimezone WRITE
                 setDetailsReferenceTimezone NOTIFY detailsReferenceTimezoneChanged)
  Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY windowWidthChanged)
  Q_PROPERTY(double windowHeight READ windowHeight WRITE setWindowHeight NOTIFY windowHeightChanged)
  // The stored storage code of the language; empty for the system's language.
  Q_PROPERTY(QString localePreference READ localePreference NOTIFY localePreferenceChanged)
  Q_PROPERTY(bool hasBox READ hasBox NOTIFY boxChanged)

 public:
  // The one the views see.
  static AppSettings* instance();

  void setBox(Box* box);
  // Null when no box is set or when the box has been destroyed, so callers must check it before
  // use.
  Box* box() const { return box_.data(); }
  bool hasBox() const { return box_ != nullptr; }

  // A bound view reads a setting through its getter and reads it again when the NOTIFY signal
  // fires. A new setting therefore needs its property line, getter, setter and signal together.
  bool showSeconds() const;
  // Setters return nothing, so a caller that must know whether a value was stored has to read the
  // property afterwards.
  void setShowSeconds(bool value);
  bool use24HourFormat() const;
  void setUse24HourFormat(bool value);
  bool useNativeDigits() const;
  void setUseNativeDigits(bool value);
  bool showZeroForNoDiff() const;
  void setShowZeroForNoDiff(bool value);
  QString tagClockMode() const;
  void setTagClockMode(const QString& value);
  bool alwaysOnTop() const;
  void setAlwaysOnTop(bool value);
  bool showInSystemTray() const;
  void setShowInSystemTray(bool value);
  bool shouldPreserveWindowPosition() const;
  void setShouldPreserveWindowPosition(bool value);
  bool useSystemTimezone() const;
  void setUseSystemTimezone(bool value);
  int visualDensity() const;
  void setVisualDensity(int value);
  bool alwaysShowScrollbars() const;
  void setAlwaysShowScrollbars(bool value);
  bool sliderHapticFeedback() const;
  void setSliderHapticFeedback(bool value);
  bool sliderSoundEffects() const;
  void setSliderSoundEffects(bool value);
  double sliderSoundVolume() const;
  void setSliderSoundVolume(double value);
  bool showSolarEvents() const;
  void setShowSolarEvents(bool value);
  int sliderSteps() const;
  void setSliderSteps(int value);
  bool cloudNotifications() const;
  void setCloudNotifications(bool value);
  bool resizableWindow() const;
  void setResizableWindow(bool value);
  bool showUrlBar() const;
  void setShowUrlBar(bool value);
  bool useFakePeople() const;
  void setUseFakePeople(bool value);
  QString detailsReferenceTimezone() const;
  void setDetailsReferenceTimezone(const QString& value);
  // Width and height are separate settings, so storing a new size takes two writes. A listener to
  // the first signal can still see the old value of the other one.
  double windowWidth() const;
  void setWindowWidth(double value);
  double windowHeight() const;
  void setWindowHeight(double value);
  // Has no setter, and its property has no WRITE part, so views can show the language but cannot
  // change it through this object.
  QString localePreference() const;

 signals:
  // This is the notify signal of hasBox alone. Views bound to a setting listen to that setting's
  // own signal, so after a change of box they refresh only if those signals are sent as well.
  void boxChanged();
  // Any key of the box, after its own signal.
  void keyChanged(const QString& key);
  // The property signals carry no value, so a receiver calls the getter. As a refused write
  // signals too, a signal does not prove that the value differs from before.
  void showSecondsChanged();
  void use24HourFormatChanged();
  void useNativeDigitsChanged();
  void showZeroForNoDiffChanged();
  void tagClockModeChanged();
  void alwaysOnTopChanged();
  void showInSystemTrayChanged();
  void shouldPreserveWindowPositionChanged();
  void useSystemTimezoneChanged();
  void visualDensityChanged();
  void alwaysShowScrollbarsChanged();
  void sliderHapticFeedbackChanged();
  void sliderSoundEffectsChanged();
  void sliderSoundVolumeChanged();
  void showSolarEventsChanged();
  void sliderStepsChanged();
  void cloudNotificationsChanged();
  void resizableWindowChanged();
  void showUrlBarChanged();
  void useFakePeopleChanged();
  void detailsReferenceTimezoneChanged();
  void windowWidthChanged();
  void windowHeightChanged();
  void localePreferenceChanged();

 private:
  // Private, so code outside the class cannot create a second object; views and C++ code share the
  // one from instance() and its signals.
  explicit AppSettings(QObject* parent = nullptr) : QObject(parent) {}
  // Key and value types are parameters, so settings of different types can share one write path.
  // The signal comes along as a member pointer because a refused write changes nothing in the box,
  // yet the property still has to signal. Only declared here, the template can be instantiated
  // only where its definition is visible.
  template <typename K, typename T>
  void write(const K& key, const T& value, void (AppSettings::*signal)());
  // The key arrives as text and has to be matched to its property's signal at run time. That
  // signal goes out before keyChanged, an order that listeners of keyChanged can rely on.
  void announce(const QString& key);

  // A guarded pointer that does not own the box: it turns null when the box is destroyed, and the
  // properties then read their defaults. The clearing itself sends no signal.
  QPointer<Box> box_;
  // The link to the current box. Overwriting or destroying such a handle does not disconnect it,
  // so it must be cut explicitly before another box is connected, or the old box would go on
  // reporting here.
  QMetaObject::Connection connection_;
};

}  // namespace meridale
