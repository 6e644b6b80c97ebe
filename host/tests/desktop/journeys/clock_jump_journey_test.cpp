#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <chrono>
#include <cstdio>
#include <optional>
#include <set>
#include <vector>

#include "journey.h"

namespace meridale::journeys {
namespace {

// The cards on home after the wall clock jumps. libfaketime moves this process's own clock (the
// test runs itself again under it, reading the offset from a file it rewrites), but no clock
// of the kernel is set, so the kernel never wakes the program's step watcher: the journey tells
// the watcher itself, as the kernel would, once the process's clock shows the jump.
class ClockJumpJourney : public Journey {
 protected:
  static bool underFaketime() { return qEnvironmentVariableIsSet("MERIDALE_FAKED_CLOCK"); }

  void SetUp() override {
    if (!underFaketime()) return;  // this run only starts the one under the faked clock
    // The local cloud and the keyring keep the real clock.
    qunsetenv("LD_PRELOAD");
    Journey::SetUp();
  }
  void TearDown() override {
    if (underFaketime()) Journey::TearDown();
  }

  // Runs this journey again under libfaketime; its output is this run's.
  void runUnderFaketime() {
    QString library;
    for (const QString& dir : QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs)) {
      const QString candidate = QStringLiteral("/usr/lib/%1/faketime/libfaketime.so.1").arg(dir);
      if (QFile::exists(candidate)) library = candidate;
    }
    ASSERT_FALSE(library.isEmpty()) << "libfaketime is missing: run scripts/setup";
    ASSERT_TRUE(offsets_.isValid());
    const QString file = offsets_.filePath(QStringLiteral("offset"));
    QFile offset(file);
    ASSERT_TRUE(offset.open(QIODevice::WriteOnly));
    offset.write("+0\n");
    offset.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MERIDALE_FAKED_CLOCK"), file);
    environment.insert(QStringLiteral("LD_PRELOAD"), library);
    environment.insert(QStringLiteral("FAKETIME_TIMESTAMP_FILE"), file);
    // Read again at most once a second; the timers keep the real monotonic clock.
    environment.insert(QStringLiteral("FAKETIME_CACHE_DURATION"), QStringLiteral("1"));
    environment.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
    // The sanitizers' runtime comes after the preloaded library.
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) +
                           QStringLiteral("verify_asan_link_order=0"));
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=%1.%2")
             .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForFinished(20 * kStep)) << "the journey under the faked clock hung";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << "the journey under the faked clock failed (output above)";
  }

  // The wall clock less the monotonic one, in whole seconds: what a jump of the wall clock moves.
  static std::chrono::seconds wallLessMonotonic() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch() -
                                  steady_clock::now().time_since_epoch());
  }

  // Moves this process's wall clock to `offset` from the real one ("+37m", "-3h", "+0"), waits
  // until the process reads it so, `ahead` of the real clock, and tells the program's step
  // watcher. The offset is measured against the real clock read at the start, never against the
  // last reading: libfaketime may read the file again at any moment.
  void jumpTo(const char* offset, std::chrono::minutes ahead) {
    using namespace std::chrono;
    // Written whole and moved into place, so that no read finds the file half written.
    const QString path = qEnvironmentVariable("MERIDALE_FAKED_CLOCK");
    QFile file(path + QStringLiteral(".new"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(offset) + '\n');
    file.close();
    ASSERT_EQ(std::rename(QFile::encodeName(file.fileName()).constData(),
                          QFile::encodeName(path).constData()),
              0);
    ASSERT_TRUE(waitFor(
        [&] {
          return std::chrono::abs(wallLessMonotonic() - realWallLessMonotonic_ - ahead) <
                 seconds(5);
        },
        10000))
        << "the faked clock did not move to " << ahead.count() << " min from the real one";
    QObject* watcher = QCoreApplication::instance()->findChild<QObject*>(
        QStringLiteral("wallClockStepWatcher"), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(watcher) << "no clock listens on home";
    ASSERT_TRUE(QMetaObject::invokeMethod(watcher, "stepped"));
  }

  struct ShownClock {
    QString zone;
    QObject* state;
  };

  // Every live clock shown, with its zone.
  std::vector<ShownClock> liveClocks() {
    std::vector<ShownClock> clocks;
    std::set<QObject*> seen;
    collect(scene(), clocks, seen);
    return clocks;
  }
  // Items by their visual children (a view's delegates belong to no item as objects), the
  // clocks' states by their objects' ones.
  static void collect(QObject* object, std::vector<ShownClock>& into, std::set<QObject*>& seen) {
    if (!seen.insert(object).second) return;
    if (isType(object, "meridale::ClockWidgetState")) {
      const QString zone = object->property("timeZone").toString();
      auto* item = object->property("item").value<QQuickItem*>();
      if (!zone.isEmpty() && !object->property("fixedTime").toDateTime().isValid() &&
          item != nullptr && item->isVisible()) {
        into.push_back({zone, object});
      }
    }
    for (QObject* child : object->children()) collect(child, into, seen);
    if (auto* item = qobject_cast<QQuickItem*>(object)) {
      for (QQuickItem* child : item->childItems()) collect(child, into, seen);
    }
  }

  // Minutes since midnight of the "h:mm" (and day period) a clock shows.
  static std::optional<int> shownMinutes(QObject* state) {
    static const QRegularExpression hm(QStringLiteral("(\\d{1,2}):(\\d{2})"));
    const auto match = hm.match(state->property("timeText").toString());
    if (!match.hasMatch()) return std::nullopt;
    int hour = match.captured(1).toInt();
    const QString period = state->property("dayPeriodText").toString().trimmed().toUpper();
    if (period == QStringLiteral("AM") && hour == 12) hour = 0;
    if (period == QStringLiteral("PM") && hour != 12) hour += 12;
    return hour * 60 + match.captured(2).toInt();
  }

  // Whether every clock shows the wall-clock time of its zone as Qt's zone rules give it for
  // this process's (faked) clock, to the minute, allowing for a minute turning meanwhile.
  static bool showTheWallClock(const std::vector<ShownClock>& clocks, std::string* wrong) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const auto& clock : clocks) {
      const QTime local = now.toTimeZone(QTimeZone(clock.zone.toUtf8())).time();
      const int expected = local.hour() * 60 + local.minute();
      const auto shown = shownMinutes(clock.state);
      const int off = shown ? ((*shown - expected) % 1440 + 1440) % 1440 : 9999;
      if (off != 0 && off != 1439) {
        *wrong = clock.zone.toStdString() + " shows " +
                 clock.state->property("timeText").toString().toStdString() + " " +
                 clock.state->property("dayPeriodText").toString().toStdString() + ", not " +
                 local.toString(QStringLiteral("HH:mm")).toStdString();
        return false;
      }
    }
    return true;
  }

 private:
  QTemporaryDir offsets_;
  // Read while the faked clock still keeps the real one's time.
  std::chrono::seconds realWallLessMonotonic_ = wallLessMonotonic();
};

TEST_F(ClockJumpJourney, HomesCardsFollowJumpsOfTheWallClockWithinTwoSeconds) {
  if (!underFaketime()) {
    runUnderFaketime();
    return;
  }
  using namespace std::chrono_literals;
  reachHome("Ada", "Europe/Lisbon",
            {{"kathmandu", "Kathmandu Office", "Asia/Kathmandu", 27.71, 85.32},
             {"nyc", "New York Office", "America/New_York", 40.71, -74.01}});
  ASSERT_FALSE(HasFatalFailure());
  dismissSigns(5000);
  std::vector<ShownClock> clocks;
  ASSERT_TRUE(waitFor([&] { return (clocks = liveClocks()).size() >= 3; }, 20000))
      << liveClocks().size() << " live clocks on home";
  std::string wrong;
  ASSERT_TRUE(showTheWallClock(clocks, &wrong)) << wrong;
  shot("before");

  struct Jump {
    const char* offset;          // from the real clock, after the jump
    std::chrono::minutes ahead;  // of the real clock
    const char* name;
  };
  // Forward and back by 37 minutes, then back and forward by three hours.
  const Jump jumps[] = {{"+37m", 37min, "forward-37min"},
                        {"+0", 0min, "back-37min"},
                        {"-3h", -180min, "back-3h"},
                        {"+0", 0min, "forward-3h"}};
  for (const Jump& jump : jumps) {
    SCOPED_TRACE(jump.name);
    jumpTo(jump.offset, jump.ahead);
    ASSERT_FALSE(HasFatalFailure());
    QElapsedTimer took;
    took.start();
    EXPECT_TRUE(waitFor([&] { return showTheWallClock(clocks, &wrong); }, 2000)) << wrong;
    const qint64 ms = took.elapsed();
    RecordProperty(std::string("followed_ms_") + jump.name, static_cast<int>(ms));
    std::printf("%s: the cards showed the new time after %lld ms\n", jump.name,
                static_cast<long long>(ms));
    shot(QString::fromUtf8(jump.name));
  }
}

}  // namespace
}  // namespace meridale::journeys
