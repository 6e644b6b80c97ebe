/*
 * Drives AsyncOperationMixin through a view whose fetches are finished by hand, so a test picks
 * when and in which order results arrive. Each fetch queues a Completer in `pending`; the test
 * gets it from take() and calls complete() or fail(), which resumes the waiting coroutine inside
 * that call, so the new state can be checked on the next line. initState() comes before any load,
 * and a load requested by loadOnInit() also needs drainEvents() before it fetches.
 */
#include <operations/async_operation_mixin.h>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <stdexcept>

#include <test_support/event_loop.h>

#include "operation_test_support.h"

namespace meridale {
namespace {

using Data = std::shared_ptr<const std::string>;

// Makes a new object on every call: shared pointers compare by address, so two results with the
// same text still count as different data.
Data data(const char* text) {
  return std::make_shared<const std::string>(text);
}

// A view state whose fetches the test completes by hand.
class FetchingView : public AsyncOperationMixin<Data> {
 public:
  explicit FetchingView(bool loadOnInit) : loadOnInit_(loadOnInit) {}

  QCoro::Task<Data> fetch() override {
    ++fetches;
    auto completer = std::make_shared<testing::Completer<Data>>();
    // The queue and the coroutine frame share ownership, so the completer stays valid after
    // take(). Nothing after the await touches the view, which may be gone by then.
    pending.push_back(completer);
    co_return co_await *completer;
  }
  bool loadOnInit() const override { return loadOnInit_; }
  bool mounted() const override { return isMounted; }

  // Hands out the oldest unfinished fetch first. The queue must not be empty, so call it only
  // after a fetch has started.
  std::shared_ptr<testing::Completer<Data>> take() {
    auto next = pending.front();
    pending.pop_front();
    return next;
  }

  bool isMounted = true;
  int fetches = 0;
  std::deque<std::shared_ptr<testing::Completer<Data>>> pending;

 private:
  bool loadOnInit_;
};

std::exception_ptr failure(const char* text) {
  return std::make_exception_ptr(std::runtime_error(text));
}

TEST(AsyncOperationMixinTest, LoadOnInitRunsOnceAfterSetUp) {
  FetchingView view(true);
  view.initState();
  int changes = 0;
  auto handler = view.operationNotifier().onValueChanged([&] { ++changes; });
  // The state already reads loading while the fetch still waits for the event loop, hence zero
  // fetches until drainEvents().
  EXPECT_TRUE(view.operation().isLoading());
  EXPECT_EQ(view.fetches, 0);

  testing::drainEvents();
  EXPECT_EQ(view.fetches, 1);
  EXPECT_EQ(changes, 0);  // the first run's loading state equals the initial one

  const Data d = data("entry");
  view.take()->complete(d);
  ASSERT_TRUE(view.operation().is<SuccessOperation<Data>>());
  EXPECT_EQ(*view.operation().data(), d);
  EXPECT_EQ(changes, 1);

  FetchingView idle(false);
  idle.initState();
  testing::drainEvents();
  EXPECT_TRUE(idle.operation().is<IdleOperation<Data>>());
  EXPECT_EQ(idle.fetches, 0);
  EXPECT_THROW(idle.initState(), std::logic_error);
}

TEST(AsyncOperationMixinTest, LateResultOfSupersededLoadIsDropped) {
  FetchingView view(false);
  view.initState();
  view.load();
  view.load();
  auto first = view.take();
  auto second = view.take();
  const Data secondData = data("second");
  // The newer load finishes first, then the older one; the older result must not overwrite
  // "second".
  second->complete(secondData);
  first->complete(data("first"));
  EXPECT_EQ(*view.operation().data(), secondData);

  // A superseded failure is dropped as well.
  view.load();
  view.load();
  first = view.take();
  second = view.take();
  second->complete(secondData);
  // Opened just before the late failure, so an empty log shows that a dropped failure is not
  // reported either.
  testing::DeveloperLog log;
  first->fail(failure("late"));
  EXPECT_TRUE(view.operation().is<SuccessOperation<Data>>());
  EXPECT_TRUE(log.entries().empty());
}

TEST(AsyncOperationMixinTest, LoadUnlessLoadingLeavesARunningLoadAlone) {
  FetchingView view(false);
  view.initState();
  view.loadUnlessLoading();
  view.loadUnlessLoading();
  EXPECT_EQ(view.fetches, 1);
  view.take()->fail(failure("offline"));
  ASSERT_TRUE(view.operation().is<ErrorOperation<Data>>());

  // After the failure the retry loads again.
  view.loadUnlessLoading(false);
  EXPECT_EQ(view.fetches, 2);
  const Data d = data("entry");
  view.take()->complete(d);
  EXPECT_EQ(*view.operation().data(), d);
}

TEST(AsyncOperationMixinTest, UnmountedOrDestroyedHostIsLeftAlone) {
  testing::DeveloperLog log;
  FetchingView view(false);
  view.initState();
  view.load();
  view.isMounted = false;
  view.take()->fail(failure("gone"));
  EXPECT_TRUE(view.operation().isLoading());
  EXPECT_TRUE(log.entries().empty());

  // Declared outside the block so that the completer outlives the view and can still be completed
  // after its destruction.
  auto completer = std::shared_ptr<testing::Completer<Data>>();
  {
    FetchingView shortLived(false);
    shortLived.initState();
    shortLived.load();
    completer = shortLived.take();
  }
  completer->complete(data("after"));  // resumes into a destroyed host: must touch nothing
}

TEST(AsyncOperationMixinTest, CachedLoadsKeepThePreviousData) {
  for (const bool cached : {true, false}) {
    FetchingView view(false);
    view.initState();
    view.load();
    const Data d = data("D");
    view.take()->complete(d);

    // With `cached` true, "D" must survive in the loading state and then in the error; with false,
    // both must carry no data.
    view.load(cached);
    EXPECT_TRUE(view.operation().isLoading());
    EXPECT_EQ(view.operation().data() != nullptr, cached);
    // Constructing the log clears the shared lines, so each pass of the loop counts from zero and
    // expects exactly one entry.
    testing::DeveloperLog log;
    view.take()->fail(failure("offline"));
    const auto* error = view.operation().as<ErrorOperation<Data>>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message, "offline");
    EXPECT_EQ(error->data.has_value(), cached);
    if (cached) {
      EXPECT_EQ(*error->data, d);
    }
    ASSERT_EQ(log.entries().size(), 1u);
    // rfind() with position 0 can match only at the start, so this is a prefix test and leaves the
    // rest of the line open.
    EXPECT_EQ(log.entries()[0].rfind("AsyncOperationMixin: offline", 0), 0u) << log.entries()[0];
  }
}

TEST(AsyncOperationMixinTest, StateChangesOnlyWhenTheStateDiffers) {
  FetchingView view(false);
  view.initState();
  int changes = 0;
  auto handler = view.operationNotifier().onValueChanged([&] { ++changes; });

  // The view is idle already, so this must not notify. Loading and then idle again are two real
  // changes, which gives the count of 2 below.
  view.setIdle();
  EXPECT_EQ(changes, 0);
  view.setLoading(false);
  view.setIdle();
  EXPECT_EQ(changes, 2);

  testing::DeveloperLog log;
  // One exception pointer serves both calls, because errors with separately made exceptions are
  // unequal. The second call must then neither notify (2 becomes 3, not 4) nor log again.
  const auto error = failure("e");
  view.setError(error, std::nullopt, false, "e");
  view.setError(error, std::nullopt, false, "e");
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(log.entries().size(), 1u);

  const Data d = data("d");
  view.setSuccess(d);
  view.setSuccess(d);
  EXPECT_EQ(changes, 4);
  view.setSuccess(data("d"));  // same content, another object
  EXPECT_EQ(changes, 5);
}

}  // namespace
}  // namespace meridale
