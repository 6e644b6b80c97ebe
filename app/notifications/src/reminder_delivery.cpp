/*
 * Arranges that one process at a time delivers the reminders, either the window program or a
 * background agent. An exclusive file lock marks the owner. The window program claims a bus name
 * before it waits for the lock, which makes a running agent finish and let go. On its way out it
 * gives up both and starts the agent if reminders are queued. The agent ends when the queue runs
 * empty, and the autostart entry follows the state of the queue, so that a later session starts
 * the agent only when there is something to show.
 */
#include "notifications/reminder_delivery.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include <box_store/box.h>
#include <box_store/box_store.h>
#include <l10n/locale_controller.h>
#include <l10n/locale_lookup.h>
#include <services/timer_source.h>
#include <tazel_logger/tazel_logger.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace meridale {

namespace {

constexpr char kAutostartFile[] = "dev.corvanel.meridale.reminders.desktop";

}  // namespace

QString installedProgramPath() {
  // Empty without an application object or when the property was not set. Callers take an empty
  // path to mean that there is no program to start or to register.
  return qApp != nullptr ? qApp->property(kProgramPathProperty).toString() : QString();
}

// ---- ReminderDeliveryLock

ReminderDeliveryLock::ReminderDeliveryLock(QString path) : path_(std::move(path)) {}

ReminderDeliveryLock::~ReminderDeliveryLock() {
  release();
}

QString ReminderDeliveryLock::defaultPath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
         QStringLiteral("/reminder-delivery.lock");
}

bool ReminderDeliveryLock::tryAcquire() {
  // Opening the file a second time would give a separate file description, and flock on that one
  // would be refused because of our own lock.
  if (held()) return true;
  // The folder is the program's data folder: made the user's alone, like the stores in it.
  const QString folder = QFileInfo(path_).absolutePath();
  if (!QFileInfo::exists(folder) && QDir().mkpath(folder)) {
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // The lock lies on the open file, not on its existence, so a file left over from an earlier run
  // blocks nobody. Without O_CLOEXEC a program started from here would inherit the descriptor and
  // with it a share in the lock.
  const int fd = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    TazelLogger::warning<ReminderDeliveryLock>(std::string("Cannot open the reminder lock: ") +
                                               std::strerror(errno));
    return false;
  }
  // LOCK_NB makes a busy lock fail at once instead of blocking the event loop; callers that want
  // to wait try again on a timer.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

// May be called any number of times: a closed descriptor is marked by -1, so a second call does
// nothing.
void ReminderDeliveryLock::release() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

// ---- ReminderAutostart

ReminderAutostart::ReminderAutostart(QString directory, QString program)
    : directory_(std::move(directory)), program_(std::move(program)) {}

QString ReminderAutostart::defaultDirectory() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/autostart");
}

QString ReminderAutostart::desktopEntry(const QString& program) {
  // An Exec argument in double quotes, with ", `, $ and \ escaped by a backslash; % doubled as a
  // field code would otherwise read it. The desktop file's own escape rules then double every
  // backslash once more.
  QString quoted;
  // For example /opt/a$b%c first becomes /opt/a\$b%%c and, after the doubling below,
  // /opt/a\\$b%%c. A backslash in the path ends up as four. Line breaks are dropped, as one would
  // end the Exec line early.
  for (const QChar c : program) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    if (c == u'%') quoted += u'%';
    if (c == u'\n' || c == u'\r') continue;
    quoted += c;
  }
  quoted.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
  // Both values go in with a single arg call, so a %2 that is part of the path is not taken for
  // the second placeholder.
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=Meridale reminders\n"
             "Comment=Shows Meridale's reminders while Meridale is closed\n"
             "Exec=\"%1\" %2\n"
             "Terminal=false\n"
             "NoDisplay=true\n"
             "X-GNOME-Autostart-enabled=true\n")
      .arg(quoted, QString::fromLatin1(kReminderAgentArgument));
}

QString ReminderAutostart::path() const {
  return directory_ + u'/' + QString::fromLatin1(kAutostartFile);
}

// Brings the entry in line with the queue: written while reminders are queued, removed otherwise.
// Repeating a call with the same state changes nothing on disk.
void ReminderAutostart::update(bool queued) {
  if (program_.isEmpty()) return;  // not the installed program (a test's process)
  const QString file = path();
  if (!queued) {
    if (QFile::exists(file) && !QFile::remove(file)) {
      TazelLogger::warning<ReminderAutostart>("Cannot remove the reminders' autostart entry");
    }
    return;
  }
  const QByteArray text = desktopEntry(program_).toUtf8();
  {
    // An entry that already has the right text is left alone. The block closes the file before it
    // is replaced below.
    QFile existing(file);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == text) return;
  }
  QDir().mkpath(directory_);
  // QSaveFile writes beside the target and renames on commit, so a failed write leaves the earlier
  // entry whole.
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
    TazelLogger::warning<ReminderAutostart>("Cannot write the reminders' autostart entry");
  }
}

// ---- ReminderAgent

ReminderAgent::ReminderAgent(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)), lock_(options_.lockPath) {}

// The scheduler goes before the lock, so no other process can take over while this one might still
// show a reminder.
ReminderAgent::~ReminderAgent() {
  scheduler_.reset();
  lock_.release();
}

// Gives true only if this agent now shows the reminders. The coroutine can outlive the agent
// during a wait, so self is tested after each one before a member is touched.
QCoro::Task<bool> ReminderAgent::start(std::chrono::milliseconds lockWait) {
  QPointer<ReminderAgent> self(this);
  const auto running = [this] { return options_.windowRunning && options_.windowRunning(); };
  // A window program that is ending lets the lock go a moment after it asked for us.
  const auto timers = TimerSource::qt();
  const auto deadline = std::chrono::steady_clock::now() + lockWait;
  while (true) {
    // Asked again in each round: a window program that starts during the wait has precedence even
    // if the lock is free.
    if (running()) co_return false;
    if (lock_.tryAcquire()) break;
    // Tested after the attempt, so even a wait of zero tries the lock once.
    if (std::chrono::steady_clock::now() >= deadline) {
      TazelLogger::info<ReminderAgent>("Another process shows the reminders; nothing to do.");
      co_return false;
    }
    co_await timers->delay(std::chrono::milliseconds(100));
    if (!self) co_return false;
  }
  // Read only now, with the lock held: the window program may have changed the queue until it
  // let the lock go.
  if (options_.queue == nullptr || options_.queue->size() == 0) {
    if (options_.autostart) options_.autostart->update(false);
    lock_.release();
    co_return false;
  }
  LocalNotificationScheduler::Dependencies deps;
  deps.notifications = options_.notifications;
  deps.queue = options_.queue;
  deps.timer = options_.timer;
  deps.clock = options_.clock;
  // The scheduler is shared and could outlive the agent, so its callbacks hold the agent by
  // QPointer and do nothing once it is gone.
  deps.onQueueChanged = [self](bool queued) {
    if (self) self->onQueueChanged(queued);
  };
  deps.launch = options_.launch;
  deps.texts = options_.texts;
  scheduler_ = std::make_shared<LocalNotificationScheduler>(std::move(deps));
  // A click starts the window program with the reminder left for it to open.
  taps_ = scheduler_->listenTaps([self](const Reminder& reminder) {
    if (!self || !self->scheduler_) return;
    // Stored before the program is started, so that the reminder is already there when the new
    // process looks for it.
    self->scheduler_->leaveLaunchReminder(reminder);
    if (self->options_.startWindow) self->options_.startWindow();
  });
  try {
    co_await scheduler_->init();
  } catch (const std::exception& e) {
    if (!self) co_return false;
    TazelLogger::warning<ReminderAgent>(std::string("No notification service: ") + e.what());
    // Without a notification service nothing can be shown. The scheduler goes first and the lock
    // after it, so another process may try.
    scheduler_.reset();
    lock_.release();
    co_return false;
  }
  // The agent may have been finished while init was waiting, for example by a window program that
  // started. That counts as not started.
  co_return self && !finished_;
}

// Called when the window's bus name appears. The window program is then waiting for the lock, so
// the agent gives way even with reminders still queued.
void ReminderAgent::windowStarted() {
  if (finished_) return;
  TazelLogger::info<ReminderAgent>("The window program shows the reminders from now on.");
  finish();
}

void ReminderAgent::onQueueChanged(bool queued) {
  if (options_.autostart) options_.autostart->update(queued);
  if (queued || finished_) return;
  // Later: the scheduler is still in the pass that emptied the queue.
  emptySince_ = std::chrono::steady_clock::now();
  // finish destroys the scheduler, which must not happen inside the scheduler's own callback.
  QMetaObject::invokeMethod(this, &ReminderAgent::finishWhenClosed, Qt::QueuedConnection);
}

void ReminderAgent::finishWhenClosed() {
  if (finished_) return;
  // A notification still on the screen may yet be clicked: that starts the window program.
  const bool open = scheduler_ && scheduler_->openNotifications() > 0;
  // The wait is counted from the moment the queue ran empty and ends after openWait, so a
  // notification that nobody closes cannot keep the process alive for good.
  if (open && std::chrono::steady_clock::now() - emptySince_ < options_.openWait) {
    // The timer is made once and then calls this method every second until finish stops it.
    if (!closedWatch_) {
      closedWatch_ = new QTimer(this);
      closedWatch_->setInterval(std::chrono::seconds(1));
      connect(closedWatch_, &QTimer::timeout, this, &ReminderAgent::finishWhenClosed);
    }
    closedWatch_->start();
    return;
  }
  finish();
}

// The flag is set first, so finished is emitted at most once. Scheduler, lock and signal follow in
// that order: whoever hears the signal finds the lock already free.
void ReminderAgent::finish() {
  if (finished_) return;
  finished_ = true;
  if (closedWatch_) closedWatch_->stop();
  scheduler_.reset();
  lock_.release();
  emit finished();
}

// ---- WindowReminderDelivery

WindowReminderDelivery::WindowReminderDelivery(QString lockPath, QDBusConnection bus)
    : lock_(std::move(lockPath)), bus_(std::move(bus)) {}

WindowReminderDelivery::~WindowReminderDelivery() {
  if (named_) bus_.unregisterService(QString::fromLatin1(kWindowBusName));
}

// Claims the bus name before the first try at the lock, because the name is what tells a running
// agent to let go. False means that the lock was still taken when the wait ran out.
QCoro::Task<bool> WindowReminderDelivery::take(std::chrono::milliseconds wait) {
  if (lock_.held()) co_return true;
  // A name kept from an earlier call is not registered again. Without a bus the lock alone
  // decides.
  if (!named_ && bus_.isConnected()) {
    named_ = bus_.registerService(QString::fromLatin1(kWindowBusName));
  }
  const auto timers = TimerSource::qt();
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!lock_.tryAcquire()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      TazelLogger::error<WindowReminderDelivery>(
          "The background part keeps the reminders; they are shown from there.");
      co_return false;
    }
    co_await timers->delay(std::chrono::milliseconds(100));
  }
  co_return true;
}

// Does nothing unless this process holds the lock. Name and lock must both be given up before the
// agent starts: it ends at once if it sees the name, and has to wait for the lock.
void WindowReminderDelivery::handOver(bool queued, const QString& program) {
  if (!lock_.held()) return;
  if (named_) {
    bus_.unregisterService(QString::fromLatin1(kWindowBusName));
    named_ = false;
  }
  lock_.release();
  if (!queued || program.isEmpty()) return;
  // Its own session and no share of our output: whoever waits for our output does not wait for
  // it.
  QProcess agent;
  agent.setProgram(program);
  agent.setArguments({QString::fromLatin1(kReminderAgentArgument)});
  agent.setStandardInputFile(QProcess::nullDevice());
  agent.setStandardOutputFile(QProcess::nullDevice());
  agent.setStandardErrorFile(QProcess::nullDevice());
  if (!agent.startDetached()) {
    TazelLogger::warning<WindowReminderDelivery>(
        "Cannot start the background part: the reminders wait for the next start.");
  }
}

// Call take first: whether this scheduler delivers is read from the lock at the moment it is
// built. The store must outlive the scheduler, which gets pointers to its boxes and a reference to
// the store.
std::shared_ptr<LocalNotificationScheduler> WindowReminderDelivery::scheduler(
    BoxStore& boxes, Scheduling scheduling) const {
  LocalNotificationScheduler::Dependencies deps;
  deps.notifications = scheduling.notifications;
  deps.permissions = std::make_shared<PermissionUtils>(
      std::make_shared<DesktopPermissionFacility>(scheduling.notifications),
      std::move(scheduling.sheets));
  deps.queue = &boxes.openBox(LocalNotificationScheduler::kQueueBox);
  deps.launch = &boxes.openBox(LocalNotificationScheduler::kLaunchBox);
  deps.timer = std::make_shared<RealtimeWakeTimer>();
  deps.raiseWindow = std::move(scheduling.raiseWindow);
  deps.deliver = held();
  // The locale is read at each call, so texts follow a language chosen later.
  deps.texts = [&boxes] {
    return lookupAppLocalizationsFor(LocaleController::persistedLocale(boxes.box("settings")));
  };
  deps.onQueueChanged = [autostart = std::move(scheduling.autostart)](bool queued) {
    if (autostart) autostart->update(queued);
  };
  return std::make_shared<LocalNotificationScheduler>(std::move(deps));
}

// Runs the background agent until it finishes, the window program takes over or the session bus
// goes. Each of these ends, and a store that cannot be opened, returns 0.
int runReminderAgent(const QString& boxStorePath) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  auto windowRunning = [bus]() mutable {
    return bus.isConnected() && bus.interface() != nullptr &&
           bus.interface()->isServiceRegistered(QString::fromLatin1(kWindowBusName)).value();
  };
  // Asked before the store is opened, so a running window program keeps it to itself.
  if (windowRunning()) return 0;
  std::unique_ptr<BoxStore> boxes;
  try {
    boxes = BoxStore::open(boxStorePath);
  } catch (const std::exception& e) {
    TazelLogger::warning<ReminderAgent>(std::string("Cannot open the box store: ") + e.what());
    return 0;
  }
  ReminderAgent::Options options;
  // These are plain pointers into the store. The agent is declared after the store and so
  // destroyed before it, which keeps them valid.
  options.queue = &boxes->openBox(LocalNotificationScheduler::kQueueBox);
  options.launch = &boxes->openBox(LocalNotificationScheduler::kLaunchBox);
  options.notifications = std::make_shared<FreedesktopNotifications>();
  options.texts = [settings = &boxes->openBox("settings")] {
    return lookupAppLocalizationsFor(LocaleController::persistedLocale(*settings));
  };
  options.timer = std::make_shared<RealtimeWakeTimer>();
  options.autostart = std::make_shared<ReminderAutostart>(ReminderAutostart::defaultDirectory(),
                                                          installedProgramPath());
  options.windowRunning = windowRunning;
  options.startWindow = [] {
    const QString program = installedProgramPath();
    if (program.isEmpty()) return;
    QProcess window;
    window.setProgram(program);
    window.setStandardInputFile(QProcess::nullDevice());
    window.setStandardOutputFile(QProcess::nullDevice());
    window.setStandardErrorFile(QProcess::nullDevice());
    if (!window.startDetached()) {
      TazelLogger::warning<ReminderAgent>("Cannot start Meridale for the clicked reminder.");
    }
  };
  ReminderAgent agent(std::move(options));
  QDBusServiceWatcher watcher(QString::fromLatin1(kWindowBusName), bus,
                              QDBusServiceWatcher::WatchForRegistration);
  QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &agent,
                   &ReminderAgent::windowStarted);
  QObject::connect(&agent, &ReminderAgent::finished, qApp, &QCoreApplication::quit,
                   Qt::QueuedConnection);
  // The part belongs to the desktop session: it ends with the session's bus.
  QTimer sessionWatch;
  QObject::connect(&sessionWatch, &QTimer::timeout, qApp, [bus]() mutable {
    if (!bus.isConnected()) QCoreApplication::quit();
  });
  // The connection is polled, so the process can stay up to 30 seconds after the bus has gone.
  sessionWatch.start(std::chrono::seconds(30));
  // The agent comes in as a parameter, not a capture: parameters live in the coroutine's frame,
  // while this temporary lambda and its captures would be gone after the first suspension.
  [](QPointer<ReminderAgent> agent) -> QCoro::Task<void> {
    const bool started = co_await agent->start(std::chrono::seconds(10));
    // Queued: the loop may not be running yet.
    if (!started) QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
  }(QPointer<ReminderAgent>(&agent));
  QCoreApplication::exec();
  return 0;
}

}  // namespace meridale
