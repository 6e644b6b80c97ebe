/*
 * Checks an appcast feed for a newer release, downloads it, verifies its signature and leaves it
 * in a staging folder. A check starts from the timer or from a caller, and `checking_` keeps two
 * from overlapping. `runCheck` picks the release and reports each stage to the listeners, while
 * `fetchVerified` and `download` do the file work and report failure by throwing. The object may
 * be destroyed while a coroutine waits, so code that resumes tests a QPointer to it before
 * touching members.
 */
#include "updates/appcast_updater.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

#include <tazel_logger/tazel_logger.h>

#include "updates/appcast.h"
#include "updates/semantic_version.h"
#include "updates/signature.h"

namespace meridale {

namespace {

class UpdateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The outcome brought back from the worker thread. `error` is filled when the check could not be
// made, which is reported differently from a signature that does not match.
struct Verification {
  bool valid = false;
  std::string error;
};

// Runs a task nobody awaits. The task is passed as a parameter, not captured, so that it lives in
// the coroutine's frame after the lambda itself is gone. Failures end in the log, as there is no
// caller to receive them.
void detach(QCoro::Task<void> task) {
  [](QCoro::Task<void> task) -> QCoro::Task<void> {
    try {
      co_await std::move(task);
    } catch (const std::exception& e) {
      TazelLogger::warning<AppcastUpdater>(std::string("Scheduled update check failed: ") +
                                           e.what());
    }
  }(std::move(task));
}

// The enclosure's own file name, reduced to characters that are safe in a path.
QString safeFileName(const QUrl& url) {
  // Cutting to 200 characters leaves room for the suffixes added later. "my app.AppImage" becomes
  // "my_app.AppImage".
  QString name = QFileInfo(url.path()).fileName().left(200);
  for (QChar& c : name) {
    const bool safe = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                      (c >= u'0' && c <= u'9') || c == u'.' || c == u'_' || c == u'-' || c == u'+';
    if (!safe) c = u'_';
  }
  while (name.startsWith(u'.')) name.remove(0, 1);
  // A final name must not end in ".part", the suffix of unfinished downloads: "a.part" becomes
  // "a.part.update". A name of dots alone is emptied above and becomes ".update".
  if (name.isEmpty() || name.endsWith(QStringLiteral(".part"))) name += QStringLiteral(".update");
  return name;
}

std::string describe(const AppcastItem& item) {
  return "The update " + item.versionString;
}

// With this redirect policy a reply waits at each redirect for `redirectAllowed`, so every reply
// made from such a request also needs `allowOnlySafeRedirects`. The timeout counts time without
// data moving, not the whole transfer.
QNetworkRequest requestFor(const QUrl& url, std::chrono::milliseconds timeout) {
  QNetworkRequest request(url);
  // Each redirect is checked against the same rule as the first address.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::UserVerifiedRedirectPolicy);
  request.setTransferTimeout(static_cast<int>(timeout.count()));
  return request;
}

void allowOnlySafeRedirects(QNetworkReply* reply) {
  QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
    if (AppcastUpdater::isAllowedUrl(target)) {
      emit reply->redirectAllowed();
    } else {
      // The abort finishes the reply with an error, so the coroutine waiting on it resumes and
      // reports the failure.
      reply->abort();
    }
  });
}

}  // namespace

AppcastUpdater::AppcastUpdater(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
  if (!options_.timers) options_.timers = TimerSource::qt();
}

AppcastUpdater::~AppcastUpdater() {
  if (schedule_) schedule_->cancel();
}

// Gives an empty key when the resource cannot be opened. Verification then throws, so an update is
// refused rather than accepted unchecked.
QByteArray AppcastUpdater::carriedPublicKey() {
  QFile key(QStringLiteral(":/meridale/update_public_key.pem"));
  if (!key.open(QIODevice::ReadOnly)) return {};
  return key.readAll();
}

QString AppcastUpdater::defaultStagingDir() {
  return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
         QStringLiteral("/updates");
}

bool AppcastUpdater::isAllowedUrl(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  if (url.scheme() == u"https") return true;
  if (url.scheme() != u"http") return false;
  const QString host = url.host();
  return host == u"localhost" || QHostAddress(host).isLoopback();
}

// Listeners are held as plain pointers and not owned, so one must be removed before it is
// destroyed. Adding the same one twice has no further effect.
QCoro::Task<void> AppcastUpdater::addUpdaterListener(UpdateListener* listener) {
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
    listeners_.push_back(listener);
  }
  co_return;
}

QCoro::Task<void> AppcastUpdater::removeUpdaterListener(UpdateListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
  co_return;
}

// A refused address throws before anything changes, so the earlier feed and its schedule stay. An
// empty address is accepted and stops the schedule.
QCoro::Task<void> AppcastUpdater::setFeedURL(QUrl feed) {
  if (!feed.isEmpty() && !isAllowedUrl(feed)) {
    throw UpdateError("The appcast feed must use https: " + feed.toString().toStdString());
  }
  feed_ = std::move(feed);
  armSchedule();
  co_return;
}

QCoro::Task<void> AppcastUpdater::setScheduledCheckInterval(std::chrono::seconds interval) {
  interval_ = interval;
  armSchedule();
  co_return;
}

// Called after either setting changes, so feed and interval can be set in any order; the timer
// starts once both are usable. The first scheduled check comes a full interval later.
void AppcastUpdater::armSchedule() {
  if (schedule_) schedule_->cancel();
  schedule_.reset();
  if (feed_.isEmpty() || interval_.count() <= 0) return;
  QPointer<AppcastUpdater> self(this);
  schedule_ = options_.timers->start(interval_, [self] {
    if (!self) return;
    // The next round is armed before the check starts, so a slow or failing check does not hold up
    // the schedule.
    self->armSchedule();
    detach(self->checkForUpdates(true));
  });
}

QCoro::Task<void> AppcastUpdater::checkForUpdates(bool inBackground) {
  // Both kinds run alike; only a check the user asked for names a staged update again.
  if (feed_.isEmpty()) throw UpdateError("No appcast feed is set.");
  // A request made during a running check returns at once, with no events of its own.
  if (checking_) co_return;
  checking_ = true;
  QPointer<AppcastUpdater> self(this);
  // `runCheck` turns feed and download failures into "error" events instead of throwing, so the
  // flag is cleared after those too.
  co_await runCheck(!inBackground);
  if (self) checking_ = false;
}

void AppcastUpdater::emitEvent(const UpdateEvent& event) {
  // A copy: a listener may leave while it is told.
  const std::vector<UpdateListener*> listeners = listeners_;
  for (UpdateListener* listener : listeners) {
    // Skips a listener that an earlier one removed during this round. One added meanwhile hears
    // only the next event.
    if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) {
      listener->onUpdaterEvent(event);
    }
  }
}

QCoro::Task<void> AppcastUpdater::runCheck(bool askedByUser) {
  QPointer<AppcastUpdater> self(this);
  emitEvent({.kind = "checking-for-update"});

  std::vector<AppcastItem> items;
  std::optional<AppcastItem> newest;
  std::string failure;
  try {
    const QNetworkRequest request = requestFor(feed_, options_.transferTimeout);
    QNetworkReply* reply = network_.get(request);
    // Released through `deleteLater`, because the coroutine can resume while the reply is still
    // emitting its signal.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(
        reply, [](QNetworkReply* r) { r->deleteLater(); });
    allowOnlySafeRedirects(reply);
    co_await qCoro(reply).waitForFinished();
    if (!self) co_return;
    if (reply->error() != QNetworkReply::NoError) {
      throw UpdateError("The appcast could not be read: " + reply->errorString().toStdString());
    }
    items = parseAppcast(reply->readAll(), options_.os);
    // An installed version that cannot be parsed throws here and ends the check as an "error"
    // event, since nothing could be compared with it.
    const SemanticVersion installed = SemanticVersion::parse(options_.installedVersion);
    std::optional<SemanticVersion> best;
    for (const AppcastItem& item : items) {
      SemanticVersion version;
      try {
        version = SemanticVersion::parse(item.versionString);
      } catch (const VersionFormatError&) {
        continue;  // an item this program cannot order is never offered
      }
      // With 1.2.0 installed and 1.1.0, 1.3.0 and 1.4.0-beta in the feed, 1.4.0-beta is chosen:
      // pre-releases are not filtered out. Of two equal versions the earlier item stays.
      if (version > installed && (!best || version > *best)) {
        best = version;
        newest = item;
      }
    }
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // Listeners are told outside the try block, so an exception from one of them is not taken for a
  // failure of the feed.
  if (!failure.empty()) {
    emitEvent({.kind = "error", .error = failure});
    co_return;
  }
  if (!newest) {
    emitEvent({.kind = "update-not-available", .appcast = items});
    co_return;
  }
  emitEvent({.kind = "update-available", .appcast = items, .appcastItem = newest});

  QString file;
  try {
    file = co_await fetchVerified(*newest);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // Must come before any event or member access: `fetchVerified` also throws when the object was
  // destroyed during the download.
  if (!self) co_return;
  if (!failure.empty()) {
    emitEvent({.kind = "error", .error = failure, .appcastItem = newest});
    co_return;
  }
  stagedFile_ = file;
  stagedVersion_ = QString::fromStdString(newest->versionString);
  emit stagedChanged();
  // A scheduled check that finds 1.3.0 staged again stays quiet here, while one the user asked for
  // calls `onStaged` again. The "update-downloaded" event below is sent in both cases.
  if (options_.onStaged && (askedByUser || announcedVersion_ != stagedVersion_)) {
    announcedVersion_ = stagedVersion_;
    options_.onStaged(stagedVersion_, QDir::toNativeSeparators(file));
  }
  emitEvent({.kind = "update-downloaded",
             .appcastItem = newest,
             .file = QDir::toNativeSeparators(file).toStdString()});
}

// Returns the path of a file whose signature has been verified, or throws. The item is taken by
// value so that it outlives the suspensions.
QCoro::Task<QString> AppcastUpdater::fetchVerified(AppcastItem item) {
  QPointer<AppcastUpdater> self(this);
  const QDir staging(options_.stagingDir);
  if (!staging.mkpath(QStringLiteral("."))) {
    throw UpdateError("The staging folder cannot be made: " + options_.stagingDir.toStdString());
  }
  // Only the user may list, enter or write the folder; the execute bit is what allows entering it.
  QFile::setPermissions(staging.absolutePath(),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString final = staging.absoluteFilePath(safeFileName(item.url));
  const QString partial = final + QStringLiteral(".part");
  // One release waits in the folder at a time.
  for (const QFileInfo& entry : staging.entryInfoList(QDir::Files | QDir::Hidden)) {
    // Removes older releases and leftover ".part" files alike, hidden ones included. The staging
    // folder must therefore hold nothing else worth keeping.
    if (entry.absoluteFilePath() != final) QFile::remove(entry.absoluteFilePath());
  }
  // Deletes both files and returns the error for the caller to throw, so that each `throw` stays
  // visible in the flow below.
  const auto refuse = [&](const std::string& why) {
    QFile::remove(partial);
    QFile::remove(final);
    return UpdateError(describe(item) + " " + why + "; refused.");
  };

  if (item.signature.empty()) throw refuse("is not signed");
  // The length is needed twice: as the quick test for a file already staged and as the limit while
  // downloading.
  if (!item.length || *item.length <= 0) throw refuse("has no length in the appcast");
  if (!isAllowedUrl(item.url)) throw refuse("is not offered over https");

  // The signature covers the version offered and the file's name with its bytes: an older
  // release offered under a newer version, or under another name, does not verify.
  const QByteArray signature = QByteArray::fromStdString(item.signature);
  const QByteArray key = options_.publicKeyPem;
  const std::string version = item.versionString;
  // The signed name is the one in the address, not the cleaned one on disk: "my%20app.AppImage" is
  // signed as "my app.AppImage" and stored as "my_app.AppImage".
  const QString signedName = item.url.fileName();
  // Hashing a large file would block the event loop, so it runs on a worker thread. The captures
  // are copies because the updater may be destroyed meanwhile.
  const auto verify = [signature, key, version, signedName](QString path) {
    return QtConcurrent::run([path, signature, key, version, signedName] {
      try {
        return Verification{verifyReleaseSignature(path, version, signedName, signature, key), {}};
      } catch (const std::exception& e) {
        return Verification{false, e.what()};
      }
    });
  };

  // A file verified at an earlier check is not fetched again.
  if (QFileInfo(final).size() == *item.length) {
    const Verification earlier = co_await verify(final);
    if (!self) throw UpdateError("The update facility was closed.");
    if (earlier.valid) co_return final;
  }
  QFile::remove(final);

  std::string failure;
  try {
    co_await download(item.url, partial, *item.length);
  } catch (const std::exception& e) {
    // Kept rather than thrown at once, so that a closed facility is noticed first and reported as
    // such.
    failure = e.what();
  }
  if (!self) {
    QFile::remove(partial);
    throw UpdateError("The update facility was closed.");
  }
  if (!failure.empty()) throw refuse("could not be downloaded: " + failure);

  // Verified under its ".part" name, so an unverified download does not appear under the final
  // one.
  const Verification verification = co_await verify(partial);
  if (!self) {
    QFile::remove(partial);
    throw UpdateError("The update facility was closed.");
  }
  if (!verification.error.empty()) throw refuse("could not be verified: " + verification.error);
  if (!verification.valid) throw refuse("does not match its signature");
  // `QFile::rename` does not replace an existing file, which is why `final` was removed before the
  // download.
  if (!QFile::rename(partial, final)) throw refuse("could not be moved into place");
  co_return final;
}

// Succeeds only when exactly `length` bytes were written. Its messages complete the caller's
// sentence: "The update 1.3.0 could not be downloaded: it has 990 bytes, not 1000; refused."
QCoro::Task<void> AppcastUpdater::download(QUrl url, QString path, qint64 length) {
  auto file = std::make_shared<QFile>(path);
  if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    throw UpdateError("cannot write " + path.toStdString());
  }
  file->setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  const QNetworkRequest request = requestFor(url, options_.transferTimeout);
  QNetworkReply* reply = network_.get(request);
  const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(
      reply, [](QNetworkReply* r) { r->deleteLater(); });
  allowOnlySafeRedirects(reply);
  struct Progress {
    qint64 received = 0;
    bool tooLong = false;
    bool writeFailed = false;
  };
  // Shared, like the file, because the connected lambda can outlive this coroutine's frame until
  // the reply is deleted.
  auto progress = std::make_shared<Progress>();
  // Written as it arrives, and cut off as soon as it outgrows the appcast's length.
  const auto take = [reply, file, progress, length] {
    const QByteArray chunk = reply->readAll();
    progress->received += chunk.size();
    if (progress->received > length) {
      progress->tooLong = true;
      reply->abort();
    } else if (file->write(chunk) != chunk.size()) {
      progress->writeFailed = true;
      reply->abort();
    }
  };
  QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
  co_await qCoro(reply).waitForFinished();
  // Picks up bytes still buffered when the reply finished, unless the transfer was already given
  // up.
  if (!progress->tooLong && !progress->writeFailed && reply->bytesAvailable() > 0) take();
  // Closing flushes buffered data, so a full disk may show only now; the file's error is therefore
  // read afterwards.
  file->close();
  // The two local reasons come before the reply's error, because `abort` sets an error of its own
  // that would hide them.
  if (progress->tooLong) throw UpdateError("it is larger than the appcast says");
  if (progress->writeFailed || file->error() != QFile::NoError) {
    throw UpdateError("cannot write " + path.toStdString());
  }
  if (reply->error() != QNetworkReply::NoError)
    throw UpdateError(reply->errorString().toStdString());
  if (progress->received != length) {
    throw UpdateError("it has " + std::to_string(progress->received) + " bytes, not " +
                      std::to_string(length));
  }
}

}  // namespace meridale
