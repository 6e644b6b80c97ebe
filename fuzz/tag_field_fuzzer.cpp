// Two edits typed into the tag field, one after the other. The input is the first edit's text,
// a zero byte and the second's; the last two bytes place the second edit's selection. Whatever is
// typed or pasted, the field holds at most 30 characters of a-z, 0-9 and single dashes, its
// selection stays inside the text, and a value the field already holds comes back unchanged.
#include <entity/tag_input.h>

#include <algorithm>
#include <string_view>

#include "fuzz_support.h"

using namespace meridale;

namespace {

void checkHeld(const TagFieldValue& value, std::string_view input) {
  fuzz::check(value.text.size() <= kMaxTagLength, "more than 30 characters", input);
  const bool allowed = std::all_of(value.text.begin(), value.text.end(), [](QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-';
  });
  fuzz::check(allowed, "a character a tag cannot hold", input);
  fuzz::check(!value.text.contains(QStringLiteral("--")), "a run of dashes", input);
  for (const int position : {value.selectionBase, value.selectionExtent}) {
    fuzz::check(position >= 0 && position <= value.text.size(), "a selection outside the text",
                input);
  }
  fuzz::check(applyTagFieldEdit(value, value) == value, "a held value changed by itself", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view input = fuzz::text(data, size);
  const int base = data[size - 2] % 40;
  const int extent = data[size - 1] % 40;
  const std::string_view edits = input.substr(0, size - 2);
  const std::size_t zero = edits.find('\0');
  const std::string_view first = edits.substr(0, zero);
  const std::string_view second =
      zero == std::string_view::npos ? std::string_view() : edits.substr(zero + 1);
  const auto text = [](std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  };

  const QString firstText = text(first);
  const TagFieldValue held = applyTagFieldEdit(
      {}, {firstText, static_cast<int>(firstText.size()), static_cast<int>(firstText.size())});
  checkHeld(held, input);
  const TagFieldValue next = applyTagFieldEdit(held, {text(second), base, extent});
  checkHeld(next, input);
  return 0;
}
