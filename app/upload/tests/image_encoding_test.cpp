#include <gtest/gtest.h>
#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QSet>

#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include <l10n/locale_lookup.h>

#include "upload/image_encoding.h"
#include "upload/neu_quant.h"
#include "upload/picture_preparation.h"
#include "upload/storage_paths.h"

namespace meridale {
namespace {

QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, format).write(image);
  return bytes;
}

struct Decoded {
  QByteArray format;
  QImage image;
};

Decoded decode(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  Decoded decoded{reader.format(), {}};
  decoded.image = reader.read();
  return decoded;
}

// A picture with smooth gradients and hard edges, as photos have.
QImage sample(int width, int height, bool alpha = false) {
  QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int a = alpha ? 55 + (200 * x) / width : 255;
      image.setPixel(x, y,
                     qRgba((255 * x) / width, (255 * y) / height, x < width / 2 ? 40 : 220, a));
    }
  }
  return image;
}

// Inserts an EXIF block whose orientation tag says how to turn the picture upright, as cameras
// write it.
QByteArray withExifOrientation(QByteArray jpeg, quint16 orientation) {
  const char tiff[] = {'M',  'M',
                       0,    42,
                       0,    0,
                       0,    8,  // header, IFD at 8
                       0,    1,  // one entry
                       0x01, 0x12,
                       0,    3,
                       0,    0,
                       0,    1,  // Orientation, SHORT, 1
                       0,    static_cast<char>(orientation),
                       0,    0,  // its value
                       0,    0,
                       0,    0};  // no next IFD
  QByteArray app1("\xFF\xE1", 2);
  const int length = 2 + 6 + static_cast<int>(sizeof tiff);
  app1.append(static_cast<char>(length >> 8)).append(static_cast<char>(length & 0xFF));
  app1.append("Exif\0\0", 6).append(tiff, sizeof tiff);
  return jpeg.insert(2, app1);
}

TEST(ImageEncodingTest, FromExtensionIgnoresCaseAndTheDot) {
  const struct {
    const char* extension;
    ImageEncoding::Value encoding;
  } accepted[] = {
      {".jpg", ImageEncoding::jpeg}, {"jpg", ImageEncoding::jpeg},  {".jpeg", ImageEncoding::jpeg},
      {"jpeg", ImageEncoding::jpeg}, {".JPG", ImageEncoding::jpeg}, {".JpEg", ImageEncoding::jpeg},
      {".png", ImageEncoding::png},  {"PNG", ImageEncoding::png},   {".gif", ImageEncoding::gif},
      {".GIF", ImageEncoding::gif},  {"bmp", ImageEncoding::bmp},   {".BMP", ImageEncoding::bmp},
  };
  for (const auto& c : accepted) {
    EXPECT_EQ(ImageEncoding::fromExtension(c.extension), c.encoding) << c.extension;
  }
  for (const char* refused : {".webp", ".tiff", "", ".", ".jpgx", "j.pg", ".png "}) {
    try {
      ImageEncoding::fromExtension(refused);
      ADD_FAILURE() << "accepted " << refused;
    } catch (const UnsupportedImageExtension& error) {
      EXPECT_EQ(error.what(), std::string("Unsupported image extension/type: ") + refused);
    }
  }
  const ImageEncoding jpeg = ImageEncoding::jpeg;
  EXPECT_EQ(jpeg.name(), "jpeg");
  EXPECT_EQ(jpeg.toString(), "ImageEncoding.jpeg");
  EXPECT_EQ(ImageEncoding(ImageEncoding::bmp).contentType(), "image/bmp");
}

TEST(PicturePreparationTest, LongSideBecomes512AndNoSideZero) {
  const struct {
    QSize source;
    QSize stored;
  } cases[] = {
      {{1024, 512}, {512, 256}},                          // landscape
      {{300, 600}, {256, 512}},                           // portrait, enlarged
      {{700, 700}, {512, 512}},                           // square
      {{1000, 333}, {512, 170}},                          // truncated, not rounded
      {{1100, 1}, {512, 1}},                              // would truncate to 0
      {{1, 1100}, {1, 512}},     {{10, 10}, {512, 512}},  // enlarged
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source.width());
    EXPECT_EQ(uploadTargetSize(c.source), c.stored);
    const Decoded stored = decode(resizeForUpload(
        encoded(sample(c.source.width(), c.source.height()), "png"), ImageEncoding::png));
    EXPECT_EQ(stored.format, "png");
    EXPECT_EQ(stored.image.size(), c.stored);
  }
}

TEST(PicturePreparationTest, EachPixelTakesTheSourcePixelAtItsScaledPosition) {
  QImage source(3, 1, QImage::Format_RGB32);
  source.setPixel(0, 0, qRgb(255, 0, 0));
  source.setPixel(1, 0, qRgb(0, 255, 0));
  source.setPixel(2, 0, qRgb(0, 0, 255));
  const QImage wide = resizeNearest(source, {6, 2});
  const QRgb expected[] = {qRgb(255, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0),
                           qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(0, 0, 255)};
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ(wide.pixel(x, 0), expected[x]) << x;
    EXPECT_EQ(wide.pixel(x, 1), expected[x]) << x;
  }
  const QImage narrow = resizeNearest(source, {2, 1});  // columns 0 and 1 (1 * 3 / 2)
  EXPECT_EQ(narrow.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(narrow.pixel(1, 0), qRgb(0, 255, 0));
}

TEST(PicturePreparationTest, StoredOrientationIsAppliedBeforeResizing) {
  // 40 × 20: red on the left, blue on the right; orientation 6 turns it a quarter clockwise.
  QImage image(40, 20, QImage::Format_RGB32);
  for (int x = 0; x < 40; ++x) {
    for (int y = 0; y < 20; ++y) image.setPixel(x, y, x < 20 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
  }
  const QByteArray rotated = withExifOrientation(encoded(image, "jpeg"), 6);
  const Decoded stored = decode(resizeForUpload(rotated, ImageEncoding::png));
  ASSERT_EQ(stored.image.size(), QSize(256, 512));
  const QColor top = stored.image.pixelColor(128, 60);
  const QColor bottom = stored.image.pixelColor(128, 450);
  EXPECT_GT(top.red(), 200);
  EXPECT_LT(top.blue(), 60);
  EXPECT_GT(bottom.blue(), 200);
  EXPECT_LT(bottom.red(), 60);
}

QByteArray jpegOf(const QImage& image, bool progressive = false) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setProgressiveScanWrite(progressive);
  writer.write(image);
  return bytes;
}

// Photos are read row by row, keeping only the pixels the resize takes: where the target is more
// than half the picture, the result must be what resizing the whole decoded picture gives, for
// every stored orientation and kind of JPEG.
TEST(PicturePreparationTest, ReadingOnlyTheKeptRowsGivesTheSamePixels) {
  const struct {
    const char* name;
    QImage image;
    bool progressive;
  } pictures[] = {
      {"portrait, progressive", sample(333, 1001), true},
      {"small, enlarged", sample(37, 23), false},
      {"grey", sample(640, 479).convertToFormat(QImage::Format_Grayscale8), false},
  };
  for (const auto& picture : pictures) {
    for (quint16 orientation = 1; orientation <= 8; ++orientation) {
      SCOPED_TRACE(testing::Message() << picture.name << ", orientation " << orientation);
      const QByteArray bytes =
          withExifOrientation(jpegOf(picture.image, picture.progressive), orientation);
      const std::optional<QImage> whole = decodePicture(bytes);
      const std::optional<QImage> sampled = decodeForUpload(bytes);
      ASSERT_TRUE(whole && sampled);
      const QImage expected = resizeNearest(*whole, uploadTargetSize(whole->size()));
      ASSERT_EQ(sampled->size(), expected.size());
      ASSERT_EQ(sampled->format(), expected.format());
      for (int y = 0; y < expected.height(); ++y) {
        ASSERT_EQ(0, std::memcmp(sampled->constScanLine(y), expected.constScanLine(y),
                                 static_cast<std::size_t>(expected.width()) * 4))
            << "row " << y;
      }
    }
  }
}

// Where the decoder's own half, quarter or eighth reading still has the target's pixels, the
// pixels come from that reading: the same size and format as resizing the whole picture, turned
// the same way, and each pixel the average of the block it stands for instead of one pixel of it.
TEST(PicturePreparationTest, ALargePhotoIsReadAtTheDecodersScaleAndStaysUpright) {
  const auto meanDifference = [](const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) {
        const QRgb p = a.pixel(x, y);
        const QRgb q = b.pixel(x, y);
        sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
               std::abs(qBlue(p) - qBlue(q));
      }
    }
    return sum / (3.0 * a.width() * a.height());
  };
  // Half (602 × 301 for 512 × 255), a quarter (525 × 425 for 512 × 414), an eighth.
  for (const QSize size : {QSize(1203, 601), QSize(2100, 1700), QSize(4100, 3075)}) {
    const QByteArray jpeg = jpegOf(sample(size.width(), size.height()), size.width() == 2100);
    for (quint16 orientation = 1; orientation <= 8; ++orientation) {
      SCOPED_TRACE(testing::Message() << size.width() << ", orientation " << orientation);
      const QByteArray bytes = withExifOrientation(jpeg, orientation);
      const std::optional<QImage> whole = decodePicture(bytes);
      const std::optional<QImage> sampled = decodeForUpload(bytes);
      ASSERT_TRUE(whole && sampled);
      const QImage expected = resizeNearest(*whole, uploadTargetSize(whole->size()));
      ASSERT_EQ(sampled->size(), expected.size());
      ASSERT_EQ(sampled->format(), expected.format());
      // Gradients agree within rounding and the hard edge moves by at most a pixel; a picture
      // turned the wrong way would differ by tens of levels.
      EXPECT_LT(meanDifference(*sampled, expected), 2.0);
      EXPECT_NE(*sampled, expected);
    }
  }
}

// A cut-off photo reads as the usual reader reads it: the part that arrived, the rest filled.
TEST(PicturePreparationTest, ACutOffPhotoReadsAsTheUsualReaderReadsIt) {
  const QByteArray whole = encoded(sample(800, 600), "jpeg");
  for (const qsizetype kept : {whole.size() / 2, qsizetype{700}}) {
    SCOPED_TRACE(kept);
    const QByteArray cut = whole.left(kept);
    const std::optional<QImage> usual = decodePicture(cut);
    const std::optional<QImage> sampled = decodeForUpload(cut);
    ASSERT_EQ(usual.has_value(), sampled.has_value());
    if (usual) {
      EXPECT_EQ(*sampled, resizeNearest(*usual, uploadTargetSize(usual->size())));
    }
  }
}

// A bitmap cut short reads the rows that arrived and nothing of what lay in memory before: black
// where the file ends, the same at every reading.
TEST(PicturePreparationTest, ACutOffBitmapIsFilledWithBlackNotWithStrayMemory) {
  const QByteArray cut = encoded(sample(300, 300), "bmp").left(300 * 300 * 2);
  std::optional<QImage> readings[2];
  for (std::optional<QImage>& reading : readings) {
    {
      // Leave pictures' worth of non-zero bytes free for the decoder's next allocation.
      QImage litter(300, 300, QImage::Format_RGB32);
      litter.fill(0xFF123456);
    }
    reading = decodePicture(cut);
    ASSERT_TRUE(reading.has_value());
  }
  EXPECT_EQ(*readings[0], *readings[1]);
  // Rows are stored from the bottom up: the top ones never arrived, the bottom ones did.
  EXPECT_EQ(readings[0]->pixel(10, 0), qRgb(0, 0, 0));
  EXPECT_EQ(readings[0]->pixel(299, 299), sample(300, 300).pixel(299, 299));
}

TEST(PicturePreparationTest, BytesThatAreNoPictureAreRefused) {
  for (const QByteArray& bytes : {QByteArray(), QByteArray("%PDF-1.4 not a picture"),
                                  encoded(sample(8, 8), "png").left(40)}) {
    EXPECT_THROW(resizeForUpload(bytes, ImageEncoding::jpeg), UnreadablePicture);
  }
  const AppLocalizations english = lookupAppLocalizationsFor(AppLocale("en"));
  EXPECT_EQ(UnreadablePicture::localizedMessage(english),
            "This file is not a picture that can be uploaded.");
}

// Every row of a PNG starts with its filter type; 4 is Paeth.
std::vector<int> pngRowFilters(const QByteArray& png, int width, int height, int channels) {
  QByteArray idat;
  for (qsizetype at = 8; at + 8 <= png.size();) {
    const quint32 length = (quint32(quint8(png[at])) << 24) | (quint32(quint8(png[at + 1])) << 16) |
                           (quint32(quint8(png[at + 2])) << 8) | quint32(quint8(png[at + 3]));
    if (png.mid(at + 4, 4) == "IDAT") idat += png.mid(at + 8, length);
    at += 12 + length;
  }
  std::vector<unsigned char> raw(static_cast<std::size_t>(height) * (1 + width * channels));
  uLongf size = raw.size();
  EXPECT_EQ(
      uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(idat.constData()), idat.size()),
      Z_OK);
  EXPECT_EQ(size, raw.size());
  std::vector<int> filters;
  for (int y = 0; y < height; ++y) filters.push_back(raw[y * (1 + width * channels)]);
  return filters;
}

TEST(ImageEncodingTest, EachEncoderWritesItsFormatAtTheSameSize) {
  const QImage picture = sample(64, 48);
  for (const ImageEncoding encoding :
       {ImageEncoding::jpeg, ImageEncoding::png, ImageEncoding::gif, ImageEncoding::bmp}) {
    SCOPED_TRACE(encoding.name());
    const Decoded back = decode(encoding.encoder()(picture));
    EXPECT_EQ(back.format.toStdString(), encoding.name());
    ASSERT_EQ(back.image.size(), picture.size());
    // Mean difference per channel: none for the lossless formats, little for quality 100.
    long total = 0;
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) {
        const QRgb a = picture.pixel(x, y);
        const QRgb b = back.image.pixel(x, y);
        total += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                 std::abs(qBlue(a) - qBlue(b));
      }
    }
    const double mean = static_cast<double>(total) / (64 * 48 * 3);
    const double allowed = encoding == ImageEncoding::jpeg  ? 2.0
                           : encoding == ImageEncoding::gif ? 8.0
                                                            : 0.0;
    EXPECT_LE(mean, allowed);
  }
}

TEST(ImageEncodingTest, PngUsesThePaethFilterOnEveryRowAndKeepsAlpha) {
  const QImage opaque = sample(33, 17);
  const std::vector<int> paeth(17, 4);
  EXPECT_EQ(pngRowFilters(encodePng(opaque), 33, 17, 3), paeth);

  const QImage translucent = sample(33, 17, /*alpha=*/true);
  const QByteArray png = encodePng(translucent);
  EXPECT_EQ(pngRowFilters(png, 33, 17, 4), paeth);
  const QImage back = decode(png).image.convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(back.pixel(0, 0), translucent.pixel(0, 0));
  EXPECT_EQ(back.pixel(32, 16), translucent.pixel(32, 16));
}

TEST(ImageEncodingTest, GifPaletteLearnsThePicturesColours) {
  // Four flat colours: the network learns each of them exactly, so nothing needs dithering.
  QImage quarters(64, 64, QImage::Format_RGB32);
  const QRgb colours[] = {qRgb(200, 30, 30), qRgb(20, 160, 60), qRgb(30, 40, 220),
                          qRgb(250, 240, 10)};
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) quarters.setPixel(x, y, colours[(y / 32) * 2 + x / 32]);
  }
  const NeuQuant quantizer(quarters);
  for (const QRgb colour : colours) {
    const QRgb chosen =
        quantizer.palette()[quantizer.lookup(qRed(colour), qGreen(colour), qBlue(colour))];
    EXPECT_LE(std::abs(qRed(chosen) - qRed(colour)) + std::abs(qGreen(chosen) - qGreen(colour)) +
                  std::abs(qBlue(chosen) - qBlue(colour)),
              6)
        << std::hex << colour;
  }
  // A gradient of many colours comes back in at most 256.
  const QImage back =
      decode(encodeGif(sample(200, 120))).image.convertToFormat(QImage::Format_RGB32);
  QSet<QRgb> used;
  for (int y = 0; y < back.height(); ++y) {
    for (int x = 0; x < back.width(); ++x) used.insert(back.pixel(x, y));
  }
  EXPECT_LE(used.size(), 256);
  EXPECT_GT(used.size(), 64);
}

TEST(StoragePathsTest, IdsThatWouldChangeThePathAreRefused) {
  const QString longest(128, u'a');
  for (const QString& id : {QStringLiteral("Xy12Ab34Cd56Ef78Gh90"), QStringLiteral("uid_with-dash"),
                            QStringLiteral("a.b"), longest}) {
    EXPECT_NO_THROW(requireStorageSafeId(id)) << id.toStdString();
  }
  for (const QString& id :
       {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b"),
        QStringLiteral("a\\b"), QStringLiteral("a\nb"), QString("a") + QChar(0x7f) + "b",
        QString("a") + QChar(0x1) + "b", longest + u'a'}) {
    EXPECT_THROW(requireStorageSafeId(id), UnsafeStoragePath) << id.toStdString();
  }
  EXPECT_EQ(entityPictureFolder("u1"), "profilePictures/u1/entities");
  EXPECT_EQ(entityPictureFileName("e1", ".JPG"), "entity_custom_e1.JPG");
  EXPECT_EQ(avatarFolder("u1"), "profilePictures/u1");
  EXPECT_EQ(avatarFileName("u1", "png"), "u1.png");
  EXPECT_THROW(entityPictureFileName("../e1", ".png"), UnsafeStoragePath);
  EXPECT_NO_THROW(requireStorageSafeFolder("profilePictures/u1/entities"));
  for (const char* folder : {"profilePictures//entities", "profilePictures/../x", "/x", "x/"}) {
    EXPECT_THROW(requireStorageSafeFolder(folder), UnsafeStoragePath) << folder;
  }
}

}  // namespace
}  // namespace meridale
