// Renders the program's icon (an SVG) to the files other platforms want: PNGs of the usual sizes
// and a Windows icon file holding them all.
//
//   render_icons SVG OUT_DIR
//
// Writes OUT_DIR/meridale_<size>.png and OUT_DIR/windows_full.ico.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>
#include <cstdio>
#include <vector>

namespace {

void put16(QByteArray& out, quint16 value) {
  const quint16 le = qToLittleEndian(value);
  out.append(reinterpret_cast<const char*>(&le), 2);
}

void put32(QByteArray& out, quint32 value) {
  const quint32 le = qToLittleEndian(value);
  out.append(reinterpret_cast<const char*>(&le), 4);
}

// An .ico of PNG-compressed images: a header, one directory entry per image, then the images.
QByteArray icoOf(const std::vector<std::pair<int, QByteArray>>& pngs) {
  QByteArray out;
  put16(out, 0);  // reserved
  put16(out, 1);  // an icon
  put16(out, static_cast<quint16>(pngs.size()));
  quint32 offset = 6 + 16 * static_cast<quint32>(pngs.size());
  for (const auto& [size, png] : pngs) {
    out.append(static_cast<char>(size >= 256 ? 0 : size));  // 0 stands for 256
    out.append(static_cast<char>(size >= 256 ? 0 : size));
    out.append('\0');  // no palette
    out.append('\0');  // reserved
    put16(out, 1);     // colour planes
    put16(out, 32);    // bits per pixel
    put32(out, static_cast<quint32>(png.size()));
    put32(out, offset);
    offset += static_cast<quint32>(png.size());
  }
  for (const auto& entry : pngs) out.append(entry.second);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc != 3) {
    std::fputs("usage: render_icons SVG OUT_DIR\n", stderr);
    return 2;
  }
  QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
  if (!renderer.isValid()) {
    std::fprintf(stderr, "render_icons: cannot read %s\n", argv[1]);
    return 1;
  }
  const QDir out(QString::fromLocal8Bit(argv[2]));
  QDir().mkpath(out.path());
  std::vector<std::pair<int, QByteArray>> pngs;
  for (int size : {16, 20, 24, 32, 40, 48, 64, 128, 256}) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QFile file(out.filePath(QStringLiteral("meridale_%1.png").arg(size)));
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size()) return 1;
    pngs.emplace_back(size, png);
  }
  QFile ico(out.filePath(QStringLiteral("windows_full.ico")));
  const QByteArray bytes = icoOf(pngs);
  if (!ico.open(QIODevice::WriteOnly) || ico.write(bytes) != bytes.size()) return 1;
  return 0;
}
