/*
 * Exercises the rule that one start per folder is the first and later ones hand over to it through
 * a local socket. The first claim makes the instance answer on that socket, but its answers come
 * from the event loop of the test's thread. A test must therefore keep that loop running while a
 * client waits.
 */
#include "window/single_instance.h"

#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QTemporaryDir>

#include <test_support/event_loop.h>

#include <future>
#include <thread>

namespace meridale {
namespace {

using namespace std::chrono_literals;

// What a client connected to the running start's socket gets back for `message`; empty when
// the socket closes without an answer.
QByteArray answerTo(const QString& folder, const QByteArray& message) {
  QLocalSocket socket;
  socket.connectToServer(SingleInstance::socketPath(folder));
  // The text differs from the empty answer that the rejection tests expect, so a failed connection
  // can't pass for a refused message.
  if (!socket.waitForConnected(2000)) return "not connected";
  socket.write(message);
  socket.waitForBytesWritten(1000);
  QByteArray answer;
  testing::waitUntil(
      [&] {
        answer += socket.readAll();
        return answer.contains('\n') || socket.state() == QLocalSocket::UnconnectedState;
      },
      5s);
  return answer;
}

TEST(SingleInstanceTest, ALaterStartOnTheSameFolderHandsOverAndIsShown) {
  QTemporaryDir home;
  const QString folder = home.path() + "/Meridale";
  SingleInstance first(folder);
  ASSERT_EQ(first.claim(), SingleInstance::Claim::first);
  int shown = 0;
  QObject::connect(&first, &SingleInstance::showRequested, [&] { ++shown; });

  // The later start blocks while it asks; the first answers from its event loop.
  auto later = std::async(std::launch::async, [folder] {
    SingleInstance second(folder);
    return second.claim(5s);
  });
  // Polling with a zero wait keeps this thread free to answer; calling get() at once would block
  // the very thread the later start is waiting for.
  ASSERT_TRUE(testing::waitUntil([&] { return later.wait_for(0s) == std::future_status::ready; }));
  EXPECT_EQ(later.get(), SingleInstance::Claim::handedOver);
  EXPECT_EQ(shown, 1);

  // Another folder is another home: its own first start.
  SingleInstance elsewhere(home.path() + "/Other");
  EXPECT_EQ(elsewhere.claim(), SingleInstance::Claim::first);
}

TEST(SingleInstanceTest, OnlyTheOneShowMessageIsTaken) {
  QTemporaryDir home;
  const QString folder = home.path() + "/Meridale";
  SingleInstance first(folder);
  ASSERT_EQ(first.claim(), SingleInstance::Claim::first);
  int shown = 0;
  QObject::connect(&first, &SingleInstance::showRequested, [&] { ++shown; });

  // The message has to match as a whole: the list holds a doubled message, a longer word, 65,536
  // bytes without a line end and an unfinished word. The valid message afterwards shows that the
  // listener survived them.
  for (const QByteArray& message :
       {QByteArray("hello\n"), QByteArray("show\nshow\n"), QByteArray("shows\n"),
        QByteArray(1 << 16, 's'), QByteArray("sh")}) {
    EXPECT_EQ(answerTo(folder, message), QByteArray()) << message.left(16).toStdString();
  }
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(answerTo(folder, "show\n"), "ok\n");
  EXPECT_EQ(shown, 1);
}

TEST(SingleInstanceTest, TheLockGoesWithTheStartThatHeldIt) {
  QTemporaryDir home;
  const QString folder = home.path() + "/Meridale";
  {
    // The inner scope destroys this instance before the next one claims the same folder.
    SingleInstance first(folder);
    ASSERT_EQ(first.claim(), SingleInstance::Claim::first);
  }
  SingleInstance next(folder);
  EXPECT_EQ(next.claim(), SingleInstance::Claim::first);
  EXPECT_EQ(answerTo(folder, "show\n"), "ok\n");
}

}  // namespace
}  // namespace meridale
