#include "entity/image_picker.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

#include "entity/picture_files.h"
#include "utils/dialog_over_window.h"

namespace meridale {

namespace {

// The desktop's file dialog, opened without a loop of its own over the program's window: the
// window keeps drawing while it is open, and the dialog stays in front of it.
class FileDialogPicker final : public ImagePicker {
 public:
  QCoro::Task<std::optional<QString>> pickImageFile() override {
    QPointer<QFileDialog> dialog = new QFileDialog(
        nullptr, QString(), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        imageFileDialogFilter());
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    openOverFocusedWindow(*dialog);
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog) co_return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || chosen.isEmpty() || chosen.first().isEmpty())
      co_return std::nullopt;
    co_return chosen.first();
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
