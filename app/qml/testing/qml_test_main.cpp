// The main of QML test suites (TestCase files): every engine gets the application's module, and
// the views find the inert services of every area, as in the C++ view tests.
#include <QObject>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

#include "qml_module/app_qml_module.h"
#include "qml_testing/inert_view_services.h"

class AppQmlTestSetup : public QObject {
  Q_OBJECT

 public slots:
  void applicationAvailable() { views_ = std::make_unique<meridale::testing::InertViewScope>(); }
  void qmlEngineAvailable(QQmlEngine* engine) { meridale::useAppQmlModule(*engine); }
  void cleanupTestCase() { views_.reset(); }

 private:
  std::unique_ptr<meridale::testing::InertViewScope> views_;
};

QUICK_TEST_MAIN_WITH_SETUP(meridale_qml_tests, AppQmlTestSetup)

#include "qml_test_main.moc"
