/*
 * Turns file and bus notices about the system zone into one signal per real change. listen()
 * creates a Watch, which records a snapshot of the files and then connects its sources. Each
 * notice restarts a short timer, and when that runs out look() compares a fresh snapshot with the
 * last one and signals if they differ. cancel() silences the Watch, which then deletes itself
 * through the event loop.
 */
#include "ulvane_local_timezone/system_timezone_signal_source.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

#include <filesystem>

namespace meridale {

namespace {
const QString kTimedateService = QStringLiteral("org.freedesktop.timedate1");
const QString kTimedatePath = QStringLiteral("/org/freedesktop/timedate1");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kTimezoneProperty = QStringLiteral("Timezone");
// Tools replace the link in two steps (unlink, then link); notices that close together are
// one change.
constexpr int kSettleMs = 100;
}  // namespace

class SystemTimezoneSignalSource::Watch final : public QObject {
  Q_OBJECT

 public:
  Watch(const Options& options, std::function<void()> onSignal)
      : options_(options), onSignal_(std::move(onSignal)) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &Watch::look);
    connect(&files_, &QFileSystemWatcher::fileChanged, this, &Watch::noticed);
    connect(&files_, &QFileSystemWatcher::directoryChanged, this, &Watch::noticed);
    // Read before the files are watched, so a change slipping in between still differs from this
    // baseline at the next look.
    last_ = snapshot();
    rewatch();
    if (options_.useSystemBus) {
      QDBusConnection bus = this->bus();
      if (bus.isConnected()) {
        onBus_ = bus.connect(kTimedateService, kTimedatePath, kPropertiesInterface,
                             QStringLiteral("PropertiesChanged"), this,
                             SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
      }
    }
  }

  // Stops every signal at once; the object itself goes later, as it may be inside a slot.
  void stop() {
    // An empty function also makes noticed() ignore any notice that still arrives before deletion.
    onSignal_ = nullptr;
    settle_.stop();
    if (onBus_) {
      bus().disconnect(kTimedateService, kTimedatePath, kPropertiesInterface,
                       QStringLiteral("PropertiesChanged"), this,
                       SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
      onBus_ = false;
    }
    files_.disconnect(this);
    deleteLater();
  }

 public Q_SLOTS:
  void propertiesChanged(const QString& interfaceName, const QVariantMap& changed,
                         const QStringList& invalidated) {
    // PropertiesChanged names the interface it concerns, and timedate1 uses the same name for its
    // service and its interface. A property may be listed as invalidated without its new value, so
    // both lists are searched.
    if (interfaceName != kTimedateService) return;
    if (changed.contains(kTimezoneProperty) || invalidated.contains(kTimezoneProperty)) noticed();
  }

 private:
  // Qt returns the existing connection when the name is already open, so stop() disconnects from
  // the same one the constructor used.
  QDBusConnection bus() const {
    if (options_.busAddress.isEmpty()) return QDBusConnection::systemBus();
    return QDBusConnection::connectToBus(options_.busAddress,
                                         QStringLiteral("meridale-timezone-signals"));
  }

  void noticed() {
    // Starting a running timer restarts it: notices at 0 and 60 ms lead to a single look at 160
    // ms.
    if (onSignal_) settle_.start();
  }

  // Watches again before reading, so a change made after the snapshot raises a new notice. The
  // callback is called through a local copy because stop(), run from inside it, clears onSignal_
  // and would otherwise destroy the function during its own call.
  void look() {
    rewatch();
    QByteArray now = snapshot();
    if (now == last_) return;
    last_ = std::move(now);
    // Last step: the listener may cancel this watch.
    if (auto onSignal = onSignal_) onSignal();
  }

  // What the files say: the link's own text, the zone data behind it, and /etc/timezone.
  QByteArray snapshot() const {
    // Newlines separate the three parts, and one that cannot be read stays empty. A regular file
    // in place of the link thus leaves the first part empty, while its contents still count
    // through the hash.
    QByteArray out;
    std::error_code error;
    const auto target = std::filesystem::read_symlink(options_.localtimePath.toStdString(), error);
    if (!error) out += QByteArray::fromStdString(target.string());
    out += '\n';
    QFile localtime(options_.localtimePath);
    if (localtime.open(QIODevice::ReadOnly))
      out += QCryptographicHash::hash(localtime.readAll(), QCryptographicHash::Sha256).toHex();
    out += '\n';
    QFile timezone(options_.timezonePath);
    if (timezone.open(QIODevice::ReadOnly)) out += timezone.read(4096);
    return out;
  }

  // A replaced file drops out of the watch; watch it again once it is back.
  void rewatch() {
    if (!options_.watchFiles) return;
    QStringList wanted;
    for (const QString& path : {options_.localtimePath, options_.timezonePath}) {
      const QFileInfo info(path);
      if (info.exists() && !wanted.contains(path)) wanted << path;
      const QString folder = info.absolutePath();
      // The folder is watched even when the file is missing, so that its creation is noticed. With
      // the default paths the list becomes /etc/localtime, /etc, /etc/timezone, with /etc entered
      // once.
      if (QFileInfo(folder).isDir() && !wanted.contains(folder)) wanted << folder;
    }
    QStringList missing;
    const QStringList watched = files_.files() + files_.directories();
    for (const QString& path : wanted)
      if (!watched.contains(path)) missing << path;
    if (!missing.isEmpty()) files_.addPaths(missing);
  }

  Options options_;
  std::function<void()> onSignal_;
  QFileSystemWatcher files_;
  QTimer settle_;
  QByteArray last_;
  bool onBus_ = false;
};

SystemTimezoneSignalSource::SystemTimezoneSignalSource() : SystemTimezoneSignalSource(Options{}) {}

SystemTimezoneSignalSource::SystemTimezoneSignalSource(Options options)
    : options_(std::move(options)) {}

SystemTimezoneSignalSource::~SystemTimezoneSignalSource() {
  cancel();
}

void SystemTimezoneSignalSource::listen(std::function<void()> onSignal) {
  cancel();
  watch_ = std::make_unique<Watch>(options_, std::move(onSignal));
}

void SystemTimezoneSignalSource::cancel() {
  // release() empties watch_ before stop() runs, so a repeated cancel() does nothing and the Watch
  // is left to delete itself.
  if (watch_) watch_.release()->stop();
}

}  // namespace meridale

#include "system_timezone_signal_source.moc"
