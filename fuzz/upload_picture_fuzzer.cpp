// A file the user picks as a picture, prepared for upload. The first byte chooses the format it
// is written in, the rest are the file's bytes. Unreadable bytes are refused with
// UnreadablePicture only; a picture that is read comes out as that format at the upload size
// (512 on the long side, every side at least one pixel), and reads back at that size. A JPEG is
// read row by row for the upload: unless the decoder's scaled reading is used (the upload size is
// at most half the picture), its pixels must be those of resizing the whole decoded picture.
#include <upload/image_encoding.h>
#include <upload/picture_preparation.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <optional>

#include "fuzz_support.h"

using namespace meridale;

namespace {

bool isJpeg(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  return QImageReader(&buffer).format() == "jpeg";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The slow encoders (GIF's quantiser, PNG's filter) on a quarter of the inputs, so that more
  // inputs reach the decoders.
  static constexpr ImageEncoding::Value kEncodings[] = {
      ImageEncoding::jpeg, ImageEncoding::png, ImageEncoding::gif,  ImageEncoding::bmp,
      ImageEncoding::jpeg, ImageEncoding::bmp, ImageEncoding::jpeg, ImageEncoding::bmp};
  const ImageEncoding encoding = kEncodings[data[0] % 8];
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

  const std::optional<QImage> picture = decodePicture(bytes);
  QByteArray prepared;
  try {
    prepared = resizeForUpload(bytes, encoding);
  } catch (const UnreadablePicture&) {
    fuzz::check(!picture, "a readable picture refused");
    return 0;
  }
  fuzz::check(picture.has_value(), "an unreadable picture accepted");
  const QSize expected = uploadTargetSize(picture->size());
  fuzz::check(expected.width() >= 1 && expected.height() >= 1, "an upload size below one pixel");
  fuzz::check(std::max(expected.width(), expected.height()) == kUploadLongSide,
              "a long side other than the upload size");
  const std::optional<QImage> resized = decodeForUpload(bytes);
  fuzz::check(resized.has_value(), "a readable picture not resized");
  const QImage whole = resizeNearest(*picture, expected);
  fuzz::check(resized->size() == whole.size() && resized->format() == whole.format(),
              "reading row by row gives another size or format");
  // A JPEG whose half-size reading still has the upload size's pixels is read at the decoder's
  // own scale, each pixel the average of the block it stands for: only the pictures read in full
  // must give the very pixels of the whole picture.
  const bool scaled = isJpeg(bytes) && (picture->width() + 1) / 2 >= expected.width() &&
                      (picture->height() + 1) / 2 >= expected.height();
  for (int y = 0; !scaled && y < whole.height(); ++y) {
    fuzz::check(
        std::equal(resized->constScanLine(y), resized->constScanLine(y) + whole.bytesPerLine(),
                   whole.constScanLine(y)),
        "reading row by row gives other pixels");
  }
  const QImage stored = QImage::fromData(prepared, encoding.name().c_str());
  fuzz::check(!stored.isNull(), "the prepared picture does not read back", encoding.name());
  fuzz::check(stored.size() == expected, "the prepared picture has another size", encoding.name());
  return 0;
}
