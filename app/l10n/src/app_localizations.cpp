/*
 * Turns a catalogue table and a slot number into display text. The texts lie in one shared pool
 * and a table holds only indexes into it, so each lookup goes from slot to index to text. Plain
 * messages stop there, message() also fills in arguments, and plural() picks one of six adjacent
 * slots from the count before handing it to message(). of() finds the catalogue for an object
 * through its localisation scope and throws when there is none.
 */
#include <l10n/app_localizations.h>

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include <unicode/locid.h>
#include <unicode/plurrule.h>

#include "catalogue_table.h"
#include "l10n/localization_scope.h"

namespace meridale {
namespace {

using l10n_detail::kArgumentMark;
using l10n_detail::kNoText;

// The values are offsets from a plural key's first slot, so their order must match the order of
// the six slots in the tables.
enum PluralForm { kZero, kOne, kTwo, kFew, kMany, kOther };

// CLDR plural category of `count` in the catalogue's locale; rules are built once per locale.
std::string pluralCategory(std::string_view localeName, int count) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<icu::PluralRules>, std::less<>> rules;
  std::lock_guard lock(mutex);
  auto it = rules.find(localeName);
  if (it == rules.end()) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> made(
        icu::PluralRules::forLocale(icu::Locale(std::string(localeName).c_str()), status));
    // A failure is not stored, so the next call tries again. "other" leads plural() to the form it
    // uses as its last resort.
    if (U_FAILURE(status) || !made) return "other";
    it = rules.emplace(std::string(localeName), std::move(made)).first;
  }
  std::string category;
  it->second->select(static_cast<int32_t>(count)).toUTF8String(category);
  return category;
}

}  // namespace

QString AppLocalizations::localeName() const {
  return QString::fromUtf8(table_->localeName.data(),
                           static_cast<qsizetype>(table_->localeName.size()));
}

QString AppLocalizations::text(int slot) const {
  const std::string_view s = l10n_detail::texts()[table_->textIndex[slot]];
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString AppLocalizations::message(int slot, std::initializer_list<QStringView> args) const {
  const std::string_view s = l10n_detail::texts()[table_->textIndex[slot]];
  QString out;
  out.reserve(static_cast<qsizetype>(s.size()) + 32);
  std::size_t pieceStart = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The mark is an ASCII byte, which cannot occur inside a multi-byte UTF-8 sequence, so each
    // piece between marks decodes whole. A mark at the very end has no digit after it and stays in
    // the text.
    if (s[i] != kArgumentMark || i + 1 >= s.size()) continue;
    out += QString::fromUtf8(s.data() + pieceStart, static_cast<qsizetype>(i - pieceStart));
    const std::size_t arg = static_cast<std::size_t>(s[i + 1] - '0');
    // A number beyond the given arguments drops the placeholder. A byte below '0' wraps round to a
    // huge index and is dropped the same way.
    if (arg < args.size()) out += *(args.begin() + arg);
    ++i;
    pieceStart = i + 1;
  }
  out += QString::fromUtf8(s.data() + pieceStart, static_cast<qsizetype>(s.size() - pieceStart));
  return out;
}

QString AppLocalizations::plural(int slot, int count,
                                 std::initializer_list<QStringView> args) const {
  const auto has = [&](PluralForm form) { return table_->textIndex[slot + form] != kNoText; };
  const auto form = [&]() -> PluralForm {
    // Exact counts go before the locale's rules: English rules put 0 under "other", yet a zero
    // text is used if the key has one.
    if (count == 0 && has(kZero)) return kZero;
    if (count == 1 && has(kOne)) return kOne;
    if (count == 2 && has(kTwo)) return kTwo;
    const std::string category = pluralCategory(table_->localeName, count);
    if (category == "zero" && has(kZero)) return kZero;
    if (category == "one" && has(kOne)) return kOne;
    if (category == "two") return has(kTwo) ? kTwo : has(kFew) ? kFew : kOther;
    if (category == "few" && has(kFew)) return kFew;
    if (category == "many" && has(kMany)) return kMany;
    // Returned without a check, so each plural key needs an "other" text.
    return kOther;
  }();
  return message(slot + form, args);
}

const AppLocalizations& AppLocalizations::of(const QObject* context) {
  const LocalizationScope* scope = LocalizationScope::of(context);
  const AppLocalizations* catalogue = scope ? scope->resource<AppLocalizations>() : nullptr;
  if (!catalogue)
    throw std::logic_error("AppLocalizations.of: no localisation scope with a catalogue above");
  return *catalogue;
}

}  // namespace meridale
