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
  EXPECT_EQ(options.storageBaseUrl().toString(), "https://firebasestorage.googleapis.com/v0");

  options.authEmulatorHost = "127.0.0.1:9099";
  options.storageEmulatorHost = "127.0.0.1:9199";
  EXPECT_EQ(options.identityToolkitUrl("signUp").toString(),
            "http://127.0.0.1:9099/identitytoolkit.googleapis.com/v1/accounts:signUp?key=k");
  EXPECT_EQ(options.secureTokenUrl().toString(),
            "http://127.0.0.1:9099/securetoken.googleapis.com/v1/token?key=k");
  EXPECT_EQ(options.storageBaseUrl().toString(), "http://127.0.0.1:9199/v0");
}

}  // namespace
}  // namespace meridale
