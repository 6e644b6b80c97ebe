/*
 * Checks that QML images with remote addresses load through the image provider and share one
 * in-memory cache. A loopback HTTP server hands out a generated PNG and counts requests, so a test
 * can tell a cache hit from a second download. The fixture connects the static state of
 * UniversalImageItem to its own network manager, builds QML Image items on demand and spins the
 * event loop until each settles. A final test checks the address rewriting alone, with no server
 * or engine.
 */
#include <QBuffer>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QImage>
#include <QNetworkAccessManager>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

#include "qml_module/app_qml_module.h"
#include "universal_image_item.h"
#include "universal_image_provider.h"

namespace meridale {
namespace {

// A 40 × 30 PNG served on loopback, counting what is asked.
class PictureServer {
 public:
  PictureServer() {
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QBuffer buffer(&png_);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    server_.route("/pictures/<arg>", [this](const QString& name) {
      // Counted before the name is checked, so requests answered with 404 count too.
      ++asked;
      if (name != "face.png") return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
      return QHttpServerResponse("image/png", png_);
    });
    // Port 0 lets the system pick a free port, which url() then puts into each address.
    port_ = server_.listen(QHostAddress::LocalHost, 0);
  }
  QString url(const QString& name) const {
    return QStringLiteral("http://127.0.0.1:%1/pictures/%2").arg(port_).arg(name);
  }
  int asked = 0;

 private:
  QByteArray png_;
  QHttpServer server_;
  quint16 port_ = 0;
};

class UniversalImageProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The cache is static and outlives a fixture, so it is emptied on both sides of a test to keep
    // request counts independent.
    UniversalImageItem::clearMemoryCache();
    UniversalImageItem::setNetworkAccessManager(&network);
    useAppQmlModule(engine);
  }
  void TearDown() override {
    // The items go first, while the network manager is still set and the engine they were created
    // in still exists.
    images.clear();
    UniversalImageItem::setNetworkAccessManager(nullptr);
    UniversalImageItem::clearMemoryCache();
  }
  // An Image over `cached(url)` (outside Qt's own pixmap cache), waited for until it has loaded
  // or failed.
  QQuickItem* image(const QString& url) {
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick\nimport Meridale\nImage { property string address; cache: false; "
        "source: UniversalImageProvider.cached(address) }",
        QUrl(QStringLiteral("i.qml")));
    // Initial properties are set before bindings are first evaluated, so `source` never sees an
    // empty address.
    images.emplace_back(
        qobject_cast<QQuickItem*>(component.createWithInitialProperties({{"address", url}})));
    QQuickItem* item = images.back().get();
    EXPECT_NE(item, nullptr) << component.errorString().toStdString();
    if (item == nullptr) return nullptr;
    // Image.Ready or Image.Error.
    EXPECT_TRUE(QTest::qWaitFor(
        [item] {
          const int status = item->property("status").toInt();
          return status == 1 || status == 3;
        },
        5000));
    return item;
  }

  PictureServer server;
  QNetworkAccessManager network;
  QQmlEngine engine;
  std::vector<std::unique_ptr<QQuickItem>> images;
};

TEST_F(UniversalImageProviderTest, RemotePicturesComeThroughTheSharedCacheAtScaleOne) {
  QQuickItem* first = image(server.url("face.png"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->property("status").toInt(), 1) << "Image.Ready";
  EXPECT_EQ(first->property("sourceSize").toSize(), QSize(40, 30));
  EXPECT_EQ(server.asked, 1);

  // Once read, the picture comes from memory: the server is not asked again.
  QQuickItem* again = image(server.url("face.png"));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->property("sourceSize").toSize(), QSize(40, 30));
  // Still 1, the count left by the first load; a second download would make it 2.
  EXPECT_EQ(server.asked, 1);
}

TEST_F(UniversalImageProviderTest, AMissingPictureIsAnErrorOfTheImage) {
  QQuickItem* missing = image(server.url("gone.png"));
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->property("status").toInt(), 3) << "Image.Error";
}

TEST(UniversalImageProviderSource, OnlyRemoteAddressesGoThroughTheProvider) {
  // Colon, slashes and space are percent-encoded, so the whole address forms a single path segment
  // of the image URL.
  EXPECT_EQ(UniversalImageProvider::cached("https://x.example/a b.png"),
            "image://universal/https%3A%2F%2Fx.example%2Fa%20b.png");
  EXPECT_EQ(UniversalImageProvider::cached("file:///tmp/a.png"), "file:///tmp/a.png");
  EXPECT_EQ(UniversalImageProvider::cached(""), "");
}

}  // namespace
}  // namespace meridale
