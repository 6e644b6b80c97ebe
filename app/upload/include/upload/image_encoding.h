#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <stdexcept>
#include <string>

namespace meridale {

// The extension of a picture's file name names no format we write.
class UnsupportedImageExtension : public std::invalid_argument {
 public:
  explicit UnsupportedImageExtension(const QString& extension);
};

// The formats an uploaded picture is written in. The member name is also the extension the
// stored file gets and the second half of its content type.
class ImageEncoding {
 public:
  enum Value { jpeg, png, gif, bmp };
  using Encoder = QByteArray (*)(const QImage& image);

  constexpr ImageEncoding(Value value) : value_(value) {}  // NOLINT: an enum in a class
  constexpr operator Value() const { return value_; }      // NOLINT

  // The encoding an extension names, with or without its dot and in any case (".JPG" is a
  // JPEG); anything else throws UnsupportedImageExtension.
  static ImageEncoding fromExtension(const QString& extension);

  // "jpeg", "png", "gif", "bmp".
  std::string name() const;
  // "ImageEncoding.jpeg", ...
  std::string toString() const;
  // "image/jpeg", ...
  std::string contentType() const;
  // JPEG at quality 100; PNG with the Paeth filter on every row; GIF in 256 colours quantised
  // by a neural network and dithered (Floyd-Steinberg); BMP.
  Encoder encoder() const;

 private:
  Value value_;
};

QByteArray encodeJpeg(const QImage& image);
QByteArray encodePng(const QImage& image);
QByteArray encodeGif(const QImage& image);
QByteArray encodeBmp(const QImage& image);

}  // namespace meridale
