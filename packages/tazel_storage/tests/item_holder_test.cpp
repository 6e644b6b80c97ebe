/*
 * Tests the typed holder that exposes one JSON object of the store as a value and as a stream.
 * Each test opens a fresh store over a probe backend and reaches holders through the store, which
 * caches them by key. Changes made through the holder or the store notify listeners, whereas
 * writes made directly to the backend are silent; several tests use that to plant broken text or
 * to choose when a read happens. Values are collected in a vector and compared as a whole, so
 * missing and surplus emissions both fail.
 */
#include <tazel_storage/tazel_storage.h>

#include <gtest/gtest.h>

#include "test_backend.h"

namespace meridale {
namespace {

struct Account {
  std::string uid;
  std::string name;

  static Account fromJson(const Json& json) {
    JsonReader reader(json, "Account");
    return Account{reader.string("uid"), reader.string("name")};
  }
  Json toJson() const { return Json{{"uid", uid}, {"name", name}}; }
  friend bool operator==(const Account&, const Account&) = default;
};

// Serves as a second item type, to provoke the type conflict on a key already in use.
struct Profile {
  static Profile fromJson(const Json&) { return {}; }
  Json toJson() const { return Json::object(); }
};

using Values = std::vector<std::optional<Account>>;

class ItemHolderTest : public ::testing::Test {
 protected:
  std::shared_ptr<JsonItemHolder<Account>> holder(const std::string& key) {
    return store->jsonItemHolder<Account>(key, &Account::fromJson,
                                          [](const Account& a) { return a.toJson(); });
  }
  // The vector is captured by reference, so it must outlive the subscription; tests declare it
  // first. The returned handle has to be kept, because dropping it cancels.
  Subscription record(JsonItemHolder<Account>& h, Values& into) {
    return h.listen([&into](const std::optional<Account>& value) { into.push_back(value); });
  }

  std::shared_ptr<testing::ProbeBackend> backend = std::make_shared<testing::ProbeBackend>();
  // Uses backend in its initialiser, so it must stay declared after it.
  std::shared_ptr<TazelStorage> store = TazelStorage::open(backend);
  const Account ada{"u1", "Ada"};
  // Shares its uid with ada, so only the name tells the two apart in comparisons.
  const Account bob{"u1", "Bob"};
};

TEST_F(ItemHolderTest, HoldersAreCachedPerKeyAndType) {
  auto account = holder("account");
  EXPECT_EQ(holder("account"), account);
  try {
    store->jsonItemHolder<Profile>("account", &Profile::fromJson,
                                   [](const Profile& p) { return p.toJson(); });
    FAIL() << "no error";
  } catch (const ArgumentError& e) {
    EXPECT_STREQ(e.what(),
                 "An ItemHolder with key \"account\" already exists with a different type: "
                 "JsonItemHolder<Account>.");
  }
  EXPECT_THROW(holder(""), ArgumentError);
  EXPECT_THROW(holder("  "), ArgumentError);
  // Holder keys follow the store's rules, including the ban on the delimiter.
  EXPECT_THROW(holder("entities___u1"), ArgumentError);
}

TEST_F(ItemHolderTest, ReadsWritesAndRemovesItsKey) {
  auto account = holder("account");
  EXPECT_EQ(account->get(), std::nullopt);
  EXPECT_FALSE(account->exists());

  int notified = 0;
  store->addKeyListener("account", makeStorageListener([&] { ++notified; }));
  account->set(ada);
  EXPECT_EQ(notified, 1);
  EXPECT_TRUE(account->exists());
  EXPECT_EQ(account->get(), ada);
  // The same text the store's setJson writes for the same map.
  const auto stored = backend->getString("account");
  store->setJson("account", ada.toJson());
  EXPECT_EQ(backend->getString("account"), stored);

  account->remove();
  // One notification each from the holder's set, the store's setJson and the holder's remove.
  EXPECT_EQ(notified, 3);
  EXPECT_FALSE(account->exists());

  // Well-formed JSON of the wrong shape: the holder throws here, while the backend's getJson would
  // give nullopt.
  backend->setString("account", "[]");
  EXPECT_THROW(account->get(), TypeError);
}

TEST_F(ItemHolderTest, StreamFollowsChangesMadeThroughTheStore) {
  auto account = holder("account");
  account->set(ada);
  Values seen;
  auto subscription = record(*account, seen);
  // The current value has already arrived when listen returns, without waiting for a change.
  EXPECT_EQ(seen, (Values{ada}));

  store->setJson("account", bob.toJson());
  account->remove();
  EXPECT_EQ(seen, (Values{ada, bob, std::nullopt}));

  // A later listener gets the current value once.
  Values later;
  auto second = record(*account, later);
  EXPECT_EQ(later, (Values{std::nullopt}));
}

TEST_F(ItemHolderTest, FailedReadsKeepTheLastValue) {
  auto account = holder("account");
  backend->setString("account", "{broken");
  Values seen;
  auto subscription = record(*account, seen);
  // With no earlier value to keep, an unreadable entry is delivered as nullopt.
  EXPECT_EQ(seen, (Values{std::nullopt}));

  account->set(ada);
  backend->setString("account", "{broken");
  // The backend write above told nobody, so this call forces the read. It fails, and nothing is
  // added after ada.
  store->notifyListeners("account");
  EXPECT_EQ(seen, (Values{std::nullopt, ada}));
}

TEST_F(ItemHolderTest, StoreClearEmitsNoValueForStoredKeysOnly) {
  auto account = holder("account");
  auto user = holder("user");
  account->set(ada);
  Values accountSeen, userSeen;
  auto a = record(*account, accountSeen);
  auto u = record(*user, userSeen);

  store->clear();
  EXPECT_EQ(accountSeen, (Values{ada, std::nullopt}));
  // Nothing was stored under "user", so clear does not notify that key and only the initial
  // nullopt is there.
  EXPECT_EQ(userSeen, (Values{std::nullopt}));
}

TEST_F(ItemHolderTest, CancelledSubscriptionsUnregisterTheHolder) {
  auto account = holder("account");
  Values seen;
  auto first = record(*account, seen);
  {
    auto second = record(*account, seen);
    // Two subscriptions share the holder's single registration with the store.
    EXPECT_EQ(store->keyListenerCount("account"), 1u);
    EXPECT_EQ(account->listenerCount(), 2);
  }  // dropping the handle cancels
  EXPECT_EQ(account->listenerCount(), 1);
  EXPECT_TRUE(store->hasKeyListenerEntry("account"));

  first.cancel();
  // A second cancel must change nothing; counting it again would take the listener count below
  // zero.
  first.cancel();
  EXPECT_EQ(account->listenerCount(), 0);
  EXPECT_FALSE(store->hasKeyListenerEntry("account"));

  // Nothing listens any more, so a write reads nothing for the stream.
  const auto before = seen.size();
  account->set(ada);
  EXPECT_EQ(seen.size(), before);

  // A new listener registers again.
  auto third = record(*account, seen);
  EXPECT_TRUE(store->hasKeyListenerEntry("account"));
  // The new listener gets ada, which was written while nobody was subscribed.
  EXPECT_EQ(seen.back(), ada);
}

TEST_F(ItemHolderTest, ClosingTheStreamReleasesEveryListener) {
  auto account = holder("account");
  bool done = false;
  auto subscription =
      account->listen([](const std::optional<Account>&) {}, {}, [&] { done = true; });
  account->close();
  // The end callback runs and the registration goes away although the subscription handle is still
  // held.
  EXPECT_TRUE(done);
  EXPECT_EQ(account->listenerCount(), 0);
  EXPECT_FALSE(store->hasKeyListenerEntry("account"));
}

TEST_F(ItemHolderTest, ChangeDuringAReadIsNotLost) {
  auto account = holder("account");
  account->set(ada);
  Values seen;
  // A listener that answers the first value it hears with a write of its own.
  auto subscription = account->listen([&](const std::optional<Account>& value) {
    seen.push_back(value);
    // The size condition limits this to one write: the first ada arrives on subscribing, the
    // second through the notification below, and that one triggers bob. Without it, the first ada
    // would already be answered.
    if (value == ada && seen.size() == 2) account->set(bob);
  });
  EXPECT_EQ(seen, (Values{ada}));
  store->notifyListeners("account");  // a read whose emission triggers the write
  EXPECT_EQ(seen, (Values{ada, ada, bob}));
  EXPECT_EQ(account->get(), bob);
}

}  // namespace
}  // namespace meridale
