/*
 * Opens bottom sheets from QML files and turns their closing into futures that a coroutine can
 * await. The loading helpers open a sheet that the user can neither drag nor dismiss, mark its
 * operation done and close it from a post-frame callback. The delete-account confirmation is a
 * single coroutine that opens its sheet, waits through whenClosed and returns the answer, or
 * nullopt if there was none.
 */
#include "frame/frame_sheets.h"

#include <QPromise>
#include <QQmlComponent>
#include <QQmlEngine>

#include <stdexcept>

#include <tazel_logger/tazel_logger.h>

#include "sheets/bottom_sheet_route.h"
#include "sheets/sheets.h"

namespace meridale {
namespace loading_sheet_detail {

namespace {

QQmlComponent* component(QQuickItem* context, const char* file) {
  QQmlEngine* engine = qmlEngine(context);
  if (engine == nullptr) return nullptr;
  // One per engine, kept with it.
  const QString name = QStringLiteral("meridale.frame.") + QString::fromLatin1(file);
  if (auto* cached = engine->findChild<QQmlComponent*>(name, Qt::FindDirectChildrenOnly)) {
    return cached;
  }
  auto* made = new QQmlComponent(
      engine, QUrl(QStringLiteral("qrc:/qt/qml/Meridale/") + QString::fromLatin1(file)), engine);
  // The name is the cache key: without it the lookup above would miss, and each opening would add
  // another component to the engine.
  made->setObjectName(name);
  // Logged once per engine and file, since a component with errors is cached and returned like any
  // other.
  if (made->isError()) qWarning("%s", qPrintable(made->errorString()));
  return made;
}

}  // namespace

QFuture<void> after(FrameScheduler& scheduler, FrameScheduler::Duration delay) {
  // QPromise is move-only, so the callback shares it through a pointer. If the callback is
  // discarded without running, the promise's destructor cancels the future.
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> future = promise->future();
  scheduler.callAfter(delay, [promise] { promise->finish(); });
  return future;
}

QFuture<void> whenClosed(BottomSheetRoute* route) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> future = promise->future();
  auto finish = [promise] {
    // A route that has finished is destroyed later, so this can run twice; the second run must not
    // finish the promise again.
    if (!promise->future().isFinished()) promise->finish();
  };
  QObject::connect(route, &BottomSheetRoute::finished, route, finish);
  // Covers a route deleted without finishing, which would otherwise leave the waiter suspended.
  QObject::connect(route, &QObject::destroyed, finish);
  return future;
}

BottomSheetRoute* open(QQuickItem* context, const QString& message,
                       LoadingSheetOperation* operation) {
  QQmlComponent* builder = component(context, "LoadingBottomSheet.qml");
  if (builder == nullptr) return nullptr;
  BottomSheetOptions options;
  options.draggable = false;
  options.barrierDismissible = false;
  return showStupidBottomSheet(
      context, builder, options,
      {{QStringLiteral("message"), message},
       {QStringLiteral("operation"), QVariant::fromValue<QObject*>(operation)}});
}

void finish(BottomSheetRoute* route, LoadingSheetOperation* operation, FrameScheduler& scheduler) {
  if (operation) operation->setDone();
  // Only this sheet's route: whatever page was pushed above the caller meanwhile stays.
  QPointer<BottomSheetRoute> sheet(route);
  scheduler.addPostFrameCallback([sheet] {
    // By the time the callback runs, the sheet may have been deleted or may already be closing.
    if (sheet && !sheet->closing()) sheet->close(true);
  });
}

// The program speaks through its logger only.
void print(const char* line) {
  TazelLogger::info(line);
}

void printError(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    TazelLogger::info(e.what());
  } catch (...) {
    TazelLogger::info("Unknown error");
  }
}

bool inTree(const QPointer<QQuickItem>& item) {
  return item && item->window() != nullptr;
}

}  // namespace loading_sheet_detail

QCoro::Task<std::optional<bool>> showDeleteAccountConfirmationSheet(QQuickItem* context) {
  QQmlEngine* engine = context ? qmlEngine(context) : nullptr;
  if (engine == nullptr) co_return std::nullopt;
  // A local of the coroutine frame, so the component stays alive across the co_await while the
  // sheet is shown.
  QQmlComponent builder(
      engine, QUrl(QStringLiteral("qrc:/qt/qml/Meridale/DeleteAccountConfirmationSheet.qml")));
  BottomSheetRoute* route = showStupidBottomSheet(context, &builder);
  if (route == nullptr) co_return std::nullopt;
  auto answer = std::make_shared<QVariant>();
  // Connected before whenClosed adds its own handler: Qt calls slots in connection order, so the
  // answer is stored before the future finishes.
  QObject::connect(route, &BottomSheetRoute::finished, route,
                   [answer](const QVariant& result) { *answer = result; });
  QFuture<void> closed = loading_sheet_detail::whenClosed(route);
  co_await closed;
  // No value is left when the route was destroyed without finishing or finished without a result.
  // That is kept apart from false, which is an answer.
  if (!answer->isValid() || answer->isNull()) co_return std::nullopt;
  const bool confirmed = answer->toBool();
  co_return confirmed;
}

}  // namespace meridale
