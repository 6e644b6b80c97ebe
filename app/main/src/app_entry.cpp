#include "main/app_entry.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtGlobal>

#include "main/entry_arguments.h"
#include "qml_module/app_qml_module.h"

extern "C" Q_DECL_EXPORT bool meridale_app_start(const MeridaleAppStart* start) {
  if (start == nullptr || start->abi != kMeridaleAppAbi || start->engine == nullptr ||
      start->window == nullptr) {
    return false;
  }
  std::vector<std::string> arguments;
  for (int i = 0; i < start->argc; ++i) {
    arguments.emplace_back(start->argv[i] != nullptr ? start->argv[i] : "");
  }
  meridale::setEntryArguments(std::move(arguments));

  QQmlEngine& engine = *start->engine;
  meridale::useAppQmlModule(engine);
  QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Meridale/RootView.qml")));
  QObject* created = component.create();
  auto* root = qobject_cast<QQuickItem*>(created);
  if (root == nullptr) {
    delete created;
    qWarning().noquote() << "The root view could not be built:" << component.errorString();
    return false;
  }
  // Owned by the window's content item, so it goes with the window, before the engine.
  QQuickItem* content = start->window->contentItem();
  root->setParent(content);
  root->setParentItem(content);
  // The start-up sequence shows the window once its first view is in place.
  start->window->show();
  return true;
}
