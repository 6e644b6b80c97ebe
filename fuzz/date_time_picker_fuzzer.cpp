// Text typed or pasted into the date-time picker's date and time fields. The first byte picks
// the field, the rest is the text (UTF-8). The mask keeps only what its positions accept and
// never grows past itself; applying it again changes nothing; a complete field reads to a real
// date or time whose own field text reads back to the same value.
#include <card/picker_input.h>

#include <QString>

#include "fuzz_support.h"

using namespace meridale;

namespace {

void checkMask(const InputMask& mask, const QString& text, int cursor) {
  int moved = cursor;
  const QString out = mask.apply(text, &moved);
  const std::string shown = out.toStdString();
  fuzz::check(out.size() <= mask.length(), "the mask grew past its length", shown);
  fuzz::check(moved >= 0 && moved <= out.size(), "the cursor left the text", shown);
  fuzz::check(mask.apply(out) == out, "applying the mask twice changed the text", shown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const bool dateField = (data[0] & 1) == 0;
  const int cursor = static_cast<int>(data[1]) - 8;  // a few before the start, or anywhere
  const std::string_view input = fuzz::text(data + 2, size - 2);
  const QString typed = QString::fromUtf8(input.data(), static_cast<qsizetype>(input.size()));
  const LocalDateTime selected{.year = 2025, .month = 3, .day = 7, .hour = 9, .minute = 15};

  if (dateField) {
    checkMask(InputMask::date(), typed, cursor);
    const QString field = InputMask::date().apply(typed);
    const FieldCheck check = checkDateField(field);
    fuzz::check(check != FieldCheck::refused, "a date field refused", field.toStdString());
    const std::optional<LocalDateTime> read = withDateField(selected, field);
    fuzz::check(read.has_value() == (check == FieldCheck::valid), "a complete date unread",
                field.toStdString());
    if (!read) return 0;
    fuzz::check(read->month >= 1 && read->month <= 12 && read->day >= 1 && read->day <= 31,
                "a date out of range", field.toStdString());
    fuzz::check(read->hour == selected.hour && read->minute == selected.minute,
                "a date field changed the time", field.toStdString());
    // Years before 0 or past 9999 have no four-digit field to show them in.
    if (read->year < 0 || read->year > 9999) return 0;
    const QString shown = dateFieldText(*read);
    fuzz::check(withDateField(selected, shown) == read, "a shown date reads back otherwise",
                shown.toStdString());
  } else {
    checkMask(InputMask::time(), typed, cursor);
    const QString field = InputMask::time().apply(typed);
    const FieldCheck check = checkTimeField(field);
    const std::optional<LocalDateTime> read = withTimeField(selected, field);
    fuzz::check(read.has_value() == (check == FieldCheck::valid), "a valid time unread",
                field.toStdString());
    if (!read) return 0;
    fuzz::check(read->hour >= 0 && read->hour <= 23 && read->minute >= 0 && read->minute <= 59,
                "a time out of range", field.toStdString());
    fuzz::check(
        read->year == selected.year && read->month == selected.month && read->day == selected.day,
        "a time field changed the date", field.toStdString());
    const QString shown = timeFieldText(*read);
    fuzz::check(withTimeField(selected, shown) == read, "a shown time reads back otherwise",
                shown.toStdString());
  }
  return 0;
}
