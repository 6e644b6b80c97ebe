/*
 * Tests the order and timing of signs without a window. The state object is built on a fake
 * record, three callbacks and a manual frame scheduler. Signs enter through queueSign, or through
 * storeSign followed by showSign; a frame and a wait make the first one current, and nextSign,
 * discontinueCurrentSign or dismissQueue take it away. The callbacks and the record write ids into
 * lists, so the tests can compare the exact order of events.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QPromise>

#include <set>
#include <string>
#include <vector>

#include "popovers/sign_post_state.h"

namespace meridale {
namespace {

using std::chrono::milliseconds;

// Keeps two collections apart. The set decides what shouldShowSign answers and may be filled by a
// test beforehand; the vector holds the marks made by the state, in order and with repeats.
class FakeRecords : public SignPostRecords {
 public:
  FakeRecords() {
    promise.start();
    promise.finish();
  }
  QFuture<void> initialized() override { return promise.future(); }
  bool shouldShowSign(const std::string& id) const override {
    return !failed && !shown.contains(id);
  }
  void markSignAsShown(const std::string& id) override {
    marked.push_back(id);
    shown.insert(id);
  }

  QPromise<void> promise;
  // Plays a record that could not be loaded: while set, no sign may be shown, whatever its id.
  bool failed = false;
  std::set<std::string> shown;
  std::vector<std::string> marked;
};

class SignStateTest : public ::testing::Test {
 protected:
  SignStateTest()
      : records(std::make_shared<FakeRecords>()),
        state([this] { return records; },
              {[this](const SignRef& sign) { inserted.push_back(sign->id.toStdString()); },
               [this](const SignRef& sign) { removed.push_back(sign->id.toStdString()); },
               [this] { return mounted; }},
              &frames) {}

  // Each call makes a new object, so two signs with the same id are equal by id only, which is
  // what the tests on duplicates need.
  static SignRef sign(const char* id) {
    auto made = std::make_shared<Sign>();
    made->id = QString::fromLatin1(id);
    return made;
  }
  std::string current() const {
    return state.currentSign() ? state.currentSign()->id.toStdString() : "";
  }
  std::vector<std::string> ids(const std::vector<SignRef>& signs) const {
    std::vector<std::string> out;
    for (const auto& s : signs) out.push_back(s->id.toStdString());
    return out;
  }
  // The frame after queueing, then the wait.
  void settle(milliseconds wait = milliseconds(1000)) {
    QCoreApplication::processEvents();
    frames.runFrame();
    frames.advance(wait);
  }

  FrameScheduler frames{FrameScheduler::Manual{}};
  std::shared_ptr<FakeRecords> records;
  bool mounted = true;
  std::vector<std::string> inserted;
  std::vector<std::string> removed;
  // Declared last, so it is built after the members its callbacks and scheduler pointer refer to,
  // and destroyed before them.
  SignPostOverlayState state;
};

TEST_F(SignStateTest, TheFirstQueuedSignShowsASecondAfterRegistrationAndTheNextWaitsItsTurn) {
  state.queueSign(sign("add_new"));
  state.queueSign(sign("slider"));
  QCoreApplication::processEvents();
  frames.runFrame();
  // The two advances pin the limit: nothing at 999 ms, the sign at 1000 ms.
  frames.advance(milliseconds(999));
  EXPECT_EQ(current(), "");
  frames.advance(milliseconds(1));
  EXPECT_EQ(current(), "add_new");
  EXPECT_EQ(inserted, (std::vector<std::string>{"add_new"}));
  EXPECT_EQ(ids(state.queue()), (std::vector<std::string>{"slider"}));

  // Records the current sign and brings up the next one at once; the clock isn't advanced between
  // the two.
  state.nextSign();
  EXPECT_EQ(records->marked, (std::vector<std::string>{"add_new"}));
  EXPECT_EQ(current(), "slider");
  state.nextSign();
  EXPECT_EQ(records->marked, (std::vector<std::string>{"add_new", "slider"}));
  EXPECT_EQ(current(), "");
  EXPECT_EQ(removed, (std::vector<std::string>{"add_new", "slider"}));
}

TEST_F(SignStateTest, QueueingAnIdAgainReplacesItAtTheEndAndSeenOrUnloadedSignsAreSkipped) {
  records->shown.insert("seen");
  state.queueSign(sign("a"));
  state.queueSign(sign("b"));
  state.queueSign(sign("a"));
  state.queueSign(sign("seen"));
  state.storeSign(sign("seen"));
  // The second "a" takes the first one out and goes to the end: a, b, a leaves b, a. The sign
  // already seen gets into neither the queue nor the store.
  EXPECT_EQ(ids(state.queue()), (std::vector<std::string>{"b", "a"}));
  EXPECT_TRUE(state.store().empty());

  // A failed load: nothing is queued or stored, nothing shows.
  records->failed = true;
  state.queueSign(sign("c"));
  state.storeSign(sign("d"));
  EXPECT_EQ(ids(state.queue()), (std::vector<std::string>{"b", "a"}));
  EXPECT_TRUE(state.store().empty());
}

TEST_F(SignStateTest, DecisionsWaitForTheRecordToLoad) {
  records = std::make_shared<FakeRecords>();
  QPromise<void> pending;
  pending.start();
  // The constructor has already finished its promise, which can't be undone, so one that is only
  // started takes its place. This must come before the state's first call, or it would get the
  // finished future.
  records->promise.swap(pending);
  state.queueSign(sign("a"));
  // Asked for while the record loads, before or after being stored: each shows once the
  // record is in.
  state.showSign("tags");
  state.storeSign(sign("slider"));
  state.storeSign(sign("tags"));
  state.showSign("slider");
  EXPECT_TRUE(state.queue().empty());
  records->promise.finish();
  QCoreApplication::processEvents();
  EXPECT_EQ(ids(state.store()), (std::vector<std::string>{"slider", "tags"}));
  // The queue follows the order of the requests: "tags" was asked for before "slider", and even
  // before it was stored. The store follows the order of storing, slider before tags.
  EXPECT_EQ(ids(state.queue()), (std::vector<std::string>{"a", "tags", "slider"}));
}

TEST_F(SignStateTest, StoredSignsShowOnRequestAndStayStored) {
  state.storeSign(sign("slider"));
  state.storeSign(sign("slider"));
  EXPECT_EQ(ids(state.store()), (std::vector<std::string>{"slider"}));
  state.showSign("unknown");
  state.showSign("slider");
  // A zero wait is enough: a sign asked for by showSign comes without the second that a queued one
  // waits. The unknown id has left nothing behind.
  settle(milliseconds(0));
  EXPECT_EQ(current(), "slider");
  EXPECT_EQ(ids(state.store()), (std::vector<std::string>{"slider"}));
  // Asking for the sign on screen changes nothing.
  state.showSign("slider");
  settle(milliseconds(0));
  EXPECT_TRUE(state.queue().empty());
  EXPECT_EQ(inserted, (std::vector<std::string>{"slider"}));
}

TEST_F(SignStateTest, DiscontinuingSkipsRecordingAndDismissingTheQueueRecordsEveryQueuedSign) {
  state.storeSign(sign("kept"));
  for (const char* id : {"a", "b", "c", "d"}) state.queueSign(sign(id));
  settle();
  EXPECT_EQ(current(), "a");
  // Takes "a" away unrecorded, and "b" follows without a new wait.
  state.discontinueCurrentSign();
  EXPECT_TRUE(records->marked.empty());
  EXPECT_EQ(removed, (std::vector<std::string>{"a"}));
  EXPECT_EQ(current(), "b");
  // The current sign is recorded first, then the queued ones in their order. The stored sign is
  // neither recorded nor dropped.
  state.dismissQueue();
  EXPECT_EQ(records->marked, (std::vector<std::string>{"b", "c", "d"}));
  EXPECT_EQ(current(), "");
  EXPECT_TRUE(state.queue().empty());
  EXPECT_EQ(ids(state.store()), (std::vector<std::string>{"kept"}));
}

TEST_F(SignStateTest, NothingShowsWhileTheOverlayIsNotMountedOrASignIsCurrent) {
  mounted = false;
  state.queueSign(sign("a"));
  settle();
  EXPECT_EQ(current(), "");
  mounted = true;
  // Setting the flag tells the state nothing; queueing another sign starts the wait that finds the
  // overlay mounted.
  state.queueSign(sign("b"));
  settle();
  // Both waited; the first queued shows first.
  EXPECT_EQ(current(), "a");
  state.queueSign(sign("c"));
  settle();
  EXPECT_EQ(current(), "a");
  EXPECT_EQ(ids(state.queue()), (std::vector<std::string>{"b", "c"}));
}

}  // namespace
}  // namespace meridale
