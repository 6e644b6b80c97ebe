/*
 * Saves a shared picture through a file dialog and puts the text on the clipboard. Callers get the
 * one shared SystemShare from current, which makes a DesktopShare when none is set; setCurrent
 * swaps it. DesktopShare::share awaits the path first, then writes, then copies, so a cancelled or
 * failed save leaves the clipboard alone.
 */
#include "share/system_share.h"

#include <stdexcept>

#include <QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

#include "share/share_actions.h"
#include "utils/dialog_over_window.h"

namespace meridale {

namespace {

std::shared_ptr<SystemShare>& installed() {
  static std::shared_ptr<SystemShare> share;
  return share;
}

// The desktop's save dialog over the window the share came from.
QCoro::Task<QString> askWithDialog(QString suggestedName) {
  // The pictures folder, or home where there is none yet (the dialog would open in whatever
  // folder the program was started from).
  QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
  QPointer<QFileDialog> dialog = new QFileDialog(
      nullptr, QString(), QDir(folder).filePath(suggestedName), QStringLiteral("PNG (*.png)"));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  openOverFocusedWindow(*dialog);
  const int result = co_await qCoro(dialog.data(), &QDialog::finished);
  // The dialog may be destroyed during the wait; the QPointer is then null, which counts as giving
  // up.
  if (!dialog) co_return QString();
  const QStringList chosen = dialog->selectedFiles();
  // Not deleted at once, since this may be running from the dialog's own finished signal.
  dialog->deleteLater();
  if (result != QDialog::Accepted || chosen.isEmpty()) co_return QString();
  co_return chosen.first();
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
    const QString path = co_await askPath_(request.fileName);
    if (path.isEmpty()) co_return false;  // given up: nothing saved, nothing copied
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves an older picture whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(request.png) != request.png.size() ||
        !file.commit()) {
      throw std::runtime_error("The picture could not be saved: " +
                               file.errorString().toStdString());
    }
  }
  // The result tells whether text was copied: a picture saved without text still gives false.
  if (request.text.isEmpty()) co_return false;
  copyTextToClipboard(request.text);
  co_return true;
}

}  // namespace meridale
