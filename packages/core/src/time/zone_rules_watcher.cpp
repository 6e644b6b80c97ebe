/*
 * Notices changes to the system's zone rules, has WorldMap take them over and tells listeners
 * before and after. File notices start a settle timer that ends in check(); where the folder
 * cannot be watched, a repeating timer calls check() instead. check() can also be called directly
 * and reports whether the rules changed.
 */
#include "core/time/zone_rules_watcher.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QString>
#include <QTimer>

#include <tzdata/zone_database.h>

#include "core/time/world_map.h"

namespace meridale {

namespace {
constexpr int kSettleMs = 500;  // a package update writes several files in a row
constexpr int kPollMs = 60'000;
}  // namespace

struct ZoneRulesWatcher::Watch {
  QFileSystemWatcher files;
  QTimer settle;
  QTimer poll;
  QString folder;
};

ZoneRulesWatcher& ZoneRulesWatcher::shared() {
  // Never deleted, so its Qt objects are not torn down during static destruction.
  static ZoneRulesWatcher* watcher = new ZoneRulesWatcher();
  return *watcher;
}

ZoneRulesWatcher::ZoneRulesWatcher() = default;
// Defined here because destroying watch_ needs the complete Watch type.
ZoneRulesWatcher::~ZoneRulesWatcher() = default;

void ZoneRulesWatcher::start() {
  const QString folder = QString::fromStdString(ZoneDatabase::systemFolder());
  // The same folder keeps the running watch; another one replaces it, timers and connections
  // included.
  if (watch_ && watch_->folder == folder) return;
  watch_ = std::make_unique<Watch>();
  Watch& w = *watch_;
  w.folder = folder;
  w.settle.setSingleShot(true);
  w.settle.setInterval(kSettleMs);
  QObject::connect(&w.settle, &QTimer::timeout, [this] {
    // A file replaced by a rename is no longer watched: watch its successor.
    const QString index = watch_->folder + QStringLiteral("/tzdata.zi");
    if (QFileInfo::exists(index) && !watch_->files.files().contains(index))
      watch_->files.addPath(index);
    check();
  });
  // Each notice restarts the timer: notices at 0, 200 and 400 ms lead to one check at 900 ms.
  auto changed = [this] { watch_->settle.start(); };
  QObject::connect(&w.files, &QFileSystemWatcher::directoryChanged, changed);
  QObject::connect(&w.files, &QFileSystemWatcher::fileChanged, changed);
  bool watched = false;
  if (!w.folder.isEmpty() && QFileInfo(w.folder).isDir()) {
    watched = w.files.addPath(w.folder);
    const QString index = w.folder + QStringLiteral("/tzdata.zi");
    if (QFileInfo::exists(index)) w.files.addPath(index);
  }
  if (!watched) {
    // No change notices (or no folder yet): look once a minute.
    w.poll.setInterval(kPollMs);
    QObject::connect(&w.poll, &QTimer::timeout, [this] { check(); });
    w.poll.start();
  }
}

ZoneRulesWatcher::ListenerId ZoneRulesWatcher::addListener(Listener listener) {
  const ListenerId id = nextId_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void ZoneRulesWatcher::removeListener(ListenerId id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

bool ZoneRulesWatcher::check() {
  // Listeners may come and go while being told.
  const auto told = listeners_;
  // The callback runs once new rules are found but before any location takes them, so "before"
  // listeners still see the old ones. Without new rules no listener is called.
  const bool changed = WorldMap::followRules([&] {
    for (const auto& [id, listener] : told)
      if (listener.before) listener.before();
  });
  if (!changed) return false;
  for (const auto& [id, listener] : told)
    if (listener.after) listener.after();
  return true;
}

}  // namespace meridale
