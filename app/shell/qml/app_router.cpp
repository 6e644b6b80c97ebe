/*
 * Connects the QML views to the C++ Router: navigation calls arrive as Qt values, are converted to
 * the router's std types and passed on. When the router's listener reports a change, the changed
 * signal goes out and a view can read pages() again; it gives a navigator's stack as plain maps,
 * and createView turns one such map into a live item. The process shares one instance, which holds
 * the router, the title sink and the compiled components. Until setRouter has supplied a router,
 * navigation calls do nothing and the getters give empty values, with -1 for the active shell.
 */
#include "app_router.h"

#include <QFile>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>

#include <tazel_logger/tazel_logger.h>

#include "shell/page_args.h"

namespace meridale {

namespace {

const char* const kModulePrefix = "qrc:/qt/qml/Meridale/";

// Values go through QVariant::toString, so a view may pass the number 2 and the route reads "2"; a
// value with no text form becomes an empty string.
RouteParams params(const QVariantMap& map) {
  RouteParams out;
  for (auto it = map.begin(); it != map.end(); ++it) {
    out[it.key().toStdString()] = it.value().toString().toStdString();
  }
  return out;
}

QVariantMap variantMap(const RouteParams& params) {
  QVariantMap out;
  for (const auto& [key, value] : params) {
    out.insert(QString::fromStdString(key), QString::fromStdString(value));
  }
  return out;
}

// Gives an empty URL when the module has no such QML file, which is how createView knows to show
// the placeholder. QFile needs the ":/" form of the resource path, while the QML engine needs the
// "qrc:/" form.
QUrl viewUrl(const QString& view) {
  if (view.isEmpty()) return {};
  const QString path = QStringLiteral(":/qt/qml/Meridale/") + view + QStringLiteral(".qml");
  return QFile::exists(path) ? QUrl(QString::fromLatin1(kModulePrefix) + view + ".qml") : QUrl();
}

}  // namespace

AppRouter::AppRouter(QObject* parent) : QObject(parent) {}

AppRouter* AppRouter::instance() {
  // Allocated once and never deleted, so the router it holds is released only when setRouter is
  // called with another one or with null.
  static AppRouter* router = new AppRouter();
  return router;
}

AppRouter* AppRouter::create(QQmlEngine*, QJSEngine*) {
  // Without this the engine would own the singleton it gets from create() and delete it at its own
  // end, leaving instance() with a dangling pointer.
  QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
  return instance();
}

void AppRouter::setRouter(std::shared_ptr<Router> router) {
  // The listener captures this object, and the old router may live on through other owners, so it
  // is taken off before the pointer is replaced.
  if (router_ && listener_ >= 0) router_->removeListener(listener_);
  router_ = std::move(router);
  listener_ = router_ ? router_->addListener([this] { emit changed(); }) : -1;
  // Both signals are needed: shells and hasRouter notify through routerChanged, location and
  // activeShell through changed, and a new router alters them all.
  emit routerChanged();
  emit changed();
}

QString AppRouter::location() const {
  return router_ ? QString::fromStdString(router_->location()) : QString();
}

int AppRouter::activeShell() const {
  return router_ ? router_->activeShell() : -1;
}

QVariantList AppRouter::shells() const {
  QVariantList out;
  if (!router_) return out;
  for (const auto& shell : router_->table().shells()) {
    // Entries follow the table's order, so a position in this list is the shell index that
    // activeShell() gives and pages() takes.
    out.append(QVariantMap{{"navigator", QString::fromStdString(shell.navigator)},
                           {"view", QString::fromStdString(shell.view)},
                           {"url", viewUrl(QString::fromStdString(shell.view))}});
  }
  return out;
}

// An invalid or null value becomes an empty std::any, which RouteState::extraAs reads as no extra.
// The types are unwrapped here because std::any_cast matches the exact type only: a number 3 stays
// a QVariant inside the std::any, and a reader has to ask for QVariant to find it.
std::any AppRouter::fromVariant(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return {};
  switch (value.typeId()) {
    case QMetaType::QString:
      return value.toString().toStdString();
    case QMetaType::Bool:
      return value.toBool();
    default:
      break;
  }
  if (value.metaType() == QMetaType::fromType<EntityPageArgs>()) {
    return value.value<EntityPageArgs>();
  }
  if (value.metaType() == QMetaType::fromType<ChangelogPageArgs>()) {
    return value.value<ChangelogPageArgs>();
  }
  return value;
}

// The way back for extras and page arguments. Each type C++ code puts into a std::any needs a line
// of its own here; one that is not listed, a const char* for instance, reaches QML as an invalid
// value.
QVariant AppRouter::toVariant(const std::any& value) {
  if (!value.has_value()) return {};
  if (const auto* v = std::any_cast<QVariant>(&value)) return *v;
  if (const auto* v = std::any_cast<QVariantMap>(&value)) return *v;
  if (const auto* v = std::any_cast<std::string>(&value)) return QString::fromStdString(*v);
  if (const auto* v = std::any_cast<QString>(&value)) return *v;
  if (const auto* v = std::any_cast<bool>(&value)) return *v;
  if (const auto* v = std::any_cast<int>(&value)) return *v;
  if (const auto* v = std::any_cast<double>(&value)) return *v;
  if (const auto* v = std::any_cast<EntityPageArgs>(&value)) return QVariant::fromValue(*v);
  if (const auto* v = std::any_cast<ChangelogPageArgs>(&value)) return QVariant::fromValue(*v);
  return {};
}

void AppRouter::go(const QString& location, const QVariant& extra) {
  if (router_) router_->go(location.toStdString(), fromVariant(extra));
}

void AppRouter::goNamed(const QString& name, const QVariantMap& pathParameters,
                        const QVariantMap& query, const QVariant& extra) {
  if (!router_) return;
  // An unknown name or a missing path parameter makes the table throw std::invalid_argument. The
  // exception must not travel into the QML engine that called, so it is logged and the navigation
  // is dropped.
  try {
    router_->goNamed(name.toStdString(), params(pathParameters), params(query), fromVariant(extra));
  } catch (const std::exception& error) {
    TazelLogger::error<AppRouter>(error.what());
  }
}

void AppRouter::push(const QString& location, const QVariant& extra) {
  // The returned future is dropped, so what the page later pops with does not reach the view that
  // pushed it.
  if (router_) router_->push(location.toStdString(), fromVariant(extra));
}

void AppRouter::pushNamed(const QString& name, const QVariantMap& pathParameters,
                          const QVariantMap& query, const QVariant& extra) {
  if (!router_) return;
  try {
    router_->pushNamed(name.toStdString(), params(pathParameters), params(query),
                       fromVariant(extra));
  } catch (const std::exception& error) {
    TazelLogger::error<AppRouter>(error.what());
  }
}

// A text stands for itself and a function is called for its text; anything else, a failed call
// included, gives the fallback, since an error result is not a string.
std::string AppRouter::titleText(const QJSValue& title, const std::string& fallback) {
  if (!title.isCallable()) return title.isString() ? title.toString().toStdString() : fallback;
  // A function over a page that has gone since throws: the title of the push then stands.
  const QJSValue text = QJSValue(title).call();
  return text.isString() ? text.toString().toStdString() : fallback;
}

// With a function as the title, the text is asked for again when it is given back: pushed as
// "Settings", it may return as the word of a language chosen meanwhile, and "Settings" is used if
// the call fails. The current sink is copied, so a later setTitleSink does not affect pushes
// already made.
RouterHelper::TitleSink AppRouter::titleSinkFor(const QJSValue& title) const {
  if (!title.isCallable()) return titleSink_;
  return [sink = titleSink_, title](const std::optional<std::string>& pushed) {
    if (sink) sink(titleText(title, pushed.value_or(std::string())));
  };
}

void AppRouter::pushTitle(const QString& location, const QVariant& extra, const QJSValue& title) {
  if (!router_) return;
  RouterHelper::pushTitle(*router_, location.toStdString(), fromVariant(extra),
                          titleText(title, std::string()), titleSinkFor(title));
}

void AppRouter::pushTitleNamed(const QString& name, const QJSValue& title, const QVariant& extra,
                               const QVariantMap& pathParameters) {
  if (!router_) return;
  try {
    RouterHelper::pushTitleNamed(*router_, name.toStdString(), titleText(title, std::string()),
                                 titleSinkFor(title), fromVariant(extra), params(pathParameters));
  } catch (const std::exception& error) {
    TazelLogger::error<AppRouter>(error.what());
  }
}

void AppRouter::replace(const QString& location, const QVariant& extra) {
  if (router_) router_->replace(location.toStdString(), fromVariant(extra));
}

bool AppRouter::canPop() const {
  return router_ && router_->canPop();
}

bool AppRouter::pop(const QVariant& result) {
  return router_ && router_->pop(fromVariant(result));
}

QVariantList AppRouter::pages(int shell) const {
  QVariantList out;
  if (!router_) return out;
  for (const RoutePage* page : router_->pagesOf(shell)) {
    const auto& state = page->state;
    QString view;
    QString kind = QStringLiteral("material");
    // The error page has node -1, which the table's bounds-checked lookup would reject with an
    // exception; its view stays empty and its error text decides what createView shows.
    if (page->node >= 0) {
      const auto& route = *router_->table().node(page->node).route;
      view = QString::fromStdString(route.view);
      if (route.kind == PageKind::zoom) kind = QStringLiteral("zoom");
    }
    out.append(QVariantMap{
        {"key", QString::fromStdString(page->key)},
        {"view", view},
        {"kind", kind},
        {"name", state.name ? QString::fromStdString(*state.name) : QString()},
        {"error", QString::fromStdString(page->error)},
        {"arguments", toVariant(page->arguments)},
        {"state", QVariantMap{{"location", QString::fromStdString(state.location.toString())},
                              {"path", QString::fromStdString(state.location.path)},
                              {"query", variantMap(state.location.query)},
                              {"matchedLocation", QString::fromStdString(state.matchedLocation)},
                              {"fullPath", QString::fromStdString(state.fullPath)},
                              {"pathParameters", variantMap(state.pathParameters)},
                              {"extra", toVariant(state.extra)},
                              {"pageKey", QString::fromStdString(state.pageKey)}}},
    });
  }
  return out;
}

QQmlComponent* AppRouter::component(QQmlEngine* engine, const QUrl& url) {
  // Kept per engine, and owned by it: a component goes with its engine.
  const auto key = qMakePair(static_cast<const void*>(engine), url);
  auto found = components_.find(key);
  // The QPointer turns null once the engine has deleted its component, so a later engine at the
  // same address builds a new one instead of using a dead pointer.
  if (found != components_.end() && found.value()) return found.value();
  auto* made = new QQmlComponent(engine, url, QQmlComponent::PreferSynchronous, engine);
  components_.insert(key, made);
  return made;
}

// Returns null when the parent has no engine, the component has errors or the view's root is not
// an item, so the caller must check the result.
QQuickItem* AppRouter::createView(QQuickItem* parent, const QVariantMap& page) {
  QQmlEngine* engine = qmlEngine(parent);
  if (engine == nullptr) return nullptr;
  QVariantMap properties;
  QUrl url = viewUrl(page.value("view").toString());
  // Tested before the empty URL, because an error page has no view either and would otherwise be
  // shown as an unbuilt route.
  if (!page.value("error").toString().isEmpty()) {
    url = viewUrl(QStringLiteral("NotFoundPage"));
    if (url.isEmpty()) url = viewUrl(QStringLiteral("RoutePlaceholderPage"));
    properties = {{"title", QStringLiteral("Not found")}, {"error", page.value("error")}};
  } else if (url.isEmpty()) {
    url = viewUrl(QStringLiteral("RoutePlaceholderPage"));
    const QString name = page.value("name").toString();
    // A route without a name, such as the "/edit" child of an entity, is titled with its view's
    // type, "EditEntityPage".
    properties = {{"title", name.isEmpty() ? page.value("view").toString() : name}};
  } else {
    properties = page.value("arguments").toMap();
  }
  properties.insert("routeState", page.value("state"));
  QQmlComponent* made = component(engine, url);
  if (made->isError()) {
    TazelLogger::error<AppRouter>("A page's view could not be built: " +
                                  made->errorString().toStdString());
    return nullptr;
  }
  // Creation is split in two so that the properties below are written before Component.onCompleted
  // runs; a view can rely on its arguments there.
  QObject* object = made->beginCreate(qmlContext(parent));
  auto* item = qobject_cast<QQuickItem*>(object);
  if (item == nullptr) {
    delete object;
    return nullptr;
  }
  // Only what the view declares: a page takes the arguments it has fields for.
  for (auto it = properties.begin(); it != properties.end(); ++it) {
    QQmlProperty property(item, it.key());
    if (property.isValid() && property.isWritable()) property.write(it.value());
  }
  // The visual parent makes the item appear; the QObject parent owns it, which ties its lifetime
  // to the container and keeps the JavaScript garbage collector from deleting it.
  item->setParentItem(parent);
  item->setParent(parent);
  made->completeCreate();
  return item;
}

}  // namespace meridale
