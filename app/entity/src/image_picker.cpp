#include "entity/image_picker.h"

#include <QFileDialog>
#include <QStandardPaths>

#include "entity/picture_files.h"

namespace meridale {

namespace {

class FileDialogPicker final : public ImagePicker {
 public:
  QCoro::Task<std::optional<QString>> pickImageFile() override {
    const QString path = QFileDialog::getOpenFileName(
        nullptr, QString(), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        imageFileDialogFilter());
    if (path.isEmpty()) co_return std::nullopt;
    co_return path;
  }
};

std::shared_ptr<ImagePicker>& current() {
  static std::shared_ptr<ImagePicker> picker = std::make_shared<FileDialogPicker>();
  return picker;
}

}  // namespace

ImagePicker& ImagePicker::instance() {
  return *current();
}

void ImagePicker::setInstance(std::shared_ptr<ImagePicker> picker) {
  current() = picker ? std::move(picker) : std::make_shared<FileDialogPicker>();
}

}  // namespace meridale
