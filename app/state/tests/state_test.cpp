/*
 * Checks how atoms feed computed values and reactions, how an action groups its writes, and how
 * the registry ends its services. The tests record what observers and disposers did in local
 * vectors and counters, then compare the record. In the reaction tests these locals are declared
 * before the reaction that captures them, so they outlive it.
 */
#include <gtest/gtest.h>

#include <QCoroTask>

#include <optional>
#include <string>
#include <vector>

#include <state/action.h>
#include <state/atom.h>
#include <state/computed.h>
#include <state/reaction.h>
#include <state/service_registry.h>

namespace meridale {
namespace {

TEST(AtomTest, NotifiesOnlyWhenTheValueDiffers) {
  Atom<std::optional<std::string>> uid("_Store._uid");
  std::vector<std::optional<std::string>> seen;
  auto reaction = Reaction::make<std::optional<std::string>>(
      "seen", [&] { return uid.value(); }, [&](const auto& v) { seen.push_back(v); });
  EXPECT_TRUE(uid.set("a"));
  EXPECT_FALSE(uid.set("a"));
  EXPECT_TRUE(uid.set(std::nullopt));
  // The leading nullopt comes from the run at creation; the repeated "a" adds nothing.
  EXPECT_EQ(seen, (std::vector<std::optional<std::string>>{std::nullopt, "a", std::nullopt}));
  EXPECT_EQ(uid.name(), "_Store._uid");
}

TEST(ComputedTest, RecomputesOnlyWhenWhatItReadChanges) {
  Atom<int> a("a", 1);
  Atom<int> b("b", 10);
  Atom<bool> useB("useB", false);
  int runs = 0;
  Computed<int> sum("sum", [&] {
    ++runs;
    // b is read only while useB is true, so the dependencies follow the branch taken.
    return useB.value() ? a.value() + b.value() : a.value();
  });
  EXPECT_EQ(sum.value(), 1);
  const int afterFirst = runs;
  b.set(20);  // not read while useB is false
  EXPECT_EQ(sum.value(), 1);
  EXPECT_EQ(runs, afterFirst);
  useB.set(true);
  // 1 + 20: the write to b caused no recomputation earlier, but its value is read now.
  EXPECT_EQ(sum.value(), 21);
  a.set(2);
  EXPECT_EQ(sum.value(), 22);
}

TEST(ActionTest, WritesOfOneActionReachObserversTogether) {
  Atom<int> a("a", 0);
  Atom<int> b("b", 0);
  std::vector<std::pair<int, int>> seen;
  auto reaction = Reaction::make<std::pair<int, int>>(
      "pair",
      [&] {
        return std::pair{a.value(), b.value()};
      },
      [&](const auto& v) { seen.push_back(v); });
  Action("_Store.both").run([&] {
    a.set(1);
    b.set(2);
  });
  ASSERT_EQ(seen.size(), 2u);  // the initial run and one for the action: never (1, 0)
  EXPECT_EQ(seen.back(), (std::pair{1, 2}));
}

TEST(ReactionTest, StopsWhenDisposed) {
  Atom<int> a("a", 0);
  int runs = 0;
  auto reaction = Reaction::make<int>(
      "r", [&] { return a.value(); }, [&](const int&) { ++runs; });
  a.set(1);
  reaction->dispose();
  a.set(2);
  // One run at creation and one for a.set(1); dispose() dropped the notifier before a.set(2).
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(reaction->isDisposed());
}

struct First {};
struct Second {};

TEST(ServiceRegistryTest, RegistersOnceAndDisposesInReverseOnReset) {
  ServiceRegistry registry;
  std::vector<std::string> disposed;
  registry.registerSingleton(std::make_shared<First>(), [&]() -> QCoro::Task<void> {
    disposed.push_back("first");
    co_return;
  });
  registry.registerSingleton(std::make_shared<Second>(), [&]() -> QCoro::Task<void> {
    disposed.push_back("second");
    // With no co_await or co_return this lambda is a plain function, so the error leaves the call
    // itself and not an awaited task. reset() makes that call inside its try block, so "first" is
    // still disposed.
    throw std::runtime_error("boom");
  });
  EXPECT_THROW(registry.registerSingleton(std::make_shared<First>()), std::logic_error);
  EXPECT_TRUE(registry.isRegistered<Second>());
  EXPECT_NE(registry.get<First>(), nullptr);

  bool threw = false;
  // QCoro tasks start at once and no disposer here suspends, so reset() has finished when this
  // call returns.
  [&]() -> QCoro::Task<void> {
    try {
      co_await registry.reset();
    } catch (const std::runtime_error&) {
      threw = true;
    }
  }();
  EXPECT_TRUE(threw);
  EXPECT_EQ(disposed, (std::vector<std::string>{"second", "first"}));
  EXPECT_FALSE(registry.isRegistered<First>());
  EXPECT_THROW(registry.get<First>(), std::logic_error);
  EXPECT_EQ(registry.find<First>(), nullptr);
}

// Services ended by a member of their own, plain or awaited, in reverse order too.
struct Plain {
  std::vector<std::string>* ended;
  void dispose() { ended->push_back("plain"); }
};
struct Awaited {
  std::vector<std::string>* ended;
  QCoro::Task<void> dispose() {
    ended->push_back("awaited");
    co_return;
  }
};

// The void member takes the plain-call branch of the release wrapper, the task member the co_await
// branch.
TEST(ServiceRegistryTest, EndsServicesThroughTheirOwnReleaseMember) {
  ServiceRegistry registry;
  std::vector<std::string> ended;
  auto plain = std::make_shared<Plain>(Plain{&ended});
  registry.registerSingleton(plain, &Plain::dispose);
  registry.registerSingleton(std::make_shared<Awaited>(Awaited{&ended}), &Awaited::dispose);
  EXPECT_EQ(registry.find<Plain>(), plain);

  [&]() -> QCoro::Task<void> { co_await registry.reset(); }();
  EXPECT_EQ(ended, (std::vector<std::string>{"awaited", "plain"}));
  EXPECT_EQ(registry.find<Plain>(), nullptr);
}

}  // namespace
}  // namespace meridale
