// Renders an SVG picture to a PNG of the given size, for pictures the views load as images.
//
//   render_picture SVG PNG SIZE
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 4) {
    std::fputs("usage: render_picture SVG PNG SIZE\n", stderr);
    return 2;
  }
  QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
  if (!svg.isValid()) {
    std::fprintf(stderr, "render_picture: cannot read %s\n", argv[1]);
    return 1;
  }
  const int size = QString::fromLocal8Bit(argv[3]).toInt();
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  svg.render(&painter);
  painter.end();
  if (!image.save(QString::fromLocal8Bit(argv[2]))) {
    std::fprintf(stderr, "render_picture: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
