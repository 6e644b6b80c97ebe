/*
 * Pushes a route by location or by name and hands a title to the caller's sink once the pushed
 * page's future finishes. Both entry points give back the router's own future, so the title
 * handling runs beside the caller's wait and leaves the result alone.
 */
#include "shell/router_helper.h"

#include <QFutureWatcher>
#include <QObject>

namespace meridale {

namespace {

// Sets the title once the pushed page has completed, then hands on its result unchanged.
QFuture<std::any> restoreTitleAfter(QFuture<std::any> pushed, std::optional<std::string> title,
                                    RouterHelper::TitleSink setSystemTitle) {
  // Has no parent and serves as its own connection context, so it stays alive until the finished
  // handler schedules its deletion.
  auto* watcher = new QFutureWatcher<std::any>();
  QObject::connect(watcher, &QFutureWatcher<std::any>::finished, watcher,
                   [watcher, title = std::move(title), sink = std::move(setSystemTitle)] {
                     // An empty sink is skipped, but an absent title is still passed on for the
                     // sink to interpret.
                     if (sink) sink(title);
                     watcher->deleteLater();
                   });
  // Set after connecting, so that a push which has already finished still reaches the handler.
  watcher->setFuture(pushed);
  return pushed;
}

}  // namespace

QFuture<std::any> RouterHelper::pushTitle(Router& router, const std::string& location,
                                          std::any extra, std::optional<std::string> title,
                                          TitleSink setSystemTitle) {
  return restoreTitleAfter(router.push(location, std::move(extra)), std::move(title),
                           std::move(setSystemTitle));
}

QFuture<std::any> RouterHelper::pushTitleNamed(Router& router, const std::string& name,
                                               std::optional<std::string> title,
                                               TitleSink setSystemTitle, std::any extra,
                                               const RouteParams& pathParameters) {
  return restoreTitleAfter(router.pushNamed(name, pathParameters, {}, std::move(extra)),
                           std::move(title), std::move(setSystemTitle));
}

}  // namespace meridale
