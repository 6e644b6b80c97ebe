#include <QQuickItem>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

#include <firebase/firebase_auth.h>
#include <firebase/session_store.h>
#include <firebase_testing/auth_environment.h>
#include <test_support/event_loop.h>
#include <test_support/run_task.h>

#include "account_context.h"
#include "qml_testing/qml_window.h"

namespace meridale {
namespace {

using testing::runTask;

testing::AuthEmulatorEnvironment* const local = testing::addAuthEmulatorEnvironment();

TEST(AccountPageEmulatorTest, AnUnlinkTheServiceRefusesShowsItsError) {
  local->emulator.resetAccounts();
  const FirebaseOptions options = testing::emulatorOptions(&local->emulator);
  FirebaseAuth auth(options, std::make_shared<MemorySessionStore>());
  runTask(auth.createUserWithEmailAndPassword("ada@example.com", "secret1"));
  {
    // The same account deleted on another device: the service refuses this session's unlink.
    FirebaseAuth other(options, std::make_shared<MemorySessionStore>());
    runTask(other.signInWithEmailAndPassword("ada@example.com", "secret1"));
    runTask(other.deleteUser());
  }
  AccountContext::instance()->setAuth(&auth, {"password", "google.com"});

  testing::QmlWindow ui(QSize(420, 900));
  QQuickItem* page = ui.loadType("AccountPage");
  ASSERT_TRUE(page);

  auto* dialog = page->findChild<QObject*>(QStringLiteral("unlinkDialog"));
  ASSERT_NE(dialog, nullptr);
  dialog->setProperty("providerId", QStringLiteral("password"));
  QMetaObject::invokeMethod(dialog, "accepted");
  EXPECT_TRUE(
      testing::waitUntil([&] { return !page->property("unlinkError").toString().isEmpty(); }));
  auto* line = page->findChild<QQuickItem*>(QStringLiteral("unlinkError"));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->property("text").toString(), page->property("unlinkError").toString());
  delete page;
  AccountContext::instance()->setAuth(nullptr, {});
}

}  // namespace
}  // namespace meridale
