#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <services/firestore_cloud_documents.h>
#include <tazel_logger_testing/log_recorder.h>

#include "firestore_cloud.h"
#include "store_fixture.h"

namespace meridale::testing {

constexpr std::chrono::seconds kServerWait{20};

// The store's cloud seam over the real client, keeping every write it starts so a test can
// wait until the server has answered all of them.
class WatchedCloud final : public cloud::CloudDocuments {
 public:
  explicit WatchedCloud(std::shared_ptr<cloud::CloudDocuments> inner) : inner_(std::move(inner)) {}

  bool allSettled() const {
    return std::all_of(writes_.begin(), writes_.end(),
                       [](const auto& write) { return write->isSettled(); });
  }
  std::size_t writeCount() const { return writes_.size(); }

  cloud::CloudWritePtr set(const std::string& collection, const std::string& id, Json data,
                           bool merge) override {
    return keep(inner_->set(collection, id, std::move(data), merge));
  }
  cloud::CloudWritePtr update(const std::string& collection, const std::string& id,
                              std::vector<cloud::FieldUpdate> fields) override {
    return keep(inner_->update(collection, id, std::move(fields)));
  }
  cloud::CloudWritePtr remove(const std::string& collection, const std::string& id) override {
    return keep(inner_->remove(collection, id));
  }
  QCoro::Task<cloud::DocumentSnapshot> get(std::string collection, std::string id,
                                           cloud::ReadSource source) override {
    return inner_->get(std::move(collection), std::move(id), source);
  }
  cloud::CloudSubscription listenDocument(const std::string& collection, const std::string& id,
                                          DocumentListener onData, ErrorListener onError) override {
    return inner_->listenDocument(collection, id, std::move(onData), std::move(onError));
  }
  cloud::CloudSubscription listenQuery(const cloud::CloudQuery& query, QueryListener onData,
                                       ErrorListener onError) override {
    return inner_->listenQuery(query, std::move(onData), std::move(onError));
  }

 private:
  cloud::CloudWritePtr keep(cloud::CloudWritePtr write) {
    writes_.push_back(write);
    return write;
  }

  std::shared_ptr<cloud::CloudDocuments> inner_;
  std::vector<cloud::CloudWritePtr> writes_;
};

// A store action running in the background; its result once it has one.
template <typename T>
class Running {
 public:
  explicit Running(QCoro::Task<T> task)
      : result_(std::make_shared<std::optional<T>>()),
        error_(std::make_shared<std::exception_ptr>()),
        task_(run(std::move(task), result_, error_)) {}

  bool done() const { return result_->has_value() || *error_; }
  T value() const {
    if (*error_) std::rethrow_exception(*error_);
    if (!result_->has_value()) throw std::logic_error("The action has not finished.");
    return **result_;
  }

 private:
  static QCoro::Task<void> run(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> result,
                               std::shared_ptr<std::exception_ptr> error) {
    try {
      *result = co_await std::move(task);
    } catch (...) {
      *error = std::current_exception();
    }
  }

  std::shared_ptr<std::optional<T>> result_;
  std::shared_ptr<std::exception_ptr> error_;
  QCoro::Task<void> task_;
};

// How the store's client keeps its data: in memory only, or in a local store on disk.
enum class ClientMode { memory, persistent };

// A store over the real client and the document database emulator, with the project's rules.
// The user has an account linking one shared entity, and an own entity. Time-outs of the store
// run on hand-driven timers.
class EmulatorStoreTest : public StoreTest {
 public:
  using StoreTest::cachedAccount;
  using StoreTest::cachedEntity;

  void startStore(ClientMode clientMode) {
    mode = clientMode;
    log = LogRecorder::install();
    uid = uniqueUid("store");
    shared = makeEntity("s-" + uid, "Shared", {uid, "friend"});
    owner = FirestoreCloud::instance().ownerClient();
    runTask(owner->doc("accounts/" + uid).set(makeAccount(uid, {shared.id()}).toJson()));
    runTask(owner->doc("entities/" + uid).set(makeEntity(uid, "Me", {uid}).toJson()));
    runTask(owner->doc("entities/" + shared.id()).set(shared.toJson()));
    auth->user = SessionUser{uid, false};
    openClient();
    makeEmulatorStore();
    ASSERT_TRUE(await(store->init(true)));
    ASSERT_TRUE(store->onboarded());
  }

  void TearDown() override {
    if (store) await(store->dispose());
    drainEvents();
    store.reset();
    client.reset();
    drainEvents();
    TazelStorage::close();
  }

  // A new client of the user, over the same local store folder when persistent.
  void openClient(bool offline = false) {
    client = FirestoreCloud::instance().clientAs(uid);
    if (offline) runTask(client->disableNetwork());
    if (mode == ClientMode::persistent) client->setPersistence(folder.path().toStdString());
    watched =
        std::make_shared<WatchedCloud>(std::make_shared<FirestoreCloudDocuments>(client.get()));
  }

  void makeEmulatorStore() {
    AppManager::Dependencies deps;
    deps.db = watched;
    deps.auth = auth;
    deps.system = system;
    deps.deviceTimezone = deviceZone;
    deps.timers = timers;
    deps.settings = settings;
    store = std::make_shared<AppManager>(std::move(deps));
  }

  template <typename T>
  T await(QCoro::Task<T> task) {
    Running<T> running(std::move(task));
    EXPECT_TRUE(waitUntil([&] { return running.done(); }, kServerWait));
    return running.value();
  }
  void await(QCoro::Task<void> task) {
    bool done = false;
    auto wrapper = collectVoid(std::move(task), &done);
    EXPECT_TRUE(waitUntil([&] { return done; }, kServerWait));
  }

  void offline() { runTask(client->disableNetwork()); }
  void online() { runTask(client->enableNetwork()); }

  // Lets the store's waits for the server run out until `done` holds.
  void timeOutUntil(const std::function<bool()>& done) {
    for (int round = 0; round < 10 && !done(); ++round) {
      drainEvents();
      timers->advance(AppManager::kServerTimeout);
      drainEvents();
    }
    EXPECT_TRUE(done());
  }

  // Every write the store started has been answered, and what the listeners show of that is in.
  void awaitAnswers() {
    ASSERT_TRUE(waitUntil([&] { return watched->allSettled(); }, kServerWait));
    drainEvents();
  }

  // Polls the server (through the owner) until `done` holds.
  bool serverEventually(const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      if (done()) return true;
      waitUntil([] { return false; }, std::chrono::milliseconds(100));
    }
    return done();
  }

  Json read(const std::string& path) {
    const auto snapshot = runTask(owner->doc(path).get());
    return snapshot.exists ? snapshot.data : Json(nullptr);
  }
  std::vector<std::string> serverEntityIds() {
    const Json account = read("accounts/" + uid);
    if (account.is_null()) return {};
    return account.value("entityIds", std::vector<std::string>{});
  }

  std::vector<std::string> storeEntityIds() const {
    std::vector<std::string> ids;
    for (const auto& entity : store->entities()) ids.push_back(entity.id());
    return ids;
  }

  // The ticket a ledger key is at (0 when never marked).
  int latestTicket(const std::string& key) const {
    for (int ticket = 1; ticket < 10000; ++ticket) {
      if (store->localWriteLedger().isLatest(key, ticket)) return ticket;
    }
    return 0;
  }
  int logged(const std::string& message) const {
    return static_cast<int>(std::count_if(log->entries.begin(), log->entries.end(),
                                          [&](const auto& e) { return e.message == message; }));
  }

  ClientMode mode = ClientMode::memory;
  QTemporaryDir folder;
  std::string uid;
  Entity shared = makeEntity("s", "Shared", {"s"});
  std::unique_ptr<FirebaseFirestore> client;
  std::unique_ptr<FirebaseFirestore> owner;
  std::shared_ptr<WatchedCloud> watched;
  std::shared_ptr<LogRecorder> log;
};

}  // namespace meridale::testing
