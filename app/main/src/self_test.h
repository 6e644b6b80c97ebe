#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include <shell/route.h>

class QQmlEngine;
class QQuickItem;

namespace meridale {

// What `meridale --self-test` made: every view type of the module and every page of the route
// table, each under the program's root and its view scope, then thrown away. A view that asks
// for a service the program did not provide ends the program on the spot (see ViewScope), so
// reaching the report at all is the test; the report adds what could not be made.
struct SelfTestReport {
  int views = 0;
  int pages = 0;
  // Types that do not stand alone (required properties, a parent of their own type): their
  // owners make them, inside the pages.
  QStringList onlyWithOwners;
  // Pages of the route table that could not be made: a fault.
  QStringList failedPages;

  bool passed() const { return failedPages.isEmpty(); }
  QString summary() const;
};

// The view types of the module, as its qmldir lists them (singletons left out).
QStringList moduleViewTypes();

SelfTestReport makeEveryView(QQmlEngine& engine, QQuickItem& root,
                             const std::vector<ShellDefinition>& routes);

}  // namespace meridale
