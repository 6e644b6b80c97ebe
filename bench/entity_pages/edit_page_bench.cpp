/*
 * Times opening the entity edit page, from creating its QML component to a frame grabbed once its
 * state has an entity. The scene reuses a store test fixture outside a test run: its constructor
 * seeds an account, starts the store, serves a picture over loopback HTTP and fetches it once.
 * Iterations share that store, engine and window; each one opens a page, grabs a frame, records
 * the time and closes the page. Closing is required before the next open, which overwrites the
 * page pointer.
 */
#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QImage>
#include <QNetworkAccessManager>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <chrono>
#include <memory>

#include <services/app_manager_object.h>
#include <shell/page_args.h>
#include <tazel_logger/tazel_logger.h>

#include <qml_testing/inert_view_services.h>
#include "entity/edit_entity_page_state.h"
#include "l10n/localization_scope.h"
#include "l10n/localizations_delegate.h"
#include "qml_module/app_qml_module.h"
#include "store_fixture.h"
#include "universal_image_item.h"

namespace meridale {
namespace {

// A signed-in store whose entity "e1" has an uploaded 512 × 512 picture, served once on loopback.
class EditScene : public testing::StoreTest {
 public:
  EditScene() {
    // No test runner drives this fixture, so the constructor and destructor call SetUp() and
    // TearDown() themselves, here before the inherited auth, cloud and store are used.
    SetUp();
    english.setLocale(AppLocale("en"));
    QImage picture(512, 512, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    QBuffer buffer(&png_);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    server_.route("/face.png", [this] { return QHttpServerResponse("image/png", png_); });
    // Port 0 lets the system choose a free port, so the URL can only be put together after
    // listening has begun.
    const quint16 port = server_.listen(QHostAddress::LocalHost, 0);
    UniversalImageItem::setNetworkAccessManager(&network_);
    const QString url = QStringLiteral("http://127.0.0.1:%1/face.png").arg(port);

    Entity alice = testing::makeEntity("e1", "Alice", {"u1"});
    Entity::Changes changes;
    changes.photoUrl = url.toStdString();
    changes.photoSource = PhotoSource::custom;
    alice = alice.copyWith(changes);
    // The ids must agree: "u1" is both the signed-in user and the seeded account, and "e1", listed
    // in that account, is the id open() asks for.
    auth->user = SessionUser{"u1", false};
    seedServer("u1", testing::makeAccount("u1", {"e1"}), testing::makeEntity("u1", "Me", {"u1"}),
               {alice});
    cloud->autoAck = true;
    testing::finish(store->init(true));
    AppManagerObject::instance()->setStore(store);
    useAppQmlModule(engine);
    window.resize(420, 760);
    window.show();
    // The picture is in the memory cache before the page is opened.
    bool read = false;
    // The callback ignores its arguments, so read tells only that the fetch has ended. It refers
    // to a local, which the wait below keeps in scope.
    UniversalImageItem::fetch(url, 0, &window, [&read](QImage, QString) { read = true; });
    testing::waitUntil([&read] { return read; });
  }
  // The page goes first, while the store is still set and the scope, window and engine exist. The
  // image item's static pointer to network_ is cleared before that member is destroyed.
  ~EditScene() override {
    delete page;
    AppManagerObject::instance()->setStore(nullptr);
    TearDown();
    UniversalImageItem::setNetworkAccessManager(nullptr);
  }
  // The test base class leaves this pure virtual; the empty body lets the scene be created as an
  // ordinary object.
  void TestBody() override {}

  void open() {
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Meridale\nEditEntityPage { width: 420; height: 760 }",
                      QUrl(QStringLiteral("edit.qml")));
    EntityPageArgs args{"e1", nullptr, false, false};
    QObject* made = component.beginCreate(engine.rootContext());
    if (made == nullptr) qFatal("%s", qPrintable(component.errorString()));
    // Initial properties have to be set between beginCreate() and completeCreate(), so the page
    // completes with its args and its scope in place.
    component.setInitialProperties(made, {{"args", QVariant::fromValue(args)}});
    made->setParent(&english);
    component.completeCreate();
    page = qobject_cast<QQuickItem*>(made);
    page->setParentItem(window.contentItem());
    auto* state = page->property("pageState").value<EditEntityPageState*>();
    // The page was given just an id, so its entity may come later. Waiting here makes the next
    // grab show the filled form, and the wait counts towards the measured time.
    testing::waitUntil([state] { return state->hasEntity(); });
  }
  void close() {
    delete page;
    // Reset so that the destructor does not delete the page a second time.
    page = nullptr;
  }

  QQmlEngine engine;
  QQuickWindow window;
  // The page finds its texts through the scope above it, as under the program's root.
  LocalizationScope english{appLocalizationsDelegates()};
  QQuickItem* page = nullptr;

 private:
  // Declared before server_ so that it outlives it: the route's handler reads these bytes on each
  // request.
  QByteArray png_;
  QHttpServer server_;
  QNetworkAccessManager network_;
};

// From making the page to its first frame with the form filled in (software scene graph).
void BM_EditPageFirstFrame(benchmark::State& state) {
  EditScene scene;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    scene.open();
    benchmark::DoNotOptimize(scene.window.grabWindow());
    // Recorded before close(), so tearing the page down is not part of the figure.
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    scene.close();
  }
}
BENCHMARK(BM_EditPageFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
}  // namespace meridale

int main(int argc, char** argv) {
  // The views find inert services, as under a test.
  meridale::testing::InertViewScope views;
  qputenv("QT_QUICK_BACKEND", "software");
  return meridale::bench::runOffscreenBenchmarks(argc, argv, {.prepare = [] {
                                                   meridale::TazelLogger::init(
                                                       meridale::LogMode::silent, false);
                                                   return true;
                                                 }});
}
