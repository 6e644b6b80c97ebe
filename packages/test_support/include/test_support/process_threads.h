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

}  // namespace meridale::testing
