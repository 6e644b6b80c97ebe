#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace meridale {

// The platform's file picker for one picture.
class ImagePicker {
 public:
  virtual ~ImagePicker() = default;
  // The chosen file's path; none when cancelled.
  virtual QCoro::Task<std::optional<QString>> pickImageFile() = 0;

  // The process's: a file dialog over the picture extensions.
  static ImagePicker& instance();
  static void setInstance(std::shared_ptr<ImagePicker> picker);
};

}  // namespace meridale
