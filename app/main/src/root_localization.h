#pragma once

#include <QObject>
#include <QPointer>

#include "l10n/localization_scope.h"

namespace meridale {

class Box;
class LocaleController;

// The localisation scope at the root of the view tree. Its locale is the language the user chose,
// or the system's languages resolved against the supported ones for "system"; every view below
// finds its texts, number and date formats through it. The application's layout direction
// follows the scope's locale, so a right-to-left language mirrors every page at once.
class RootLocalization : public QObject {
  Q_OBJECT

 public:
  // The scope covers `covered` (the window's content item) and everything below it: the root
  // view, and the overlays and searches made over the whole window.
  explicit RootLocalization(QObject* covered);

  LocalizationScope* scope() const { return scope_; }

  // Before the controller exists (and for the start-up failure view): the choice stored in
  // `settings`, or the system's languages without a box.
  void useStoredChoice(const Box* settings);
  // From now on the locale follows the controller's choice; nullptr keeps the current locale.
  void follow(LocaleController* controller);

  Qt::LayoutDirection direction() const;

 private:
  void apply(const std::optional<AppLocale>& preferred);

  LocalizationScope* scope_;
  QPointer<LocaleController> controller_;
  QMetaObject::Connection following_;
};

}  // namespace meridale
