#include "upload/picture_preparation.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cstdint>

#include <l10n/app_localizations.h>

#include "jpeg_sampling.h"

namespace meridale {

UnreadablePicture::UnreadablePicture()
    : std::runtime_error("The picked file is not a picture that can be read") {}

QString UnreadablePicture::localizedMessage(const AppLocalizations& texts) {
  return texts.servicesUiUploadUnreadableImage();
}

QSize uploadTargetSize(QSize source) {
  if (source.isEmpty()) return {};
  const double ratio = static_cast<double>(source.width()) / source.height();
  int width = kUploadLongSide;
  int height = kUploadLongSide;
  if (ratio > 1) {
    height = static_cast<int>(kUploadLongSide / ratio);
  } else {
    width = static_cast<int>(ratio * kUploadLongSide);
  }
  // A very long, thin picture would truncate to zero pixels, which no encoder can write.
  return {std::max(width, 1), std::max(height, 1)};
}

namespace {

// The bitmap decoder reads a file cut short up to where it ends and leaves the rows it never
// reached as they were in memory: stray bytes of this program would be uploaded with the picture,
// and differ from one reading to the next. It fills a picture it is given of the right size and
// format, so it is given a black one (transparent where the format has alpha), as a cut-off photo
// is filled. Other decoders make their own pictures.
QImage blankPictureFor(QImageReader& reader) {
  if (reader.format() != "bmp") return {};
  const QSize size = reader.size();
  const QImage::Format format = reader.imageFormat();
  if (size.isEmpty() || format == QImage::Format_Invalid) return {};
  // Above the decoder's allocation limit the reading is refused anyway: allocate nothing for it.
  const double megabytes = static_cast<double>(size.width()) * size.height() *
                           QImage::toPixelFormat(format).bitsPerPixel() / 8.0 / (1024.0 * 1024.0);
  const int limit = QImageReader::allocationLimit();
  if (limit > 0 && megabytes > limit) return {};
  QImage blank(size, format);
  if (blank.isNull()) return {};
  if (blank.depth() > 8) {
    blank.fill(blank.hasAlphaChannel() ? Qt::transparent : Qt::black);
  } else {
    blank.fill(0U);
  }
  return blank;
}

}  // namespace

std::optional<QImage> decodePicture(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  QImage image = blankPictureFor(reader);
  if (!reader.read(&image) || image.isNull()) return std::nullopt;
  return image;
}

QImage resizeNearest(const QImage& source, QSize size) {
  QImage image = source;
  if (image.depth() != 32) {
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                          : QImage::Format_RGB32);
  }
  QImage target(size, image.format());
  const std::int64_t sourceWidth = image.width();
  const std::int64_t sourceHeight = image.height();
  std::vector<int> columns(static_cast<std::size_t>(size.width()));
  for (int x = 0; x < size.width(); ++x) {
    columns[x] = static_cast<int>(x * sourceWidth / size.width());
  }
  for (int y = 0; y < size.height(); ++y) {
    const auto* in = reinterpret_cast<const quint32*>(
        image.constScanLine(static_cast<int>(y * sourceHeight / size.height())));
    auto* out = reinterpret_cast<quint32*>(target.scanLine(y));
    for (int x = 0; x < size.width(); ++x) out[x] = in[columns[x]];
  }
  return target;
}

std::optional<QImage> decodeForUpload(const QByteArray& bytes) {
  {
    // A camera photo is mostly pixels the resize drops: read a JPEG's rows one at a time
    // instead of decoding the whole bitmap first.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (reader.format() == "jpeg") {
      if (auto sampled = sampleJpegNearest(bytes, reader.transformation(), uploadTargetSize)) {
        return sampled;
      }
    }
  }
  const std::optional<QImage> picture = decodePicture(bytes);
  if (!picture) return std::nullopt;
  return resizeNearest(*picture, uploadTargetSize(picture->size()));
}

QByteArray resizeForUpload(const QByteArray& bytes, ImageEncoding encoding) {
  const std::optional<QImage> picture = decodeForUpload(bytes);
  if (!picture) throw UnreadablePicture();
  return encoding.encoder()(*picture);
}

}  // namespace meridale
