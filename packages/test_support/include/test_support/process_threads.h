#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <initializer_list>

namespace meridale::testing {

// The threads of this process whose name starts with one of `names`: how many there are, and
// how often they have gone to sleep so far (voluntary context switches, one per wake-up).
struct ThreadsSeen {
  int count = 0;
  long long sleeps = 0;
};

inline ThreadsSeen threadsNamed(std::initializer_list<const char*> names) {
  ThreadsSeen seen;
  const QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString& id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks.filePath(id + QStringLiteral("/comm")));
    if (!comm.open(QIODevice::ReadOnly)) continue;
    const QByteArray name = comm.readAll();
    bool wanted = false;
    for (const char* prefix : names) wanted = wanted || name.startsWith(prefix);
    if (!wanted) continue;
    ++seen.count;
    QFile status(tasks.filePath(id + QStringLiteral("/status")));
    if (!status.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (line.startsWith("voluntary_ctxt_switches:")) {
        seen.sleeps += line.mid(24).trimmed().toLongLong();
      }
    }
  }
  return seen;
}

// What Qt's global pool's threads have done so far: their number and how often each went to
// sleep (it sleeps again after every task it is woken for). An idle pool's threads sleep
// without waking, so the figure moves only when work goes to the pool.
inline long long qtPoolWork() {
  const ThreadsSeen pooled = threadsNamed({"Thread (pooled)"});
  return pooled.count + pooled.sleeps;
}

}  // namespace meridale::testing
