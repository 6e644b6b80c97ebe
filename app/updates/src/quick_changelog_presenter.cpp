/*
 * Shows release notes, or an error about them, as QML views over the application's root view. Both
 * methods first need a root that sits in a window and has a QML engine, and do nothing without
 * one. They look up the translated texts, hand them to a view made by `createView`, and then tie
 * the view's lifetime to what is on screen. The notes return at once, while the error is a
 * coroutine that ends when its dialog closes.
 */
#include "updates/quick_changelog_presenter.h"

#include <QCoroFuture>
#include <QPromise>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <limits>
#include <memory>

#include <l10n/app_localizations.h>
#include <l10n/locale_lookup.h>
#include <l10n/localization_scope.h>
#include <tazel_logger/tazel_logger.h>
#include <utils/app_date_format.h>
#include <utils/app_number_format.h>

namespace meridale {

namespace {

AppLocalizations catalogueOf(const QQuickItem* root) {
  return AppLocalizations::of(root);
}

// Made in the root view's engine, so the views find the application's module.
QObject* createView(QQuickItem* root, const char* file, const QVariantMap& properties) {
  QQmlEngine* engine = qmlEngine(root);
  if (engine == nullptr) return nullptr;
  QQmlComponent component(engine,
                          QUrl(QStringLiteral("qrc:/qt/qml/Meridale/") + QLatin1String(file)));
  // Made under the root, so the view finds its language while it is built.
  QObject* view = component.beginCreate(qmlContext(root));
  // The order matters: the parent gives the view an owner, and the properties must be set before
  // `completeCreate`, so that required ones are filled and the completion handlers see them.
  if (view != nullptr) {
    view->setParent(root);
    component.setInitialProperties(view, properties);
    component.completeCreate();
  }
  if (view == nullptr) {
    TazelLogger::warning<QuickChangelogPresenter>("Cannot show " + std::string(file) + ": " +
                                                  component.errorString().toStdString());
  }
  return view;
}

}  // namespace

bool QuickChangelogPresenter::hasContext() const {
  QQuickItem* view = root();
  return view != nullptr && view->window() != nullptr && qmlEngine(view) != nullptr;
}

void QuickChangelogPresenter::showWhatsNew(const Changelog& changelog) {
  if (!hasContext()) return;
  QQuickItem* const view = root();
  const AppLocalizations texts = catalogueOf(view);
  QString released;
  // The sheet's sky is drawn from the date; NaN when the note has none.
  const double date = changelog.date()
                          ? static_cast<double>(changelog.date()->time_since_epoch().count())
                          : std::numeric_limits<double>::quiet_NaN();
  // The UTC clock reading is used unchanged as local time. A note dated 1 March 00:00 UTC would
  // otherwise read 28 or 29 February west of Greenwich.
  if (changelog.date()) {
    const AppDateFormat dates = AppDateFormat::of(view, settings_);
    // Release dates are calendar days of the release, kept in UTC.
    const auto day = LocalDateTime::fromLocalTime(
        date::local_time<std::chrono::milliseconds>(changelog.date()->time_since_epoch()));
    released = texts.changelogReleasedOn(dates.longDate(day));
  }
  QObject* launcher = createView(
      view, "ChangelogSheetLauncher.qml",
      {{"context", QVariant::fromValue<QObject*>(view)},
       {"title", texts.changelogWhatsNew()},
       {"releaseNotes", texts.changelogReleaseNotes()},
       {"version", QString::fromStdString(changelog.version())},
       {"versionLabel", texts.settingsVersionLabel(QString::fromStdString(changelog.version()))},
       {"released", released},
       {"body", QString::fromStdString(changelog.body())},
       {"date", date}});
  if (launcher == nullptr) return;
  // A function declared in QML returns a QVariant. If the call fails, `route` stays empty and the
  // launcher is deleted at once, as no sheet would ever release it.
  QVariant route;
  QMetaObject::invokeMethod(launcher, "show", Q_RETURN_ARG(QVariant, route));
  auto* shown = route.value<QObject*>();
  if (shown == nullptr) {
    delete launcher;
    return;
  }
  // The sheet's content is built from the launcher; it goes once the sheet has closed.
  QObject::connect(shown, SIGNAL(finished(QVariant)), launcher, SLOT(deleteLater()));
  // Covers a sheet destroyed without having sent `finished`. When both signals come, the second
  // `deleteLater` does no harm.
  QObject::connect(shown, &QObject::destroyed, launcher, &QObject::deleteLater);
}

QCoro::Task<void> QuickChangelogPresenter::showChangelogError() {
  if (!hasContext()) co_return;
  QQuickItem* const view = root();
  const AppLocalizations texts = catalogueOf(view);
  QObject* dialog =
      createView(view, "ChangelogErrorDialog.qml",
                 {{"parent", QVariant::fromValue<QObject*>(view->window()->contentItem())},
                  {"title", texts.servicesUiError()},
                  {"message", texts.servicesUiUpdateChangelogError()},
                  {"closeLabel", texts.entityUiOk()}});
  if (dialog == nullptr) co_return;
  // `deleteLater` is used because the coroutine can resume from within the dialog's own
  // `visibleChanged` signal. It also releases the object when it turns out not to be an item.
  const std::unique_ptr<QObject, void (*)(QObject*)> owned(dialog,
                                                           [](QObject* o) { o->deleteLater(); });
  auto* item = qobject_cast<QQuickItem*>(dialog);
  if (item == nullptr) co_return;
  auto closed = std::make_shared<QPromise<void>>();
  closed->start();
  // Closed by its button or Escape (it hides), or gone with the window.
  const auto finish = [closed] {
    // Hiding is normally followed by destruction, so this runs twice; only the first call finishes
    // the promise.
    if (!closed->future().isFinished()) closed->finish();
  };
  QObject::connect(item, &QObject::destroyed, finish);
  // The signal also comes when the dialog appears, hence the visibility test. It is connected
  // before "open" so that a quick close is not missed.
  QObject::connect(item, &QQuickItem::visibleChanged, item, [item, finish] {
    if (!item->isVisible()) finish();
  });
  QMetaObject::invokeMethod(dialog, "open");
  co_await closed->future();
}

}  // namespace meridale
