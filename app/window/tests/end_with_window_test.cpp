#include "window/end_with_window.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QWindow>

#include <test_support/event_loop.h>

namespace meridale {
namespace {

// A window that refuses to close while asked to, as one that asks the user first.
class RefusingWindow final : public QWindow {
 public:
  bool refuse = false;

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (refuse) event->ignore();
  }
};

TEST(EndWithWindowTest, EndsOnceAClosedWindowIsHiddenAndNotWhenTheCloseWasRefused) {
  for (const bool refuse : {false, true}) {
    RefusingWindow window;
    window.refuse = refuse;
    window.show();
    int ended = 0;
    EndWithWindow watch(window, [&] { ++ended; });
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());

    window.close();
    testing::drainEvents();

    EXPECT_EQ(window.isVisible(), refuse);
    EXPECT_EQ(ended, refuse ? 0 : 1) << refuse;
  }
}

}  // namespace
}  // namespace meridale
