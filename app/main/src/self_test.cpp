#include "self_test.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegularExpression>

#include <set>

namespace meridale {

namespace {

constexpr char kQmldir[] = ":/qt/qml/Meridale/qmldir";

enum class Made { made, needsProperties, failed };

Made make(QQmlEngine& engine, QQuickItem& root, const QString& type, QString* error) {
  QQmlComponent component(&engine);
  component.setData(QStringLiteral("import QtQuick\nimport Meridale\n%1 {}\n").arg(type).toUtf8(),
                    QUrl(QStringLiteral("self-test/%1.qml").arg(type)));
  QObject* made = component.isError() ? nullptr : component.beginCreate(engine.rootContext());
  if (made == nullptr) {
    *error = component.errorString();
    return error->contains(QStringLiteral("Required property")) ? Made::needsProperties
                                                                : Made::failed;
  }
  // Under the root, as the router puts its pages: the language, the theme and the frame are
  // found up the parent chain while it is completed.
  made->setParent(&root);
  if (auto* item = qobject_cast<QQuickItem*>(made)) item->setParentItem(&root);
  component.completeCreate();
  const bool failed = component.isError();
  if (failed) *error = component.errorString();
  delete made;
  if (!failed) return Made::made;
  return error->contains(QStringLiteral("Required property")) ? Made::needsProperties
                                                              : Made::failed;
}

void collectPages(const std::vector<RouteDefinition>& routes, std::vector<std::string>& into) {
  for (const RouteDefinition& route : routes) {
    if (!route.view.empty()) into.push_back(route.view);
    collectPages(route.children, into);
  }
}

}  // namespace

QString SelfTestReport::summary() const {
  QString text = QStringLiteral("self-test: made %1 views and %2 pages").arg(views).arg(pages);
  if (!onlyWithOwners.isEmpty()) {
    text += QStringLiteral("; made only inside their owners: ") +
            onlyWithOwners.join(QStringLiteral(", "));
  }
  if (!failedPages.isEmpty()) {
    text +=
        QStringLiteral("\nself-test: pages that could not be made:\n") + failedPages.join(u'\n');
  }
  return text;
}

QStringList moduleViewTypes() {
  QFile file(QString::fromLatin1(kQmldir));
  QStringList types;
  if (!file.open(QIODevice::ReadOnly)) return types;
  // "Name 1.0 Name.qml"; singletons ("singleton Name 1.0 Name.qml") are no views.
  static const QRegularExpression line(QStringLiteral("^([A-Z]\\w*) [0-9.]+ \\S+\\.qml$"));
  while (!file.atEnd()) {
    const QString text = QString::fromUtf8(file.readLine()).trimmed();
    const QRegularExpressionMatch match = line.match(text);
    if (match.hasMatch()) types << match.captured(1);
  }
  return types;
}

SelfTestReport makeEveryView(QQmlEngine& engine, QQuickItem& root,
                             const std::vector<ShellDefinition>& routes) {
  SelfTestReport report;
  QString error;
  for (const QString& type : moduleViewTypes()) {
    // The root view is the one already shown.
    if (type == QLatin1String("RootView")) continue;
    // A type that cannot stand alone (a delegate of its list, a part of its page) is made
    // again inside its page below; only pages must stand alone.
    if (make(engine, root, type, &error) == Made::made) {
      ++report.views;
    } else {
      report.onlyWithOwners << type;
    }
  }
  std::vector<std::string> pages;
  for (const ShellDefinition& shell : routes) {
    if (!shell.view.empty()) pages.push_back(shell.view);
    collectPages(shell.routes, pages);
  }
  std::set<std::string> seen;
  for (const std::string& page : pages) {
    if (!seen.insert(page).second) continue;
    const QString type = QString::fromStdString(page);
    if (make(engine, root, type, &error) == Made::failed) {
      report.failedPages << type + QStringLiteral(": ") + error.trimmed();
    } else {
      ++report.pages;
    }
  }
  return report;
}

}  // namespace meridale
