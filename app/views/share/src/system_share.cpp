#include "share/system_share.h"

#include <stdexcept>

#include <QDir>
#include <QFileDialog>
#include <QSaveFile>
#include <QStandardPaths>

#include "share/share_actions.h"

namespace meridale {

namespace {

std::shared_ptr<SystemShare>& installed() {
  static std::shared_ptr<SystemShare> share;
  return share;
}

QString askWithDialog(const QString& suggestedName) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (folder.isEmpty()) folder = QDir::homePath();
  return QFileDialog::getSaveFileName(nullptr, QString(), QDir(folder).filePath(suggestedName),
                                      QStringLiteral("PNG (*.png)"));
}

}  // namespace

std::shared_ptr<SystemShare> SystemShare::current() {
  if (!installed()) installed() = std::make_shared<DesktopShare>();
  return installed();
}

void SystemShare::setCurrent(std::shared_ptr<SystemShare> share) {
  installed() = std::move(share);
}

DesktopShare::DesktopShare(AskPath askPath)
    : askPath_(askPath ? std::move(askPath) : AskPath(&askWithDialog)) {}

QCoro::Task<bool> DesktopShare::share(ShareRequest request) {
  if (!request.png.isEmpty()) {
    const QString path = askPath_(request.fileName);
    if (path.isEmpty()) co_return false;  // given up: nothing saved, nothing copied
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(request.png) != request.png.size() ||
        !file.commit()) {
      throw std::runtime_error("The picture could not be saved: " +
                               file.errorString().toStdString());
    }
  }
  if (request.text.isEmpty()) co_return false;
  copyTextToClipboard(request.text);
  co_return true;
}

}  // namespace meridale
