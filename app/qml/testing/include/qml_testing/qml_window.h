#pragma once

#include <gtest/gtest.h>
#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QTest>
#include <QVariantMap>

#include <utility>
#include <vector>

#include "l10n/localization_scope.h"
#include "l10n/localizations_delegate.h"
#include "qml_module/app_qml_module.h"

namespace meridale::testing {

// The first item named `name` in the item tree from `root` (itself included), depth first. Items
// of lists, repeaters, sheets and popups hang in the item tree, not always among object children.
inline QQuickItem* findItem(QQuickItem* root, const QString& name) {
  if (root == nullptr) return nullptr;
  if (root->objectName() == name) return root;
  for (QQuickItem* child : root->childItems()) {
    if (QQuickItem* found = findItem(child, name)) return found;
  }
  return nullptr;
}

// Every item below `root` in the item tree (itself left out), depth first.
inline QList<QQuickItem*> descendants(QQuickItem* root) {
  QList<QQuickItem*> out;
  for (QQuickItem* child : root->childItems()) {
    out.push_back(child);
    out += descendants(child);
  }
  return out;
}

// Saves a picture of the window as `fileName` in MERIDALE_SCREENSHOT_DIR, when that is set.
inline void saveScreenshot(QQuickWindow& window, const QString& fileName) {
  if (!qEnvironmentVariableIsSet("MERIDALE_SCREENSHOT_DIR")) return;
  window.grabWindow().save(qEnvironmentVariable("MERIDALE_SCREENSHOT_DIR") + "/" + fileName);
}

// A localisation scope in English, for view tests that build their views themselves.
struct EnglishScope : LocalizationScope {
  EnglishScope() : LocalizationScope(appLocalizationsDelegates()) { setLocale(AppLocale("en")); }
};

// Builds `component` with `parent` as its object parent from the start, so its views find the
// localisation scope at or above `parent` while they are built; null when it does not build.
inline QObject* createUnder(QQmlComponent& component, QObject* parent,
                            const QVariantMap& properties = {}) {
  QObject* made = component.beginCreate(component.engine()->rootContext());
  if (made == nullptr) return nullptr;
  made->setParent(parent);
  if (!properties.isEmpty()) component.setInitialProperties(made, properties);
  component.completeCreate();
  return made;
}

// A window for view tests with an engine that knows the application's module. The items it
// makes are its own until clear() or its end; a test may delete one earlier itself. They are made
// under a localisation scope (English unless the test sets another locale), as the program makes
// its views under the root's.
class QmlWindow {
 public:
  static constexpr const char* kImports = "import QtQuick\nimport Meridale\n";

  // `size`, when given, is the window's; `imports` stand before every piece of QML it builds.
  explicit QmlWindow(QSize size = {}, QByteArray imports = kImports)
      : imports_(std::move(imports)) {
    scope.setLocale(AppLocale("en"));
    useAppQmlModule(engine);
    if (size.isValid()) window.resize(size);
  }
  QmlWindow(const QmlWindow&) = delete;
  QmlWindow& operator=(const QmlWindow&) = delete;
  ~QmlWindow() { clear(); }

  // Builds `qml` with `properties` set as it is made; null, with the test failed, when it does
  // not build into an item.
  QQuickItem* create(const QByteArray& qml, const QVariantMap& properties = {}) {
    QQmlComponent component(&engine);
    component.setData(imports_ + qml, QUrl(QStringLiteral("view.qml")));
    QObject* made = component.isReady() ? component.beginCreate(engine.rootContext()) : nullptr;
    if (made != nullptr) {
      made->setParent(&scope);
      component.setInitialProperties(made, properties);
      component.completeCreate();
    }
    auto* item = qobject_cast<QQuickItem*>(made);
    if (item == nullptr) {
      delete made;
      ADD_FAILURE() << component.errorString().toStdString();
      return nullptr;
    }
    items_.emplace_back(item);
    return item;
  }
  // Puts `item` in the window and shows the window; null, with the test failed, when the window
  // is not exposed.
  QQuickItem* show(QQuickItem* item) {
    if (item == nullptr) return nullptr;
    item->setParentItem(window.contentItem());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
      ADD_FAILURE() << "the window was not exposed";
      return nullptr;
    }
    return item;
  }
  QQuickItem* load(const QByteArray& qml, const QVariantMap& properties = {}) {
    return show(create(qml, properties));
  }
  // The QML type `type` at the window's size.
  QQuickItem* loadType(const QString& type, const QVariantMap& properties = {}) {
    return load(QStringLiteral("%1 { width: %2; height: %3 }")
                    .arg(type)
                    .arg(window.width())
                    .arg(window.height())
                    .toUtf8(),
                properties);
  }
  // Deletes the items it made, oldest first.
  void clear() {
    for (QPointer<QQuickItem>& item : items_) delete item.data();
    items_.clear();
  }

  QQmlEngine engine;
  QQuickWindow window;
  // Given to the window's content item, as the program gives the root's: it covers the views
  // and what they make over the whole window (searches, pop-overs).
  LocalizationScope& scope =
      *new LocalizationScope(appLocalizationsDelegates(), window.contentItem());

 private:
  QByteArray imports_;
  std::vector<QPointer<QQuickItem>> items_;
};

}  // namespace meridale::testing
