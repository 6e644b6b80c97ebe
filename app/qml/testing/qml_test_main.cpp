// The main of QML test suites (TestCase files): every engine gets the application's module.
#include <QObject>
#include <QQmlEngine>
#include <QtQuickTest>

#include "qml_module/app_qml_module.h"

class AppQmlTestSetup : public QObject {
  Q_OBJECT

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) { meridale::useAppQmlModule(*engine); }
};

QUICK_TEST_MAIN_WITH_SETUP(meridale_qml_tests, AppQmlTestSetup)

#include "qml_test_main.moc"
