#pragma once

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>

#include <memory>
#include <optional>

#include <utils/app_date_format.h>
#include <utils/wall_clock/wall_clock.h>

#include "card/clock_texts.h"

namespace meridale {

class Box;

// The texts of a live clock: the shown time (the fixed time, else the wall clock's) in a zone,
// with seconds and the day period as the preferences say, and a date line marked when its day
// differs from the viewer's. Follows the wall clock of its mode (seconds when "show_seconds")
// while it has no fixed time and its item is shown; any settings change takes effect at once.
class ClockWidgetState : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  // The clock's item: the clock follows the wall clock only while it is visible.
  Q_PROPERTY(QQuickItem* item READ item WRITE setItem NOTIFY inputsChanged FINAL)
  // An IANA zone; empty: the wall clock's own (the device's) unless a zone was given from C++.
  Q_PROPERTY(QString timeZone READ timeZone WRITE setTimeZone NOTIFY inputsChanged FINAL)
  // Invalid: now.
  Q_PROPERTY(QDateTime fixedTime READ fixedTime WRITE setFixedTime NOTIFY inputsChanged FINAL)
  Q_PROPERTY(bool showDate READ showDate WRITE setShowDate NOTIFY inputsChanged FINAL)
  Q_PROPERTY(bool markOtherDay READ markOtherDay WRITE setMarkOtherDay NOTIFY inputsChanged FINAL)
  // The time's texts and the date's tell their changes apart: a scrub's step moves the time,
  // the date only as it passes midnight.
  Q_PROPERTY(QString timeText READ timeText NOTIFY timeTextsChanged FINAL)
  Q_PROPERTY(QString secondsText READ secondsText NOTIFY timeTextsChanged FINAL)
  Q_PROPERTY(QString dayPeriodText READ dayPeriodText NOTIFY timeTextsChanged FINAL)
  // The seconds and the day period as the time's line writes them after it, with their own
  // change: a scrub's step moves the time and mostly leaves them as they are.
  Q_PROPERTY(QString suffixText READ suffixText NOTIFY suffixTextChanged FINAL)
  Q_PROPERTY(QString dateText READ dateText NOTIFY dateTextsChanged FINAL)
  Q_PROPERTY(bool otherDay READ otherDay NOTIFY dateTextsChanged FINAL)
  // The clock as a screen reader says it: the time, the day period and the date, the empty ones
  // left out, a space between.
  Q_PROPERTY(QString spokenText READ spokenText NOTIFY spokenTextChanged FINAL)
  Q_PROPERTY(bool following READ following NOTIFY followingChanged FINAL)

 public:
  explicit ClockWidgetState(QObject* parent = nullptr);
  ~ClockWidgetState() override;

  void setSettingsBox(Box* settings);
  void setWallClocks(WallClocks& clocks);
  // A zone that is not a database name (a fixed offset); overrides `timeZone`.
  void setZoneLocation(std::shared_ptr<const TimeZoneLocation> location);

  void classBegin() override {}
  void componentComplete() override;

  QQuickItem* item() const { return item_; }
  void setItem(QQuickItem* item);
  QString timeZone() const { return timeZone_; }
  void setTimeZone(const QString& value);
  QDateTime fixedTime() const { return fixedTime_; }
  void setFixedTime(const QDateTime& value);
  bool showDate() const { return showDate_; }
  void setShowDate(bool value);
  bool markOtherDay() const { return markOtherDay_; }
  void setMarkOtherDay(bool value);

  QString timeText() const { return texts_.time; }
  QString secondsText() const { return texts_.seconds; }
  QString dayPeriodText() const { return texts_.dayPeriod; }
  QString dateText() const { return texts_.date; }
  bool otherDay() const { return texts_.otherDay; }
  QString spokenText() const { return spoken_; }
  QString suffixText() const { return suffix_; }
  bool following() const { return attached_ != nullptr; }
  WallClockMode mode() const;

  void rebuild();

 signals:
  void inputsChanged();
  void timeTextsChanged();
  void dateTextsChanged();
  void spokenTextChanged();
  void suffixTextChanged();
  void followingChanged();

 private:
  Box* settings() const;
  WallClocks& clocks() const;
  void listenSettings();
  // Listens to the wall clock of the mode exactly while live and shown; true when that changed
  // (and the texts were worked out again).
  bool syncClock();

  QPointer<QQuickItem> item_;
  QString timeZone_;
  std::shared_ptr<const TimeZoneLocation> zone_;
  std::shared_ptr<const TimeZoneLocation> givenZone_;
  QDateTime fixedTime_;
  bool showDate_ = false;
  bool markOtherDay_ = false;
  bool complete_ = false;
  QPointer<Box> settings_;
  bool ownSettings_ = false;
  QMetaObject::Connection settingsConnection_;
  QMetaObject::Connection scopeConnection_;
  QMetaObject::Connection visibleConnection_;
  QMetaObject::Connection windowConnection_;
  QMetaObject::Connection windowVisibility_;
  WallClocks* clocks_ = nullptr;
  WallClock* attached_ = nullptr;
  WallClock::ListenerId listener_ = 0;
  ClockTexts texts_;
  // The dates' format for the settings and the scope's locale, and whether the settings show
  // seconds, looked up again only after either changed (or the clock's item), not at every new
  // time.
  std::optional<AppDateFormat> format_;
  bool showSeconds_ = false;
  QString spoken_;
  QString suffix_;
};

}  // namespace meridale
