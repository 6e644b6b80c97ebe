#include "jpeg_sampling.h"

#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <vector>

#include <jpeglib.h>

namespace meridale {
namespace {

// The decoder reports fatal errors by calling error_exit, which must not return: it jumps back
// to the decode below. Warnings (a truncated file, corrupt data that the decoder skips) are not
// printed; the decoder goes on as the usual image reader does.
struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void jumpOnError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

void silent(j_common_ptr) {}

// Which stored pixels the resized picture takes. A "line" is a run of target pixels that come
// from one stored row: a target row, or a target column when the orientation turns the picture a
// quarter. Everything is set up before decoding so that a decoder error, which jumps out of the
// decode, skips no destructor.
class Sampling {
 public:
  Sampling(QImageIOHandler::Transformations orientation, QSize (*targetSize)(QSize))
      : orientation_(orientation), targetSize_(targetSize) {}

  // The target size of a stored width × height picture, in stored orientation (a quarter turn
  // swaps its sides); empty when there is none.
  QSize storedTarget(int width, int height) noexcept {
    try {
      const bool quarter = orientation_ & QImageIOHandler::TransformationRotate90;
      const QSize upright = quarter ? QSize(height, width) : QSize(width, height);
      target_ = targetSize_(upright);
      return quarter ? target_.transposed() : target_;
    } catch (...) {
      target_ = {};
      return {};
    }
  }

  // Plans the sampling of the decoded width × height picture (the stored one, or the decoder's
  // scaled-down reading of it) into the target that storedTarget set; false when it cannot be
  // made.
  bool prepare(int width, int height) noexcept {
    try {
      const bool quarter = orientation_ & QImageIOHandler::TransformationRotate90;
      const bool mirrorX = orientation_ & QImageIOHandler::TransformationMirror;
      // Turning a quarter clockwise puts the stored bottom row at the upright left.
      const bool mirrorY = bool(orientation_ & QImageIOHandler::TransformationFlip) != quarter;
      const QSize target = target_;
      if (target.isEmpty()) return false;
      swap_ = quarter;
      const int lines = quarter ? target.width() : target.height();
      const int picks = quarter ? target.height() : target.width();
      // Along each axis the target pixel t takes the upright pixel t * length / count, as
      // resizeNearest does; a mirrored axis counts from the far end of the stored picture.
      const auto scaled = [](int t, int length, int count, bool mirrored) {
        const int v = static_cast<int>(std::int64_t{t} * length / count);
        return mirrored ? length - 1 - v : v;
      };
      lineRow_.resize(static_cast<std::size_t>(lines));
      for (int i = 0; i < lines; ++i) lineRow_[i] = scaled(i, height, lines, mirrorY);
      pick_.resize(static_cast<std::size_t>(picks));
      for (int j = 0; j < picks; ++j) pick_[j] = scaled(j, width, picks, mirrorX);
      order_.resize(lineRow_.size());
      std::iota(order_.begin(), order_.end(), 0);
      std::stable_sort(order_.begin(), order_.end(),
                       [this](int a, int b) { return lineRow_[a] < lineRow_[b]; });
      row_.assign(static_cast<std::size_t>(width), 0);
      image_ = QImage(target, QImage::Format_RGB32);
      return !image_.isNull();
    } catch (...) {
      return false;
    }
  }

  JSAMPROW row() { return reinterpret_cast<JSAMPROW>(row_.data()); }

  // Takes what it needs of the stored row that row() now holds.
  void take(int storedRow) {
    for (; next_ < order_.size() && lineRow_[order_[next_]] == storedRow; ++next_) {
      const int line = order_[next_];
      if (swap_) {
        for (std::size_t j = 0; j < pick_.size(); ++j) {
          reinterpret_cast<quint32*>(image_.scanLine(static_cast<int>(j)))[line] = row_[pick_[j]];
        }
      } else {
        auto* out = reinterpret_cast<quint32*>(image_.scanLine(line));
        for (std::size_t j = 0; j < pick_.size(); ++j) out[j] = row_[pick_[j]];
      }
    }
  }

  bool complete() const { return next_ == order_.size(); }

  QImage image() const { return image_; }

 private:
  QImageIOHandler::Transformations orientation_;
  QSize (*targetSize_)(QSize);
  QSize target_;
  bool swap_ = false;
  std::vector<int> lineRow_;
  std::vector<int> order_;
  std::vector<int> pick_;
  std::vector<quint32> row_;
  std::size_t next_ = 0;
  QImage image_;
};

// Only trivially destructible locals from here on: error_exit jumps back into this frame.
bool decode(const QByteArray& bytes, Sampling& sampling) {
  jpeg_decompress_struct info;
  JpegErrors errors;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jumpOnError;
  errors.manager.output_message = silent;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  const bool readable = info.jpeg_color_space == JCS_GRAYSCALE ||
                        info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB;
  // The usual reader refuses a bitmap above its allocation limit; so does this path, so that
  // both agree on what counts as readable.
  const double bitmapMegabytes = 4.0 * info.image_width * info.image_height / (1024.0 * 1024.0);
  const int limit = QImageReader::allocationLimit();
  const QSize target = sampling.storedTarget(static_cast<int>(info.image_width),
                                             static_cast<int>(info.image_height));
  if (!readable || (limit > 0 && bitmapMegabytes > limit) || target.isEmpty()) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
  // The decoder's own scaled reading (an eighth, a quarter or half of each side) costs a fraction
  // of the full one: take the smallest that still has at least the target's pixels along both
  // sides, so that the resize still only picks pixels and never enlarges.
  info.scale_num = 1;
  for (const unsigned denominator : {8U, 4U, 2U, 1U}) {
    info.scale_denom = denominator;
    jpeg_calc_output_dimensions(&info);
    if (static_cast<int>(info.output_width) >= target.width() &&
        static_cast<int>(info.output_height) >= target.height()) {
      break;
    }
  }
  if (!sampling.prepare(static_cast<int>(info.output_width),
                        static_cast<int>(info.output_height))) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_start_decompress(&info);
  // Every row is read, also those below the last one kept, and the file is read to its end: a
  // file the decoder gives up on part-way is left to the usual reader, whatever rows it kept.
  while (info.output_scanline < info.output_height) {
    const int stored = static_cast<int>(info.output_scanline);
    JSAMPROW row = sampling.row();
    if (jpeg_read_scanlines(&info, &row, 1) != 1) break;
    sampling.take(stored);
  }
  const bool done = info.output_scanline == info.output_height && sampling.complete();
  if (done) jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return done;
}

}  // namespace

std::optional<QImage> sampleJpegNearest(const QByteArray& bytes,
                                        QImageIOHandler::Transformations orientation,
                                        QSize (*targetSize)(QSize upright)) {
  Sampling sampling(orientation, targetSize);
  if (!decode(bytes, sampling)) return std::nullopt;
  return sampling.image();
}

}  // namespace meridale
