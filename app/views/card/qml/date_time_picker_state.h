#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QValidator>
#include <QVariantMap>

#include <memory>

#include <core/time/local_date_time.h>
#include <core/time/time_zone_location.h>
#include <utils/app_date_format.h>

#include "card/picker_input.h"

namespace meridale {

class Box;

// The validator of a masked field: what the mask refuses never enters, literals are written
// in, letters come out in upper case. A complete text is acceptable when it reads; a complete
// time with an hour past 12 stays intermediate (the field shows its error look).
class MaskedInputValidator : public QValidator {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY kindChanged)

 public:
  enum Kind { Date, Time };
  Q_ENUM(Kind)

  explicit MaskedInputValidator(QObject* parent = nullptr) : QValidator(parent) {}
  Kind kind() const { return kind_; }
  void setKind(Kind kind);
  State validate(QString& input, int& pos) const override;

 signals:
  void kindChanged();

 private:
  const InputMask& mask() const;
  Kind kind_ = Date;
};

// The date-time picker's value and its three views of it: the wheels (date, hour, minute and,
// in 12-hour form, the day period) and the two masked fields. A wheel change rewrites both
// fields; a completed field changes the value and turns the wheels to it. In the zone it is
// given, a reading the clocks pass twice (the hour after they are turned back) has its two
// passes to choose from, told apart by their offsets from UTC; the first unless chosen.
class DateTimePickerState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // {year, month, day, hour, minute, secondPass}: where the picker opens.
  Q_PROPERTY(QVariantMap initialDateTime READ initialDateTime WRITE setInitialDateTime NOTIFY
                 initialChanged)
  Q_PROPERTY(QVariantMap selectedDateTime READ selectedDateTime NOTIFY selectedChanged)
  Q_PROPERTY(QString dateText READ dateText NOTIFY textsChanged)
  Q_PROPERTY(QString timeText READ timeText NOTIFY textsChanged)
  Q_PROPERTY(bool timeRefused READ timeRefused NOTIFY textsChanged)
  // Bumped whenever a field sets the value: the wheels are built again around it.
  Q_PROPERTY(int wheelsRevision READ wheelsRevision NOTIFY selectedChanged)
  Q_PROPERTY(bool use24HourFormat READ use24HourFormat NOTIFY settingsChanged)
  // The date wheel: days around the value it was built on; `dateIndex` is the value's day.
  Q_PROPERTY(int dayCount READ dayCount CONSTANT)
  Q_PROPERTY(int dateIndex READ dateIndex NOTIFY selectedChanged)
  Q_PROPERTY(int hour READ hour NOTIFY selectedChanged)
  Q_PROPERTY(int minute READ minute NOTIFY selectedChanged)
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
  // Whether the value's reading comes round twice in the zone; then the texts of its two passes
  // ("UTC-4:00", "UTC-5:00") and whether the second is chosen.
  Q_PROPERTY(bool repeatedHour READ repeatedHour NOTIFY selectedChanged)
  Q_PROPERTY(QStringList passTexts READ passTexts NOTIFY selectedChanged)
  Q_PROPERTY(bool secondPass READ secondPass NOTIFY selectedChanged)

 public:
  // The date wheel reaches this many days either side of the day it is built on.
  static constexpr int kDaysEachSide = 366;

  explicit DateTimePickerState(QObject* parent = nullptr);

  void setSettingsBox(Box* settings);
  // The zone the value is read in; none: every reading is one instant.
  void setZone(std::shared_ptr<const TimeZoneLocation> zone);

  QVariantMap initialDateTime() const;
  void setInitialDateTime(const QVariantMap& value);
  void setInitial(const LocalDateTime& value, bool secondPass = false);
  QVariantMap selectedDateTime() const;
  const LocalDateTime& selected() const { return selected_; }
  QString dateText() const { return dateText_; }
  QString timeText() const { return timeText_; }
  bool timeRefused() const { return timeRefused_; }
  int wheelsRevision() const { return wheelsRevision_; }
  bool use24HourFormat() const;
  int dayCount() const { return 2 * kDaysEachSide + 1; }
  int dateIndex() const;
  int hour() const { return selected_.hour; }
  int minute() const { return selected_.minute; }
  QVariantMap texts() const;
  bool repeatedHour() const;
  QStringList passTexts() const;
  bool secondPass() const { return secondPass_ && repeatedHour(); }
  // Chooses the first (0) or the second (1) pass of a repeated reading.
  Q_INVOKABLE void choosePass(int pass);

  // The label of a row of the date wheel ("Tue, Jan 7").
  Q_INVOKABLE QString dayLabel(int index) const;
  // The rows of the hour wheel (0–23, or 1–12 at row 0–11 in 12-hour form), the minute wheel
  // ("05") and the day-period wheel (0 AM, 1 PM), in the user's language and digits.
  Q_INVOKABLE QString hourLabel(int index) const;
  Q_INVOKABLE QString minuteLabel(int index) const;
  Q_INVOKABLE QString periodLabel(int index) const;
  // The wheels moved: the day row, the hour (0–23) and the minute.
  Q_INVOKABLE void wheelsChanged(int dayIndex, int hour, int minute);
  // One wheel moved to a row: the day; the hour (0–23, or 1–12 at row 0–11 in 12-hour form);
  // the minute; the day period (0 AM, 1 PM). A wheel turned to the value it shows changes
  // nothing, so wheels that follow the value never fight it.
  enum Wheel { DayWheel, HourWheel, MinuteWheel, PeriodWheel };
  Q_ENUM(Wheel)
  Q_INVOKABLE void wheelMoved(int wheel, int index);
  // A field was edited; true once it is complete and read (the focus moves on).
  Q_INVOKABLE bool dateEdited(const QString& text);
  Q_INVOKABLE bool timeEdited(const QString& text);

 signals:
  void initialChanged();
  void selectedChanged();
  void textsChanged();
  void settingsChanged();

 private:
  Box* settings() const;
  // The language of the scope the picker is shown in, with the user's clock and digits.
  AppDateFormat dateFormat() const;
  void setSelected(const LocalDateTime& value, bool rebuildWheels);
  void writeFields();
  LocalDateTime dayAt(int index) const;

  LocalDateTime initial_;
  bool initialSecondPass_ = false;
  LocalDateTime selected_;
  // The day the date wheel was built on.
  LocalDateTime wheelCentre_;
  QString dateText_;
  QString timeText_;
  bool timeRefused_ = false;
  int wheelsRevision_ = 0;
  QPointer<Box> settings_;
  std::shared_ptr<const TimeZoneLocation> zone_;
  // Kept while the value stays in a repeated reading; any other value clears it.
  bool secondPass_ = false;
  bool ownSettings_ = false;
};

}  // namespace meridale
