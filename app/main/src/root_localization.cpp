/*
 * Keeps a localisation scope's locale and the application's layout direction in step with a
 * language choice. The choice comes from stored settings or from the controller being followed;
 * both go through apply(), which resolves it to a supported locale, sets the scope and then reads
 * the direction back from the scope's resources.
 */
#include "root_localization.h"

#include <QGuiApplication>

#include "l10n/locale_controller.h"
#include "l10n/locale_lookup.h"
#include "l10n/localizations_delegate.h"

namespace meridale {

RootLocalization::RootLocalization(QObject* covered)
    : QObject(covered), scope_(new LocalizationScope(appLocalizationsDelegates(), covered)) {
  connect(scope_, &LocalizationScope::localeChanged, this,
          [this] { QGuiApplication::setLayoutDirection(direction()); });
}

void RootLocalization::useStoredChoice(const Box* settings) {
  apply(settings ? LocaleController::persistedLocale(*settings) : std::nullopt);
}

void RootLocalization::follow(LocaleController* controller) {
  // Without this, a replaced controller would keep changing the locale; on the first call the
  // connection is empty and nothing happens.
  disconnect(following_);
  controller_ = controller;
  if (controller == nullptr) return;
  following_ = connect(controller, &LocaleController::changed, this, [this] {
    apply(controller_ ? controller_->preference().locale() : std::nullopt);
  });
  apply(controller->preference().locale());
}

Qt::LayoutDirection RootLocalization::direction() const {
  const auto* basics = scope_->resource<WidgetsLocalizations>();
  return basics ? basics->textDirection : Qt::LeftToRight;
}

void RootLocalization::apply(const std::optional<AppLocale>& preferred) {
  scope_->setLocale(resolveAppLocale(preferred));
  // Also when the locale stayed: the first apply sets the direction of a fresh process.
  QGuiApplication::setLayoutDirection(direction());
}

}  // namespace meridale
