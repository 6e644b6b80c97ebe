#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <services/timer_source.h>

#include "updates/update_facility.h"

namespace meridale {

// The update facility on Linux. A check reads the appcast, takes the newest release for this
// platform above the installed version, downloads its file into the staging folder and verifies
// its Ed25519 signature with the program's public key before it reports "update-downloaded"; the
// signature covers the item's version and the file's name with its bytes (releaseStatement).
// Unsigned items, bad signatures, a length other than the appcast's and anything but https (http
// only to a loopback host) are refused with an "error" event, and the file is deleted. Installing
// is the system package manager's job: the verified file stays in the staging folder (`stagedFile`)
// and no installer is started, so "before-quit-for-update" is never raised here. Checks run on the
// UI thread's event loop; the download streams to disk and the verification runs on a worker
// thread.
class AppcastUpdater final : public QObject, public UpdateFacility {
  Q_OBJECT
  Q_PROPERTY(QString stagedFile READ stagedFile NOTIFY stagedChanged)
  Q_PROPERTY(QString stagedVersion READ stagedVersion NOTIFY stagedChanged)

 public:
  struct Options {
    std::string installedVersion;  // "2.1.0+73"
    QByteArray publicKeyPem;       // Ed25519, PEM
    QString stagingDir;
    std::string os = "linux";
    std::shared_ptr<TimerSource> timers = TimerSource::qt();
    std::chrono::milliseconds transferTimeout{60000};  // without a byte received
    // Tells the user where a verified update waits: once per version and run, and again at
    // every check the user asks for.
    std::function<void(const QString& version, const QString& file)> onStaged;
  };

  explicit AppcastUpdater(Options options, QObject* parent = nullptr);
  ~AppcastUpdater() override;

  // The public key the program carries as a resource; empty when it carries none.
  static QByteArray carriedPublicKey();
  // The user's own folder for verified updates.
  static QString defaultStagingDir();
  // https with a host, or http to a loopback host.
  static bool isAllowedUrl(const QUrl& url);

  QCoro::Task<void> addUpdaterListener(UpdateListener* listener) override;
  QCoro::Task<void> removeUpdaterListener(UpdateListener* listener) override;
  // An empty feed turns checks off. Throws for a feed that is not allowed.
  QCoro::Task<void> setFeedURL(QUrl feed) override;
  QCoro::Task<void> setScheduledCheckInterval(std::chrono::seconds interval) override;
  // Completes when the check has ended; its outcome goes to the listeners. A check while one
  // runs does nothing. Throws when no feed is set.
  QCoro::Task<void> checkForUpdates(bool inBackground) override;

  QString stagedFile() const { return stagedFile_; }
  QString stagedVersion() const { return stagedVersion_; }

 signals:
  void stagedChanged();

 private:
  QCoro::Task<void> runCheck(bool askedByUser);
  // The verified file of `item` in the staging folder; throws (with the file deleted) otherwise.
  QCoro::Task<QString> fetchVerified(AppcastItem item);
  QCoro::Task<void> download(QUrl url, QString path, qint64 length);
  void emitEvent(const UpdateEvent& event);
  void armSchedule();

  Options options_;
  QNetworkAccessManager network_;
  QUrl feed_;
  std::chrono::seconds interval_{0};
  std::shared_ptr<TimerHandle> schedule_;
  std::vector<UpdateListener*> listeners_;
  bool checking_ = false;
  QString stagedFile_;
  QString stagedVersion_;
  QString announcedVersion_;
};

}  // namespace meridale
