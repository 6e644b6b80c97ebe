"""Checks that the catalogue generator refuses incomplete or inconsistent locale data."""

import json
import shutil
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import generate_catalogue as gen  # noqa: E402

DATA = Path(__file__).resolve().parents[2] / "app" / "l10n" / "data"


class GeneratorTest(unittest.TestCase):
    def setUp(self):
        if getattr(self, "dir", None):
            shutil.rmtree(self.dir, ignore_errors=True)
        self.dir = Path(tempfile.mkdtemp())
        for path in DATA.glob("*.json"):
            shutil.copy(path, self.dir / path.name)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def edit(self, locale, change):
        path = self.dir / f"{locale}.json"
        data = json.loads(path.read_text(encoding="utf-8"))
        change(data)
        path.write_text(json.dumps(data, ensure_ascii=False), encoding="utf-8")

    def assertRejected(self, fragment):
        with self.assertRaises(gen.DataError) as ctx:
            gen.load_catalogue(self.dir)
        self.assertIn(fragment, str(ctx.exception))

    def test_the_real_data_is_valid_and_complete(self):
        keys, resolved = gen.load_catalogue(self.dir)
        self.assertEqual(len(keys), 684)
        self.assertEqual(sum(1 for k in keys if k.placeholders), 38)
        self.assertEqual(sorted(resolved), sorted(gen.SUPPORTED))
        self.assertEqual(len(gen.SUPPORTED), 52)

    def test_missing_key_in_any_language_fails(self):
        for locale in ("de", "hi", "zh"):
            with self.subTest(locale=locale):
                self.setUp()
                self.edit(locale, lambda d: d.pop("settingsNativeDigitsTitle"))
                self.assertRejected(f"{locale}.json: missing key settingsNativeDigitsTitle")

    def test_unknown_key_fails(self):
        self.edit("en_GB", lambda d: d.update(entityColourLabel="Colour"))
        self.assertRejected("en_GB.json: unknown key entityColourLabel")

    def test_placeholder_mismatch_fails(self):
        cases = [
            ("ar", "entityEditSystemTitle", "تعديل {nom}", "unknown placeholder {nom}"),
            ("gu", "remindersFiresAt", "સમય", "has placeholders []"),
            ("es_MX", "settingsTimezoneAutoDetectReportIssue", "{value}", "unknown placeholder"),
            ("pt_PT", "settingsTimezoneAutoDetectSystemValue", "Sistema: {value} {value}",
             "has placeholders ['value', 'value']"),
            ("hi", "authEmailFormConsent", "\u0001 \u0001", "markers 2, English has [] and 2"),
            ("fr", "notFoundHeadline", "Mauvaise {heure", "brace that is not a placeholder"),
        ]
        for locale, key, text, fragment in cases:
            with self.subTest(locale=locale, key=key):
                self.setUp()
                self.edit(locale, lambda d: d.update({key: text}))
                self.assertRejected(fragment)

    def test_plural_forms_are_checked(self):
        self.edit("ar", lambda d: d["entityTagCount"].pop("other"))
        self.assertRejected("ar.json: entityTagCount has no 'other' form")
        self.setUp()
        self.edit("hi", lambda d: d["entityTagCount"].update(several="{countText}"))
        self.assertRejected("unknown plural form 'several'")
        self.setUp()
        self.edit("ar", lambda d: d["entityTagCount"].update(few="وسوم"))
        self.assertRejected("ar.json [few]: entityTagCount has placeholders []")
        self.setUp()
        self.edit("de", lambda d: d.update(entityTagCount="{countText} Tags"))
        self.assertRejected("de.json: entityTagCount must be an object of plural forms")

    def test_plural_forms_follow_the_locales_plural_rules(self):
        cases = [
            # Arabic without the forms its language needs.
            ("ar", lambda d: [d["entityTagCount"].pop(f) for f in ("two", "few", "many")],
             "ar: entityTagCount lacks the plural forms few, many, two"),
            # English stand-in texts still need every form of the file's own language.
            ("ru", lambda d: d["entityUiTimezoneCount"].pop("many"),
             "ru: entityUiTimezoneCount lacks the plural forms many"),
            ("sl", lambda d: d["entityTagCount"].pop("two"),
             "sl: entityTagCount lacks the plural forms two"),
        ]
        for locale, change, fragment in cases:
            with self.subTest(locale=locale):
                self.setUp()
                self.edit(locale, change)
                self.assertRejected(fragment)

    def test_every_locale_has_the_plural_forms_of_its_rules(self):
        _, resolved = gen.load_catalogue(self.dir)
        for locale in ("ar", "ru", "pl", "fr", "pt_PT", "he"):
            with self.subTest(locale=locale):
                forms = set(resolved[locale]["entityTagCount"])
                self.assertLessEqual(gen.plural_categories(locale), forms)

    def test_language_neutral_texts_must_match_english(self):
        self.edit("hi", lambda d: d.update(appName="मेरिडेल"))
        self.assertRejected("hi: appName must be the same text as in English")

    def test_shared_texts_must_match_their_source(self):
        self.edit("gu", lambda d: d.update(commonCancel="cancel"))
        self.assertRejected("gu: commonCancel must be the same text as homeCancelAction")

    def test_coverage_rule_is_enforced(self):
        en = json.loads((DATA / "en.json").read_text(encoding="utf-8"))
        cases = [
            ("hi", "entityUiOk", en["entityUiOk"], "hi.json: entityUiOk must have its own text"),
            ("ja", "entityUiOk", "了解", "ja.json: entityUiOk must hold the English text"),
            ("de", "notFoundEyebrow", en["notFoundEyebrow"],
             "de.json: notFoundEyebrow must have its own text"),
            ("fr_CA", "entityUiOk", "OK", "fr_CA.json: overrides ['entityUiOk'], expected []"),
        ]
        for locale, key, text, fragment in cases:
            with self.subTest(locale=locale, key=key):
                self.setUp()
                self.edit(locale, lambda d: d.update({key: text}))
                self.assertRejected(fragment)

    def test_missing_locale_file_fails(self):
        (self.dir / "uk.json").unlink()
        self.assertRejected("uk.json: file missing")

    def test_generated_sources_are_deterministic(self):
        first = gen.generate(self.dir)
        self.assertEqual(first, gen.generate(self.dir))
        self.assertIn("QString entityTagCount(int count, const QString& countText) const;",
                      first["include/l10n/app_localizations.h"])


if __name__ == "__main__":
    unittest.main()
