#include <gtest/gtest.h>
#include <QBuffer>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QImage>
#include <QNetworkAccessManager>
#include <QQuickItem>

#include <test_support/event_loop.h>

#include "qml_testing/qml_window.h"
#include "universal_image_item.h"

namespace meridale {
namespace {

// Pictures the pages draw as circles, checked by their pixels: a square red picture shows red
// in the middle and the background at the corners of its box. Runs on the software scene graph
// and, as a second program, on OpenGL.
class RoundPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QBuffer buffer(&png_);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    server_.route("/red.png", [this] { return QHttpServerResponse("image/png", png_); });
    port_ = server_.listen(QHostAddress::LocalHost, 0);
    UniversalImageItem::clearMemoryCache();
    UniversalImageItem::setNetworkAccessManager(&network_);
    ui.window.setColor(Qt::white);
  }
  void TearDown() override {
    ui.clear();
    UniversalImageItem::setNetworkAccessManager(nullptr);
    UniversalImageItem::clearMemoryCache();
  }
  QString url() const { return QStringLiteral("http://127.0.0.1:%1/red.png").arg(port_); }

  // Waits until the middle of `box` (scene coordinates) is red, then gives the window's picture.
  QImage shownWith(const QRectF& box) {
    QImage shot;
    testing::waitUntil([&] {
      testing::drainEvents();
      shot = ui.window.grabWindow();
      return shot.pixelColor(box.center().toPoint()) == QColor(Qt::red);
    });
    return shot;
  }
  static bool reddish(const QColor& c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; }
  // The middle is the picture; a point 2 px inside each corner of the box is not.
  void expectRound(QQuickItem* picture, const char* what) {
    ASSERT_NE(picture, nullptr) << what;
    const QRectF box = picture->mapRectToScene(QRectF(0, 0, picture->width(), picture->height()));
    const QImage shot = shownWith(box);
    EXPECT_TRUE(reddish(shot.pixelColor(box.center().toPoint()))) << what;
    const QRect corners = box.toRect().adjusted(2, 2, -3, -3);
    for (const QPoint corner :
         {corners.topLeft(), corners.topRight(), corners.bottomLeft(), corners.bottomRight()}) {
      EXPECT_FALSE(reddish(shot.pixelColor(corner)))
          << what << " at " << corner.x() << "," << corner.y();
    }
  }

  testing::QmlWindow ui{QSize(300, 300)};

 private:
  QByteArray png_;
  QHttpServer server_;
  quint16 port_ = 0;
  QNetworkAccessManager network_;
};

TEST_F(RoundPictureTest, TheEntityAvatarIsRound) {
  QQuickItem* avatar = ui.load(
      "EntityPictureAvatar { x: 40; y: 40; width: 96; height: 96; formState: QtObject {"
      " property bool avatarHasColor: false; property string avatarPhotoUrl: \"" +
      url().toUtf8() +
      "\"; property string avatarIcon: \"\"; property var avatarIconColor: undefined;"
      " property var texts: ({}) } }");
  ASSERT_NE(avatar, nullptr);
  expectRound(testing::findItem(avatar, "picture"), "entity avatar");
}

TEST_F(RoundPictureTest, TheContactsPictureOptionIsRound) {
  QQuickItem* sheet = ui.load(
      "ContactImportFilter { width: 300; contactLink: ({name: \"Ada\","
      " photoUrl: \"" +
      url().toUtf8() + "\"}) }");
  ASSERT_NE(sheet, nullptr);
  expectRound(testing::findItem(sheet, "picture"), "contact picture option");
}

}  // namespace
}  // namespace meridale
