/*
 * Starts the emulators the tests run against and makes clients that reach them. The constant at
 * the end registers the environment while statics are initialised, so GoogleTest runs SetUp, which
 * starts the document database, before the first test. The authentication emulator starts only
 * when a test asks for it. What a client may do depends on its token source: an unsigned token for
 * a uid, no token, or the word "owner".
 */
#include "firestore_cloud.h"

#include <QByteArray>
#include <QCoreApplication>

#include <atomic>
#include <chrono>

namespace meridale::testing {

// The function static makes the registration happen once, however often this is called; GoogleTest
// hands back the pointer it was given.
FirestoreCloud& FirestoreCloud::instance() {
  // Owned by GoogleTest once registered.
  static auto* cloud =
      static_cast<FirestoreCloud*>(::testing::AddGlobalTestEnvironment(new FirestoreCloud()));
  return *cloud;
}

// A failed start becomes a fatal failure here, and GoogleTest then runs none of the tests.
void FirestoreCloud::SetUp() {
  try {
    // Another rules file can stand in, to see which rows of the rules table notice a change.
    emulator.start(qEnvironmentVariable("MERIDALE_FIRESTORE_RULES",
                                        sourceDir() + QStringLiteral("/firestore.rules")));
  } catch (const std::exception& error) {
    FAIL() << error.what();
  }
}

void FirestoreCloud::TearDown() {
  if (auth_) auth_->stop();
  emulator.stop();
}

AuthEmulator& FirestoreCloud::auth() {
  if (!auth_) {
    auth_ = std::make_unique<AuthEmulator>();
    auth_->start();
  }
  return *auth_;
}

std::unique_ptr<FirebaseFirestore> FirestoreCloud::clientAs(const std::string& uid,
                                                            const std::string& host) {
  auto options = emulatorOptions(nullptr, nullptr, &emulator);
  if (!host.empty()) options.firestoreEmulatorHost = host;
  auto client = std::make_unique<FirebaseFirestore>(options, nullptr);
  // The uid is captured by value because the client outlives this call. A token is made for each
  // request of one, so a long run does not meet an expired one.
  client->setTokenSource([uid](bool) -> QCoro::Task<std::optional<std::string>> {
    if (uid.empty()) co_return std::nullopt;
    co_return emulatorIdToken(uid);
  });
  return client;
}

std::unique_ptr<FirebaseFirestore> FirestoreCloud::ownerClient() {
  auto client =
      std::make_unique<FirebaseFirestore>(emulatorOptions(nullptr, nullptr, &emulator), nullptr);
  client->setTokenSource(
      [](bool) -> QCoro::Task<std::optional<std::string>> { co_return std::string("owner"); });
  return client;
}

std::string emulatorIdToken(const std::string& uid) {
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  const Json header = {{"alg", "none"}, {"typ", "JWT"}};
  const Json claims = {
      {"iss", "https://securetoken.google.com/demo-meridale"},
      {"aud", "demo-meridale"},
      {"auth_time", now},
      {"user_id", uid},
      {"sub", uid},
      {"iat", now},
      {"exp", now + 3600},
      {"firebase", {{"identities", Json::object()}, {"sign_in_provider", "anonymous"}}}};
  const auto encode = [](const Json& json) {
    return QByteArray::fromStdString(json.dump())
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
  };
  // An unsigned JWT keeps its last dot with nothing after it, where the signature would stand.
  return encode(header) + "." + encode(claims) + ".";
}

std::string uniqueUid(const std::string& name) {
  static std::atomic<int> counter{0};
  // The "x" keeps the two numbers apart: without it, process 12 with count 31 and process 123 with
  // count 1 would both give "1231".
  return name + std::to_string(QCoreApplication::applicationPid()) + "x" +
         std::to_string(++counter);
}

namespace {
// Registers the environment before RUN_ALL_TESTS.
[[maybe_unused]] const FirestoreCloud& registered = FirestoreCloud::instance();
}  // namespace

}  // namespace meridale::testing
