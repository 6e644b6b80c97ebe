/*
 * Checks how FirebaseOptions turns its fields into service URLs and how it takes emulator hosts
 * from outside. The URL tests compare the same options with and without emulator hosts, and the
 * last test passes withEmulatorHosts() a lookup function in place of the environment.
 */
#include <firebase/firebase_options.h>
#include <gtest/gtest.h>

namespace meridale {
namespace {

TEST(FirebaseOptionsTest, BuildDefaultsPointAtTheLocalDemoProject) {
  const auto options = FirebaseOptions::fromBuildSettings();
  EXPECT_EQ(options.projectId, "demo-meridale");
  EXPECT_EQ(options.identityToolkitUrl("signUp").host(), "127.0.0.1");
}

TEST(FirebaseOptionsTest, EmulatorHostsSwitchServicesToLocalHttp) {
  FirebaseOptions options{.projectId = "p", .apiKey = "k", .storageBucket = "b"};
  EXPECT_EQ(options.identityToolkitUrl("signUp").toString(),
            "https://identitytoolkit.googleapis.com/v1/accounts:signUp?key=k");
  EXPECT_EQ(options.secureTokenUrl().toString(),
            "https://securetoken.googleapis.com/v1/token?key=k");
  // Neither the key nor the bucket is part of the storage base URL.
  EXPECT_EQ(options.storageBaseUrl().toString(), "https://firebasestorage.googleapis.com/v0");

  options.authEmulatorHost = "127.0.0.1:9099";
  options.storageEmulatorHost = "127.0.0.1:9199";
  // An emulator host changes https to http. The auth URLs keep the real host name as their first
  // path segment, while the storage URL just swaps the host.
  EXPECT_EQ(options.identityToolkitUrl("signUp").toString(),
            "http://127.0.0.1:9099/identitytoolkit.googleapis.com/v1/accounts:signUp?key=k");
  EXPECT_EQ(options.secureTokenUrl().toString(),
            "http://127.0.0.1:9099/securetoken.googleapis.com/v1/token?key=k");
  EXPECT_EQ(options.storageBaseUrl().toString(), "http://127.0.0.1:9199/v0");
}

TEST(FirebaseOptionsTest, OnlyLoopbackEmulatorHostsReplaceBuiltOnes) {
  const FirebaseOptions built{.authEmulatorHost = "127.0.0.1:9099",
                              .firestoreEmulatorHost = "127.0.0.1:8080"};
  struct Case {
    const char* given;
    const char* auth;
  } cases[] = {
      {"127.0.0.1:40001", "127.0.0.1:40001"}, {"localhost:40001", "localhost:40001"},
      {"[::1]:40001", "[::1]:40001"},         {"example.com:40001", "127.0.0.1:9099"},
      {"127.0.0.1", "127.0.0.1:9099"},        {"127.0.0.1:0", "127.0.0.1:9099"},
      {"127.0.0.1:70000", "127.0.0.1:9099"},  {"127.0.0.1:80/x", "127.0.0.1:9099"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    const auto options =
        built.withEmulatorHosts([&](const char* name) -> std::optional<std::string> {
          // Only the auth variable gets a value; nullopt for the others keeps Firestore at its
          // built port 8080.
          return std::string(name) == "MERIDALE_AUTH_EMULATOR_HOST"
                     ? std::optional<std::string>(c.given)
                     : std::nullopt;
        });
    EXPECT_EQ(options.authEmulatorHost, c.auth);
    EXPECT_EQ(options.firestoreEmulatorHost, "127.0.0.1:8080");
  }
  // A service built for the real cloud stays there whatever the environment says.
  const auto real = built.withEmulatorHosts(
      [](const char*) -> std::optional<std::string> { return "127.0.0.1:40001"; });
  // The lookup offers a host for every name, but storage was built without an emulator and so
  // ignores it, while Firestore swaps one emulator for another.
  EXPECT_EQ(real.storageEmulatorHost, "");
  EXPECT_EQ(real.firestoreEmulatorHost, "127.0.0.1:40001");
}

}  // namespace
}  // namespace meridale
