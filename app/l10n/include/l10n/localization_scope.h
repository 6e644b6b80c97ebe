#pragma once

#include <map>
#include <memory>
#include <optional>
#include <typeindex>
#include <vector>

#include <QObject>

#include "l10n/app_locale.h"
#include "l10n/localizations_delegate.h"

namespace meridale {

// Holds the localised resources of one locale for every object below it in the parent chain.
// Views find it with `of`; a change of locale loads the resources again and says so.
class LocalizationScope : public QObject {
  Q_OBJECT

 public:
  explicit LocalizationScope(std::vector<std::shared_ptr<const LocalizationsDelegate>> delegates,
                             QObject* parent = nullptr);

  // Loads every supporting delegate's resource for `locale`; the same locale again loads
  // nothing.
  void setLocale(const AppLocale& locale);
  const std::optional<AppLocale>& locale() const { return locale_; }

  // The loaded resource of that kind, or nullptr when no delegate supported the locale.
  template <typename Resource>
  const Resource* resource() const {
    auto it = resources_.find(typeid(Resource));
    return it == resources_.end() ? nullptr : static_cast<const Resource*>(it->second.get());
  }

  // The nearest scope at or above `context` along the object parents (an item without one
  // continues through its visual parent), or nullptr. A scope covers its own children and, as
  // a child itself, its parent and everything below that.
  static LocalizationScope* of(const QObject* context);

 signals:
  void localeChanged();

 private:
  std::vector<std::shared_ptr<const LocalizationsDelegate>> delegates_;
  std::optional<AppLocale> locale_;
  std::map<std::type_index, std::shared_ptr<const void>> resources_;
};

}  // namespace meridale
