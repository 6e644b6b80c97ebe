/*
 * Checks how StreamOperationMixin mirrors a stream into its operation state, and the
 * BehaviorSubject that feeds it. FollowingView returns whatever subject `current` holds, so a test
 * can swap the stream and call listen() again. After initState() the subscription is made only
 * once drainEvents() has run; from then on an added value shows in the state as soon as add()
 * returns.
 */
#include <operations/behavior_subject.h>
#include <operations/stream_operation_mixin.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include <test_support/event_loop.h>

#include "operation_test_support.h"

namespace meridale {
namespace {

class FollowingView : public StreamOperationMixin<int> {
 public:
  Stream<int>& stream() override {
    ++listens;
    return *current;
  }
  bool mounted() const override { return isMounted; }
  void onDone() override { ++dones; }

  std::shared_ptr<BehaviorSubject<int>> current = std::make_shared<BehaviorSubject<int>>();
  bool isMounted = true;
  int listens = 0;
  int dones = 0;
};

std::exception_ptr failure(const char* text) {
  return std::make_exception_ptr(std::runtime_error(text));
}

TEST(StreamOperationMixinTest, FollowsDataErrorsAndTheEnd) {
  FollowingView view;
  view.initState();
  EXPECT_TRUE(view.operation().isLoading());
  testing::drainEvents();
  EXPECT_EQ(view.listens, 1);

  view.current->add(1);
  EXPECT_EQ(*view.operation().data(), 1);

  testing::DeveloperLog log;
  view.current->addError(failure("broken"));
  const auto* error = view.operation().as<ErrorOperation<int>>();
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->message, "broken");
  // The error keeps the last good value, 1. An empty optional would compare unequal here.
  EXPECT_EQ(error->data, 1);
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].rfind("StreamOperationMixin: broken", 0), 0u);

  // An error does not end the subscription: the next value replaces the error state.
  view.current->add(2);
  EXPECT_TRUE(view.operation().is<SuccessOperation<int>>());
  EXPECT_EQ(*view.operation().data(), 2);

  view.current->close();
  EXPECT_EQ(view.dones, 1);
  EXPECT_EQ(*view.operation().data(), 2);
}

TEST(StreamOperationMixinTest, NewListenDropsTheOldSubscription) {
  FollowingView view;
  view.initState();
  testing::drainEvents();
  // Keeps the replaced subject alive, so its listener count can be read and a stray 7 sent through
  // it.
  auto old = view.current;
  view.current = std::make_shared<BehaviorSubject<int>>();
  view.listen(false);
  EXPECT_EQ(old->listenerCount(), 0u);

  old->add(7);
  EXPECT_TRUE(view.operation().isLoading());
  view.current->add(8);
  EXPECT_EQ(*view.operation().data(), 8);

  view.isMounted = false;
  // Arrives while the view is unmounted, so the state must stay at 8.
  view.current->add(9);
  EXPECT_EQ(*view.operation().data(), 8);

  view.dispose();
  EXPECT_EQ(view.current->listenerCount(), 0u);
}

TEST(BehaviorSubjectTest, ReplaysTheLastValueAndKeepsEventOrder) {
  BehaviorSubject<int> subject;
  std::vector<std::string> seen;
  auto first = subject.listen([&](const int& v) {
    seen.push_back("first " + std::to_string(v));
    // The nested add must wait until 1 has reached both listeners. Delivered at once, it would
    // give "first 1", "first 2", "second 2", "second 1".
    if (v == 1) subject.add(2);  // added while 1 is being delivered
  });
  auto second =
      subject.listen([&](const int& v) { seen.push_back("second " + std::to_string(v)); });
  subject.add(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"first 1", "second 1", "first 2", "second 2"}));

  seen.clear();
  // The replay happens inside listen() itself, and only the latest value, 2, is repeated.
  auto late = subject.listen([&](const int& v) { seen.push_back("late " + std::to_string(v)); });
  EXPECT_EQ(seen, (std::vector<std::string>{"late 2"}));

  first.cancel();
  second.cancel();
  EXPECT_EQ(subject.listenerCount(), 1u);
  bool done = false;
  // The replayed 2 meets an empty data callback here, which must be tolerated.
  auto watcher = subject.listen({}, {}, [&] { done = true; });
  subject.close();
  EXPECT_TRUE(done);
  EXPECT_EQ(subject.listenerCount(), 0u);
  subject.add(3);  // ignored after close
  EXPECT_EQ(subject.value(), 2);
}

}  // namespace
}  // namespace meridale
