#pragma once

#include <memory>
#include <typeindex>
#include <vector>

#include <QLocale>
#include <Qt>

#include "l10n/app_locale.h"
#include "l10n/app_localizations.h"

namespace meridale {

// Supplies one kind of localised resource to a localisation scope. Loading is synchronous:
// every resource here is built from constant data.
class LocalizationsDelegate {
 public:
  virtual ~LocalizationsDelegate() = default;
  // The kind of resource; the scope keeps the first supporting delegate of each kind.
  virtual std::type_index type() const = 0;
  virtual bool isSupported(const AppLocale& locale) const = 0;
  virtual std::shared_ptr<const void> load(const AppLocale& locale) const = 0;
  // Whether a scope handed this delegate in place of `old` must load again.
  virtual bool shouldReload(const LocalizationsDelegate& old) const = 0;
};

template <typename Resource>
class TypedLocalizationsDelegate : public LocalizationsDelegate {
 public:
  std::type_index type() const final { return typeid(Resource); }
  std::shared_ptr<const void> load(const AppLocale& locale) const final {
    return loadResource(locale);
  }
  virtual std::shared_ptr<const Resource> loadResource(const AppLocale& locale) const = 0;
};

// The message catalogue's delegate: any locale whose language the catalogue has.
class AppLocalizationsDelegate final : public TypedLocalizationsDelegate<AppLocalizations> {
 public:
  bool isSupported(const AppLocale& locale) const override;
  std::shared_ptr<const AppLocalizations> loadResource(const AppLocale& locale) const override;
  bool shouldReload(const LocalizationsDelegate&) const override { return false; }
};

// Whether text in this script is shaped across its letters: cursive scripts join each letter to
// the next (Arabic, Syriac), and the Brahmic scripts build conjuncts and run a head line through
// a word (Devanagari, Gujarati, ...). Spacing such text letter by letter tears those shapes
// apart, so it is set with its letters close; scripts of separate letters (Latin, Hebrew,
// Cyrillic, the CJK scripts) may be spaced.
bool scriptJoinsLetters(QLocale::Script script);

// The toolkit's own localised basics: text direction, whether the language's script joins its
// letters, and the locale for its stock controls.
struct WidgetsLocalizations {
  QLocale locale;
  Qt::LayoutDirection textDirection = Qt::LeftToRight;
  bool joinedScript = false;
};

class WidgetsLocalizationsDelegate final : public TypedLocalizationsDelegate<WidgetsLocalizations> {
 public:
  bool isSupported(const AppLocale&) const override { return true; }
  std::shared_ptr<const WidgetsLocalizations> loadResource(const AppLocale& locale) const override;
  bool shouldReload(const LocalizationsDelegate&) const override { return false; }
};

// The delegates the root view installs, in order: the catalogue, the sign-in kit's labels,
// then the toolkit's basics. Built once.
const std::vector<std::shared_ptr<const LocalizationsDelegate>>& appLocalizationsDelegates();

}  // namespace meridale
