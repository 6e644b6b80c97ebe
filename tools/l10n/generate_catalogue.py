#!/usr/bin/env python3
"""Builds the message catalogue's C++ sources from the locale data files.

Reads app/l10n/data/<locale>.json, checks that the data is complete and consistent, and writes
app/l10n/include/l10n/app_localizations.h and app/l10n/src/catalogue_data.cpp. The outputs are
committed; `--check` fails when they differ from what the data gives, so the two cannot drift.

Data rules:
  * en.json holds every key. A key whose value has parameters declares them in an "@key" entry
    ({"placeholders": [...]}, and "plural": NAME for a plural message, whose value is an object
    of forms zero/one/two/few/many/other). Texts name their parameters as {name}.
  * Each of the other language files holds every key too (the English text where the language
    has no translation of its own), so nothing falls back at run time.
  * A regional file (en_GB.json, zh_Hant.json, ...) holds only the keys it overrides; all other
    texts come from its language.
  * Every text of a key uses exactly the placeholders and marker characters of the English text.

Needs the Python 3 standard library and ICU's Python binding (Debian's python3-icu), whose
plural rules say which plural forms each locale's texts must have.
"""

from __future__ import annotations

import argparse
import functools
import json
import re
import sys
from pathlib import Path

LANGUAGES = [
    "ar", "bn", "ca", "cs", "da", "de", "el", "en", "es", "fi", "fr", "gu", "he", "hi", "hr",
    "hu", "id", "it", "ja", "kn", "ko", "ml", "mr", "ms", "nl", "no", "or", "pa", "pl", "pt",
    "ro", "ru", "sk", "sl", "sv", "ta", "te", "th", "tr", "uk", "ur", "vi", "zh",
]
# Regional locale -> its language.
REGIONAL = {
    "en_AU": "en", "en_CA": "en", "en_GB": "en", "en_IN": "en", "en_US": "en",
    "es_MX": "es", "fr_CA": "fr", "pt_PT": "pt", "zh_Hant": "zh",
}
# Order of the supported locales: English first, then the rest as the settings list them.
SUPPORTED = [
    "en", "ar", "bn", "ca", "cs", "da", "de", "el", "en_AU", "en_CA", "en_GB", "en_IN", "en_US",
    "es", "es_MX", "fi", "fr", "fr_CA", "gu", "he", "hi", "hr", "hu", "id", "it", "ja", "kn",
    "ko", "ml", "mr", "ms", "nl", "no", "or", "pa", "pl", "pt", "pt_PT", "ro", "ru", "sk", "sl",
    "sv", "ta", "te", "th", "tr", "uk", "ur", "vi", "zh", "zh_Hant",
]
# Texts that are the same in every locale.
NEUTRAL_KEYS = [
    "appName", "settingsVersionLabel", "settingsVersionFooter", "settingsAboutVersionWithBuild",
    "remindersTargetTime", "entityCoordinatesExampleOne", "entityCoordinatesHelpSpacing",
    "entityCoordinatesHint", "entityUiAverageMarker", "entityUiMedianMarker",
    "entityUiAverageMedianMarker",
]
# Keys that show, in every locale, the same text as another key.
SAME_TEXT = {
    "commonAddNew": "homeAddNewTooltip", "commonCancel": "homeCancelAction",
    "commonClipboardImageMissing": "authClipboardImageMissing", "commonCustom": "homeSortCustom",
    "commonDismiss": "servicesUiDismiss", "commonEmail": "settingsAboutEmailAction",
    "commonError": "servicesUiError", "commonHome": "homeSystemTitle", "commonName": "homeSortName",
    "commonNext": "onboardingNextAction", "commonReminders": "settingsRemindersTitle",
    "commonSettings": "settingsSystemTitle", "commonShare": "entityUiShare",
    "commonTermsAction": "settingsAboutTermsAction", "commonTimezone": "entityTimezoneLabel",
    "commonTitle": "remindersCardTitleLabel", "commonTryAgain": "onboardingTryAgain",
    "commonUpload": "entityUploadAction", "commonUploadImageError": "entityUiUploadImageError",
}
# Which texts each locale translates. The fully translated languages have their own text for
# every key but the language-neutral ones; the other languages translate only WIDE_KEYS; each
# regional locale overrides exactly its listed keys.
FULL_LANGUAGES = ["ar", "gu", "hi"]
WIDE_KEYS = [
    "notFoundSystemTitle", "notFoundSemanticsLabel", "notFoundEyebrow", "notFoundHeadline",
    "notFoundDescription", "notFoundHomeAction", "settingsNativeDigitsTitle",
    "settingsNativeDigitsDescription", "settingsTimezoneAutoDetectTitle",
    "settingsTimezoneAutoDetectDescription", "settingsTimezoneAutoDetectUnavailable",
    "settingsTimezoneAutoDetectErrorTitle", "settingsTimezoneAutoDetectErrorDescription",
    "settingsTimezoneAutoDetectSystemValue", "settingsTimezoneAutoDetectReportIssue",
    "notificationOpenAction",
]
_BRITISH = [
    "entityColorLabel", "settingsAboutViewLicensesAction", "settingsLicensesTitle",
    "servicesUiUploadCanceled",
    "shellUploadStateCanceled", "onboardingSetupInitError", "authInitializeAppError",
    "shellForceUpdateDescription",
]
REGIONAL_OVERRIDES = {
    "en_AU": [], "en_CA": [], "en_GB": _BRITISH, "en_IN": _BRITISH, "en_US": ["entityUiSearch"],
    "es_MX": ["settingsTimezoneAutoDetectReportIssue"], "fr_CA": [],
    "pt_PT": [
        "settingsNativeDigitsTitle", "settingsNativeDigitsDescription",
        "settingsTimezoneAutoDetectErrorDescription", "settingsTimezoneAutoDetectSystemValue",
        "settingsTimezoneAutoDetectReportIssue", "notFoundDescription",
    ],
    "zh_Hant": [k for k in WIDE_KEYS if k != "notFoundHomeAction"],
}
PLURAL_FORMS = ["zero", "one", "two", "few", "many", "other"]
# Characters the screens look for inside texts (the consent line's link markers).
MARKERS = ["\u0001", "\u0002"]
# Stands for a parameter inside a generated text, followed by the parameter's index digit.
ARG_MARK = "\u001f"
NO_TEXT = 0xFFFF

PLACEHOLDER = re.compile(r"\{([A-Za-z][A-Za-z0-9]*)\}")


class DataError(Exception):
    """The data files break a rule; the message lists every problem found."""


class Key:
    def __init__(self, name: str, placeholders: list[str], plural: str | None):
        self.name = name
        self.placeholders = placeholders
        self.plural = plural

    @property
    def text_params(self) -> list[str]:
        return [p for p in self.placeholders if p != self.plural]

    @property
    def slot_count(self) -> int:
        return len(PLURAL_FORMS) if self.plural else 1


def _load_json(path: Path, problems: list[str]) -> dict | None:
    try:
        with path.open(encoding="utf-8") as f:
            data = json.load(f)
    except FileNotFoundError:
        problems.append(f"{path.name}: file missing")
        return None
    except json.JSONDecodeError as e:
        problems.append(f"{path.name}: not valid JSON: {e}")
        return None
    if not isinstance(data, dict):
        problems.append(f"{path.name}: top level must be an object")
        return None
    return data


def _read_keys(en: dict, problems: list[str]) -> list[Key]:
    keys = []
    for name, value in en.items():
        if name.startswith("@"):
            continue
        meta = en.get("@" + name, {})
        placeholders = meta.get("placeholders", [])
        plural = meta.get("plural")
        if not isinstance(placeholders, list) or not all(isinstance(p, str) for p in placeholders):
            problems.append(f"en.json: @{name}.placeholders must be a list of names")
            continue
        if plural is not None and plural not in placeholders:
            problems.append(f"en.json: @{name}.plural names no placeholder")
            continue
        if plural is None and not isinstance(value, str):
            problems.append(f"en.json: {name} must be a text")
            continue
        keys.append(Key(name, placeholders, plural))
    for name in en:
        if name.startswith("@") and not name.startswith("@@") and name[1:] not in en:
            problems.append(f"en.json: {name} describes no key")
    return keys


def _signature(text: str) -> tuple:
    names = sorted(PLACEHOLDER.findall(text))
    markers = sorted(c for c in text if c in MARKERS)
    return names, markers


def _check_text(where: str, key: Key, text: object, english_sig: tuple | None,
                problems: list[str]) -> None:
    if not isinstance(text, str):
        problems.append(f"{where}: {key.name} must be a text")
        return
    if ARG_MARK in text:
        problems.append(f"{where}: {key.name} holds a reserved control character")
    stripped = PLACEHOLDER.sub("", text)
    if "{" in stripped or "}" in stripped:
        problems.append(f"{where}: {key.name} has a brace that is not a placeholder")
    names, markers = _signature(text)
    for n in names:
        if n not in key.text_params:
            problems.append(f"{where}: {key.name} uses unknown placeholder {{{n}}}")
    if english_sig is not None and (names, markers) != english_sig:
        problems.append(
            f"{where}: {key.name} has placeholders {names} and markers {len(markers)}, "
            f"English has {english_sig[0]} and {len(english_sig[1])}")


def _check_value(where: str, key: Key, value: object, english: object | None,
                 problems: list[str]) -> None:
    if key.plural is None:
        sig = _signature(english) if isinstance(english, str) else None
        _check_text(where, key, value, sig, problems)
        return
    if not isinstance(value, dict):
        problems.append(f"{where}: {key.name} must be an object of plural forms")
        return
    if "other" not in value:
        problems.append(f"{where}: {key.name} has no 'other' form")
    sig = _signature(english["other"]) if isinstance(english, dict) and "other" in english else None
    for form, text in value.items():
        if form not in PLURAL_FORMS:
            problems.append(f"{where}: {key.name} has unknown plural form '{form}'")
            continue
        _check_text(f"{where} [{form}]", key, text, sig, problems)


@functools.cache
def plural_categories(locale: str) -> frozenset[str]:
    """The plural categories ICU's rules of `locale` give numbers."""
    try:
        import icu  # noqa: PLC0415 - only the plural check needs it
    except ImportError as e:
        raise DataError("ICU's Python binding (python3-icu) is needed to check plural forms; "
                        "run scripts/setup") from e
    return frozenset(icu.PluralRules.forLocale(icu.Locale(locale)).getKeywords())


def _holds_english(value: object, english: object) -> bool:
    """Whether `value` is the English text; a plural stand-in may add forms with the English
    'other' text, for the categories its language has and English lacks."""
    if not isinstance(value, dict) or not isinstance(english, dict):
        return value == english
    return all(text == english.get(form, english.get("other")) for form, text in value.items())


def _check_plural_forms(keys: list[Key], resolved: dict[str, dict], problems: list[str]) -> None:
    for locale, values in resolved.items():
        needed = plural_categories(locale)
        for key in keys:
            value = values.get(key.name)
            if key.plural is None or not isinstance(value, dict):
                continue
            missing = sorted(needed - set(value))
            if missing:
                problems.append(f"{locale}: {key.name} lacks the plural forms "
                                f"{', '.join(missing)} that its plural rules use")


def load_catalogue(data_dir: Path) -> tuple[list[Key], dict[str, dict]]:
    """Returns the keys and, per supported locale, the complete map of key -> value."""
    problems: list[str] = []
    en = _load_json(data_dir / "en.json", problems)
    if en is None:
        raise DataError("\n".join(problems))
    keys = _read_keys(en, problems)
    key_names = {k.name for k in keys}
    resolved: dict[str, dict] = {}

    for lang in LANGUAGES:
        data = en if lang == "en" else _load_json(data_dir / f"{lang}.json", problems)
        if data is None:
            continue
        where = f"{lang}.json"
        if data.get("@@locale") != lang:
            problems.append(f"{where}: @@locale must be \"{lang}\"")
        for name in data:
            if not name.startswith("@") and name not in key_names:
                problems.append(f"{where}: unknown key {name}")
            elif name.startswith("@") and not name.startswith("@@") and lang != "en":
                problems.append(f"{where}: {name}: only en.json describes keys")
        values = {}
        for key in keys:
            if key.name in data and lang != "en" and key.name not in NEUTRAL_KEYS:
                own = not _holds_english(data[key.name], en[key.name])
                should = lang in FULL_LANGUAGES or key.name in WIDE_KEYS
                if own != should:
                    problems.append(f"{where}: {key.name} must "
                                    + ("have its own text" if should else "hold the English text"))
            if key.name not in data:
                problems.append(f"{where}: missing key {key.name}")
                continue
            _check_value(where, key, data[key.name], en[key.name], problems)
            values[key.name] = data[key.name]
        resolved[lang] = values

    for region, lang in REGIONAL.items():
        data = _load_json(data_dir / f"{region}.json", problems)
        if data is None or lang not in resolved:
            continue
        where = f"{region}.json"
        if data.get("@@locale") != region:
            problems.append(f"{where}: @@locale must be \"{region}\"")
        values = dict(resolved[lang])
        overridden = sorted(n for n in data if not n.startswith("@"))
        if overridden != sorted(REGIONAL_OVERRIDES[region]):
            problems.append(f"{where}: overrides {overridden}, expected "
                            f"{sorted(REGIONAL_OVERRIDES[region])}")
        for name, value in data.items():
            if name.startswith("@"):
                continue
            key = next((k for k in keys if k.name == name), None)
            if key is None:
                problems.append(f"{where}: unknown key {name}")
                continue
            _check_value(where, key, value, en[name], problems)
            values[name] = value
        resolved[region] = values

    for locale, values in resolved.items():
        for name in NEUTRAL_KEYS:
            if name in values and name in en and values[name] != en[name]:
                problems.append(f"{locale}: {name} must be the same text as in English")
        for name, source in SAME_TEXT.items():
            if name in values and source in values and values[name] != values[source]:
                problems.append(f"{locale}: {name} must be the same text as {source}")

    _check_plural_forms(keys, resolved, problems)

    known = set(LANGUAGES) | set(REGIONAL)
    for path in sorted(data_dir.glob("*.json")):
        if path.stem not in known:
            problems.append(f"{path.name}: not a supported locale")

    if problems:
        raise DataError("\n".join(problems))
    return keys, resolved


# ---- code generation -------------------------------------------------------------------------

def _cpp_string(text: str) -> str:
    out = []
    for ch in text:
        code = ord(ch)
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        elif code < 0x20 or code == 0x7F:
            out.append(f"\\{code:03o}")
        elif ch == "?":
            out.append("\\?")  # no trigraphs
        else:
            out.append(ch)
    return '"' + "".join(out) + '"'


def _encode(key: Key, text: str) -> str:
    params = key.text_params
    return PLACEHOLDER.sub(lambda m: ARG_MARK + chr(ord("0") + params.index(m.group(1))), text)


def _header(keys: list[Key]) -> str:
    lines = [
        "// Generated by tools/l10n/generate_catalogue.py from app/l10n/data/*.json: do not edit.",
        "// clang-format off",
        "#pragma once",
        "",
        "#include <initializer_list>",
        "",
        "#include <QString>",
        "#include <QStringView>",
        "",
        "class QObject;",
        "",
        "namespace meridale {",
        "",
        "namespace l10n_detail {",
        "struct CatalogueTable;",
        "}  // namespace l10n_detail",
        "",
        "// The texts of one supported locale. Immutable and cheap to copy: it holds only its",
        "// locale's table. Parameters are texts the caller has already formatted.",
        "class AppLocalizations {",
        " public:",
        "  explicit AppLocalizations(const l10n_detail::CatalogueTable& table) : table_(&table) {}",
        "",
        "  // \"en\", \"en_GB\", \"zh_Hant\", ...: the locale of the texts, not the one asked for.",
        "  QString localeName() const;",
        "",
        "  // The catalogue of the nearest localisation scope above `context`. Asking where no scope",
        "  // is installed is a programming error and throws std::logic_error.",
        "  static const AppLocalizations& of(const QObject* context);",
        "",
    ]
    slot = 0
    for key in keys:
        if key.plural:
            args = ", ".join(
                ("int " if p == key.plural else "const QString& ") + p for p in key.placeholders)
        elif key.placeholders:
            args = ", ".join("const QString& " + p for p in key.placeholders)
        else:
            args = ""
        lines.append(f"  QString {key.name}({args}) const;")
        slot += key.slot_count
    lines += [
        "",
        f"  static constexpr int kKeyCount = {len(keys)};",
        f"  static constexpr int kSlotCount = {slot};",
        "",
        " private:",
        "  QString text(int slot) const;",
        "  QString message(int slot, std::initializer_list<QStringView> args) const;",
        "  QString plural(int slot, int count, std::initializer_list<QStringView> args) const;",
        "",
        "  const l10n_detail::CatalogueTable* table_;",
        "};",
        "",
        "}  // namespace meridale",
        "",
    ]
    return "\n".join(lines)


def _source(keys: list[Key], resolved: dict[str, dict]) -> str:
    pool: list[str] = []
    index: dict[str, int] = {}

    def intern(text: str) -> int:
        if text not in index:
            index[text] = len(pool)
            pool.append(text)
        return index[text]

    tables: dict[str, list[int]] = {}
    for locale in SUPPORTED:
        slots: list[int] = []
        for key in keys:
            value = resolved[locale][key.name]
            if key.plural:
                for form in PLURAL_FORMS:
                    slots.append(intern(_encode(key, value[form])) if form in value else NO_TEXT)
            else:
                slots.append(intern(_encode(key, value)))
        tables[locale] = slots
    assert len(pool) < NO_TEXT

    out = [
        "// Generated by tools/l10n/generate_catalogue.py from app/l10n/data/*.json: do not edit.",
        "// clang-format off",
        '#include "catalogue_table.h"',
        "",
        "#include <cstdint>",
        "#include <string_view>",
        "",
        "#include <l10n/app_localizations.h>",
        "",
        "namespace meridale {",
        "namespace l10n_detail {",
        "namespace {",
        "",
        "using namespace std::string_view_literals;",
        "",
        "constexpr std::string_view kPool[] = {",
    ]
    out += [f"    {_cpp_string(t)}sv," for t in pool]
    out += ["};", ""]
    for locale in SUPPORTED:
        out.append(f"constexpr std::uint16_t kSlots_{locale}[] = {{")
        row = tables[locale]
        for i in range(0, len(row), 16):
            out.append("    " + ", ".join(str(v) for v in row[i:i + 16]) + ",")
        out += ["};", ""]
    out += [
        "}  // namespace",
        "",
        "const std::string_view* texts() { return kPool; }",
        "",
        "const CatalogueTable kCatalogueTables[] = {",
    ]
    out += [f'    {{"{loc}"sv, kSlots_{loc}}},' for loc in SUPPORTED]
    out += [
        "};",
        f"const int kCatalogueTableCount = {len(SUPPORTED)};",
        "",
        "}  // namespace l10n_detail",
        "",
    ]
    slot = 0
    for key in keys:
        if key.plural:
            params = ", ".join(
                ("int " if p == key.plural else "const QString& ") + p for p in key.placeholders)
            args = ", ".join(key.text_params)
            body = f"return plural({slot}, {key.plural}, {{{args}}});"
        elif key.placeholders:
            params = ", ".join("const QString& " + p for p in key.placeholders)
            body = f"return message({slot}, {{{', '.join(key.placeholders)}}});"
        else:
            params = ""
            body = f"return text({slot});"
        out.append(f"QString AppLocalizations::{key.name}({params}) const {{\n  {body}\n}}")
        slot += key.slot_count
    out += ["", "}  // namespace meridale", ""]
    return "\n".join(out)


def generate(data_dir: Path) -> dict[str, str]:
    keys, resolved = load_catalogue(data_dir)
    return {
        "include/l10n/app_localizations.h": _header(keys),
        "src/catalogue_data.cpp": _source(keys, resolved),
    }


def main(argv: list[str]) -> int:
    root = Path(__file__).resolve().parents[2] / "app" / "l10n"
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="fail when the committed sources differ from the data")
    parser.add_argument("--l10n-dir", type=Path, default=root)
    args = parser.parse_args(argv)
    try:
        outputs = generate(args.l10n_dir / "data")
    except DataError as e:
        print(f"catalogue data is invalid:\n{e}", file=sys.stderr)
        return 2
    stale = []
    for rel, content in outputs.items():
        path = args.l10n_dir / rel
        current = path.read_text(encoding="utf-8") if path.exists() else None
        if current == content:
            continue
        if args.check:
            stale.append(rel)
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(content, encoding="utf-8")
            print(f"wrote {path}")
    if stale:
        print("generated sources are out of date; run tools/l10n/generate_catalogue.py: "
              + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
