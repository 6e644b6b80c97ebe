/*
 * Holds one picked date and time that wheels and typed fields both edit, and keeps the two in
 * step. A wheel's move changes the selection and rewrites the fields; typing that can be read
 * changes the selection and recentres the wheels, while the typed text stays as it is. Both go
 * through setSelected, which also forgets the chosen pass of a repeated hour once the value leaves
 * it. The validator masks the typed text and tells whether it is acceptable.
 */
#include "date_time_picker_state.h"

#include <date/date.h>

#include <box_store/box.h>
#include <l10n/app_locale.h>
#include <l10n/app_localizations.h>
#include <l10n/locale_lookup.h>
#include <l10n/localization_scope.h>
#include <state/view_scope.h>
#include <utils/app_date_format.h>
#include <views/time_view_services.h>

namespace meridale {

namespace {

QVariantMap toMap(const LocalDateTime& t, bool secondPass) {
  return {{"year", t.year}, {"month", t.month},   {"day", t.day},
          {"hour", t.hour}, {"minute", t.minute}, {"secondPass", secondPass}};
}

}  // namespace

void MaskedInputValidator::setKind(Kind kind) {
  if (kind_ == kind) return;
  kind_ = kind;
  emit kindChanged();
  // changed() is how a QValidator tells its input to check the text again, now under the other
  // mask.
  emit changed();
}

const InputMask& MaskedInputValidator::mask() const {
  return kind_ == Date ? InputMask::date() : InputMask::time();
}

QValidator::State MaskedInputValidator::validate(QString& input, int& pos) const {
  input = mask().apply(input, &pos);
  const FieldCheck check = kind_ == Date ? checkDateField(input) : checkTimeField(input);
  // Invalid is never returned, as an input would then refuse the keystroke; a half-typed text
  // stays Intermediate.
  return check == FieldCheck::valid ? Acceptable : Intermediate;
}

DateTimePickerState::DateTimePickerState(QObject* parent) : QObject(parent) {
  setInitial(initial_);
}

void DateTimePickerState::setSettingsBox(Box* settings) {
  settings_ = settings;
  ownSettings_ = true;
  emit settingsChanged();
}

void DateTimePickerState::setZone(std::shared_ptr<const TimeZoneLocation> zone) {
  if (zone_ == zone) return;
  zone_ = std::move(zone);
  emit selectedChanged();
}

bool DateTimePickerState::repeatedHour() const {
  return zone_ && zone_->resolve(selected_).kind == LocalTimeKind::ambiguous;
}

QStringList DateTimePickerState::passTexts() const {
  if (!repeatedHour()) return {};
  // When clocks go back from UTC+2 to UTC+1 at 3:00, 2:30 comes twice: the earlier instant has the
  // offset +2, the later one +1, and the texts follow that order.
  const LocalTimeResolution passes = zone_->resolve(selected_);
  const AppNumberFormat numbers = AppNumberFormat::of(parent(), settings());
  QStringList texts;
  for (const TimePoint instant : {passes.earlier, passes.later})
    texts.append(QStringLiteral("UTC") + numbers.durationClock(zone_->offsetAt(instant)));
  return texts;
}

void DateTimePickerState::choosePass(int pass) {
  // Pass 1 is the second one and counts only in a repeated hour; any other number means the first.
  const bool second = pass == 1 && repeatedHour();
  if (second == secondPass_) return;
  secondPass_ = second;
  emit selectedChanged();
}

Box* DateTimePickerState::settings() const {
  return ownSettings_ ? settings_.data() : viewServices<TimeViewServices>(this).settings.data();
}

bool DateTimePickerState::use24HourFormat() const {
  const Box* box = settings();
  return box && box->getBool(AppDateFormat::kUse24HourFormatKey, false);
}

QVariantMap DateTimePickerState::texts() const {
  const AppLocalizations& t = AppLocalizations::of(parent());
  const AppDateFormat format = dateFormat();
  return {{"pickATime", t.entityUiPickATime()},
          {"cancel", t.homeCancelAction()},
          {"ok", t.entityUiOk()},
          {"day", format.fieldName(AppDateFormat::Field::day)},
          {"hour", format.fieldName(AppDateFormat::Field::hour)},
          {"minute", format.fieldName(AppDateFormat::Field::minute)},
          {"dayPeriod", format.fieldName(AppDateFormat::Field::dayPeriod)}};
}

QVariantMap DateTimePickerState::initialDateTime() const {
  return toMap(initial_, initialSecondPass_);
}

void DateTimePickerState::setInitialDateTime(const QVariantMap& value) {
  LocalDateTime t;
  t.year = value.value("year", 1970).toInt();
  t.month = value.value("month", 1).toInt();
  t.day = value.value("day", 1).toInt();
  t.hour = value.value("hour", 0).toInt();
  t.minute = value.value("minute", 0).toInt();
  setInitial(t, value.value("secondPass", false).toBool());
}

void DateTimePickerState::setInitial(const LocalDateTime& value, bool secondPass) {
  initial_ = value;
  initialSecondPass_ = secondPass;
  emit initialChanged();
  // Set before setSelected, which clears it when the zone shows that the hour is not repeated; set
  // afterwards, it would escape that check.
  secondPass_ = secondPass;
  setSelected(value, true);
  writeFields();
}

QVariantMap DateTimePickerState::selectedDateTime() const {
  return toMap(selected_, secondPass());
}

int DateTimePickerState::dateIndex() const {
  // Row kDaysEachSide is the centre day: with the centre on 30 January, 2 February lies three rows
  // further. dayAt is the inverse.
  const auto days = (selected_.localDays() - wheelCentre_.localDays()).count();
  return static_cast<int>(days) + kDaysEachSide;
}

LocalDateTime DateTimePickerState::dayAt(int index) const {
  const date::year_month_day ymd{wheelCentre_.localDays() + date::days{index - kDaysEachSide}};
  LocalDateTime day = selected_;
  day.year = static_cast<int>(ymd.year());
  day.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  day.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  return day;
}

AppDateFormat DateTimePickerState::dateFormat() const {
  return AppDateFormat::of(parent(), settings());
}

QString DateTimePickerState::dayLabel(int index) const {
  return dateFormat().weekdayMonthDay(dayAt(index));
}

QString DateTimePickerState::hourLabel(int index) const {
  // The 12-hour wheel runs from 1 in row 0 to 12 in row 11, which wheelMoved turns back into an
  // hour.
  return AppNumberFormat::of(parent(), settings()).integer(use24HourFormat() ? index : index + 1);
}

QString DateTimePickerState::minuteLabel(int index) const {
  return AppNumberFormat::of(parent(), settings()).paddedInteger(index);
}

QString DateTimePickerState::periodLabel(int index) const {
  LocalDateTime at = selected_;
  // Sample hours on either side of noon, so the label does not hang on the selected hour.
  at.hour = index == 0 ? 9 : 21;
  at.minute = 0;
  const AppDateFormat twelveHour(dateFormat().localeTag(), false, dateFormat().numberingSystem());
  return twelveHour.dayPeriodSuffix(at).trimmed();
}

void DateTimePickerState::setSelected(const LocalDateTime& value, bool rebuildWheels) {
  selected_ = value;
  // A pass chosen holds while the value stays in a repeated hour: out of it and back is the
  // first pass again.
  if (zone_ && !repeatedHour()) secondPass_ = false;
  // The wheels recentre only for values from elsewhere; doing so on their own move would shift the
  // rows under them.
  if (rebuildWheels) {
    wheelCentre_ = value;
    ++wheelsRevision_;
  }
  emit selectedChanged();
}

void DateTimePickerState::writeFields() {
  dateText_ = dateFieldText(selected_);
  timeText_ = timeFieldText(selected_);
  timeRefused_ = false;
  emit textsChanged();
}

void DateTimePickerState::wheelsChanged(int dayIndex, int hour, int minute) {
  LocalDateTime next = dayAt(dayIndex);
  next.hour = hour;
  next.minute = minute;
  // Wheels that follow the value report it back: nothing changes, typing is kept.
  if (next == selected_) return;
  setSelected(next, false);
  writeFields();
}

void DateTimePickerState::wheelMoved(int wheel, int index) {
  const int pm = selected_.hour >= 12 ? 12 : 0;
  int hour = selected_.hour;
  int minute = selected_.minute;
  int day = dateIndex();
  switch (wheel) {
    case DayWheel:
      day = index;
      break;
    case HourWheel:
      // Row 11 is labelled 12 and gives 0, plus 12 in the afternoon: midnight or noon. Row 0 gives
      // 1 or 13.
      hour = use24HourFormat() ? index : (index + 1) % 12 + pm;
      break;
    case MinuteWheel:
      minute = index;
      break;
    case PeriodWheel:
      // An hour of 15 becomes 3 for row 0 and stays 15 for row 1.
      hour = selected_.hour % 12 + (index == 0 ? 0 : 12);
      break;
    default:
      return;
  }
  // A negative index names no row, so whatever the switch made of it is dropped.
  if (index < 0) return;
  wheelsChanged(day, hour, minute);
}

bool DateTimePickerState::dateEdited(const QString& text) {
  dateText_ = text;
  emit textsChanged();
  // Text that cannot be read stays in the field but leaves the selection and the wheels alone.
  const auto read = withDateField(selected_, text);
  if (!read) return false;
  setSelected(*read, true);
  return true;
}

bool DateTimePickerState::timeEdited(const QString& text) {
  timeText_ = text;
  // Any other verdict clears the flag, as writeFields does when it rewrites the field.
  timeRefused_ = checkTimeField(text) == FieldCheck::refused;
  emit textsChanged();
  const auto read = withTimeField(selected_, text);
  if (!read) return false;
  setSelected(*read, true);
  return true;
}

}  // namespace meridale
