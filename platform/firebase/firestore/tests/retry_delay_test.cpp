#include <gtest/gtest.h>

#include <QDateTime>
#include <QThread>

#include "grpc_channel.h"

namespace meridale::firestore_detail {
namespace {

TEST(CoalescedRetryDelay, WaitsAtLeastTheBackOffAndEndsOnItsQuarter) {
  for (const int delay : {500, 1000, 4000, 60000}) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const int wait = coalescedRetryDelay(delay);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    EXPECT_GE(wait, delay);
    EXPECT_LE(wait, delay + delay / 4);
    // The moment it ends on is a multiple of a quarter of the back-off, whichever millisecond
    // the call read the clock at.
    bool onQuarter = false;
    for (qint64 at = now; at <= after; ++at) onQuarter |= (at + wait) % (delay / 4) == 0;
    EXPECT_TRUE(onQuarter) << delay;
  }
}

TEST(CoalescedRetryDelay, TwoWaitersOfOneStepEndTogether) {
  // Two listeners failing 30 ms apart try again at one moment.
  const qint64 first = QDateTime::currentMSecsSinceEpoch() + coalescedRetryDelay(4000);
  QThread::msleep(30);
  const qint64 second = QDateTime::currentMSecsSinceEpoch() + coalescedRetryDelay(4000);
  // Unless the second failure came just after a quarter's boundary (30 ms in 1,000).
  EXPECT_TRUE(first == second || second - first == 1000) << second - first;
}

}  // namespace
}  // namespace meridale::firestore_detail
