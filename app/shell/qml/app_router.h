#pragma once

#include <QtQml/qqmlregistration.h>
#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>
#include <QVariant>

#include <any>
#include <memory>

#include "shell/router.h"
#include "shell/router_helper.h"
#include "shell/views_router.h"

class QQuickItem;

namespace meridale {

// The router as the views see it, one per process (the root navigator's router): navigation
// by location or by name, and the pages of each navigator for NavigatorView. Extras from the
// views arrive as QVariant: text becomes std::string, a flag bool, our argument records
// themselves; anything else stays a QVariant.
class AppRouter : public QObject, public ViewsRouter {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString location READ location NOTIFY changed)
  Q_PROPERTY(int activeShell READ activeShell NOTIFY changed)
  Q_PROPERTY(QVariantList shells READ shells NOTIFY routerChanged)
  Q_PROPERTY(bool hasRouter READ hasRouter NOTIFY routerChanged)

 public:
  static AppRouter* instance();
  static AppRouter* create(QQmlEngine*, QJSEngine*);

  // The process's router; none until the start-up has built it.
  void setRouter(std::shared_ptr<Router> router) override;
  Router* router() const override { return router_.get(); }
  bool hasRouter() const { return router_ != nullptr; }
  // Where pushTitle sends the title back to (the window chrome's system title).
  void setTitleSink(RouterHelper::TitleSink sink) override { titleSink_ = std::move(sink); }

  QString location() const;
  int activeShell() const;
  QVariantList shells() const;

  Q_INVOKABLE void go(const QString& location, const QVariant& extra = {});
  Q_INVOKABLE void goNamed(const QString& name, const QVariantMap& pathParameters = {},
                           const QVariantMap& query = {}, const QVariant& extra = {});
  Q_INVOKABLE void push(const QString& location, const QVariant& extra = {});
  Q_INVOKABLE void pushNamed(const QString& name, const QVariantMap& pathParameters = {},
                             const QVariantMap& query = {}, const QVariant& extra = {});
  // The title to give back is a text, or a function that gives it when the page returns (so a
  // language chosen meanwhile is the one it comes back in).
  Q_INVOKABLE void pushTitle(const QString& location, const QVariant& extra, const QJSValue& title);
  Q_INVOKABLE void pushTitleNamed(const QString& name, const QJSValue& title,
                                  const QVariant& extra = {},
                                  const QVariantMap& pathParameters = {});
  Q_INVOKABLE void replace(const QString& location, const QVariant& extra = {});
  Q_INVOKABLE bool canPop() const;
  Q_INVOKABLE bool pop(const QVariant& result = {});

  // The pages of a navigator (a shell's index, -1 for the root), bottom to top: key, view,
  // name, kind ("material" or "zoom"), error, arguments and the route state.
  Q_INVOKABLE QVariantList pages(int shell) const;
  // Makes a page's view inside `parent`: the route's view with the arguments it declares as
  // properties, or, while that view is not built yet, a plain page with the route's name.
  Q_INVOKABLE QQuickItem* createView(QQuickItem* parent, const QVariantMap& page);

  static std::any fromVariant(const QVariant& value);
  static QVariant toVariant(const std::any& value);

 signals:
  void changed();
  void routerChanged();

 private:
  explicit AppRouter(QObject* parent = nullptr);
  QQmlComponent* component(QQmlEngine* engine, const QUrl& url);
  static std::string titleText(const QJSValue& title, const std::string& fallback);
  RouterHelper::TitleSink titleSinkFor(const QJSValue& title) const;

  std::shared_ptr<Router> router_;
  int listener_ = -1;
  RouterHelper::TitleSink titleSink_;
  QHash<QPair<const void*, QUrl>, QPointer<QQmlComponent>> components_;
};

}  // namespace meridale
