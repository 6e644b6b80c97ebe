/*
 * Tests the async button from mouse click to visible outcome: its state, the mark it shows and the
 * errors that reach the unhandled-error hook. Most operations are Answer objects, which wait on a
 * signal so that the test decides when and how work ends; one test uses functions written in QML.
 * Two clocks are moved by hand: the manual FrameScheduler times how long an outcome stays, and
 * StepAnimations runs the Qt Quick animations that bring a mark into view.
 */
#include <gtest/gtest.h>
#include <QCoroSignal>
#include <QQuickItem>
#include <QTest>

#include <memory>

#include "qml_testing/qml_window.h"
#include "step_animations.h"
#include "ui/async_errors.h"
#include "ui/tazel_async_button_state.h"
#include "ui/tazel_well_surface.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;
using State = TazelAsyncButtonState::State;

// An operation that answers when the test says so.
class Answer : public QObject {
  Q_OBJECT
 public:
  TazelAsyncButtonState::Operation operation() {
    return [this]() -> QCoro::Task<std::optional<bool>> {
      // Counted when the operation is called, not when it is answered, so an ignored tap shows as
      // an unchanged count.
      ++runs;
      return [](Answer* a) -> QCoro::Task<std::optional<bool>> {
        // The run is suspended here until given() is emitted. It reads fail only after resuming,
        // which is why give() sets fail before it emits.
        const std::optional<bool> value = co_await qCoro(a, &Answer::given);
        if (a->fail) throw std::runtime_error("operation failed");
        co_return value;
      }(this);
    };
  }
  void give(std::optional<bool> value, bool throws = false) {
    fail = throws;
    emit given(value);
    // Delivers what is still queued after the emit, so that the caller's next check sees the
    // outcome.
    QCoreApplication::processEvents();
  }
  int runs = 0;
  bool fail = false;
 signals:
  void given(std::optional<bool> value);
};

class AsyncButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setUnhandledAsyncErrorHook([this](const QString& what) { errors << what; });
    button = ui.create("TazelAsyncButton { text: \"Send\" }");
    ASSERT_TRUE(button);
    // The surface and its runner share one manual scheduler, so a single frames.advance() moves
    // both.
    qobject_cast<TazelWellSurface*>(button)->setScheduler(&frames);
    state = button->property("runner").value<TazelAsyncButtonState*>();
    state->setScheduler(&frames);
    state->setOperation(a.operation());
    ui.window.resize(200, 60);
    ASSERT_TRUE(ui.show(button));
  }
  // The hook captures this fixture and would otherwise outlive it.
  void TearDown() override { setUnhandledAsyncErrorHook({}); }
  void tap() { QTest::mouseClick(&ui.window, Qt::LeftButton, {}, QPoint(20, 20)); }
  // Whether the mark is in view once its slot has grown in (150 ms on Qt Quick's clock).
  bool shows(const char* name) {
    animations.step(200);
    auto* item = button->findChild<QQuickItem*>(QString::fromLatin1(name));
    return item != nullptr && item->isVisible();
  }

  StepAnimations animations;
  FrameScheduler frames{FrameScheduler::Manual{}};
  testing::QmlWindow ui;
  QQuickItem* button = nullptr;
  TazelAsyncButtonState* state = nullptr;
  Answer a;
  QStringList errors;
};

TEST_F(AsyncButtonTest, OutcomesShowForTwoSecondsAndTapsAreInertMeanwhile) {
  struct Case {
    std::optional<bool> value;
    bool throws;
    State shown;
    const char* mark;
  };
  // An empty optional counts as success. False and an exception both show the error mark, but only
  // the exception is expected to reach the hook.
  for (const Case& c :
       {Case{false, false, State::Error, "error"}, Case{true, false, State::Success, "success"},
        Case{std::nullopt, false, State::Success, "success"},
        Case{true, true, State::Error, "error"}}) {
    errors.clear();
    const int runs = a.runs;
    tap();
    EXPECT_EQ(state->state(), State::Loading);
    EXPECT_TRUE(shows("loading"));
    // This tap falls in the loading phase and the later one in the outcome phase; the run count
    // checked below shows that neither started work.
    tap();
    // Two seconds pass before the answer, which shows that the outcome's delay is counted from the
    // answer and not from the tap.
    frames.advance(2s);
    a.give(c.value, c.throws);
    EXPECT_EQ(state->state(), c.shown);
    EXPECT_TRUE(shows(c.mark));
    tap();
    EXPECT_EQ(a.runs, runs + 1);
    // One millisecond short of two seconds the mark must still be there; the next advance
    // completes the delay.
    frames.advance(1999ms);
    EXPECT_EQ(state->state(), c.shown);
    frames.advance(1ms);
    EXPECT_EQ(state->state(), State::Idle);
    EXPECT_EQ(errors, c.throws ? QStringList{"operation failed"} : QStringList{});
  }
}

TEST_F(AsyncButtonTest, NewOperationRestsAtOnceAndOldRunsAndDelaysStayInert) {
  tap();
  a.give(true);
  EXPECT_EQ(state->state(), State::Success);
  Answer b;
  // The success mark is still up at this point, so reaching Idle here shows that a new operation
  // does not wait for the delay to end.
  state->setOperation(b.operation());
  EXPECT_EQ(state->state(), State::Idle);

  // Slow A, rebuilt with B, tapped: A's result and A's delay leave B loading.
  Answer slow;
  state->setOperation(slow.operation());
  tap();
  state->setOperation(b.operation());
  tap();
  EXPECT_EQ(b.runs, 1);
  slow.give(false);
  EXPECT_EQ(state->state(), State::Loading);
  frames.advance(1500ms);  // the success mark's delay from before ends here
  EXPECT_EQ(state->state(), State::Loading);
  b.give(true);
  EXPECT_EQ(state->state(), State::Success);
  frames.advance(2s);
  EXPECT_EQ(state->state(), State::Idle);
}

TEST_F(AsyncButtonTest, QmlOperationRunsOnTap) {
  struct Case {
    const char* operation;
    State shown;
    const char* mark;
    QStringList errors;
    State after = State::Idle;
  };
  // The last one never settles: it stays loading, and goes with the engine (no leak).
  for (const Case& c : {Case{"function() { return true }", State::Success, "success", {}},
                        Case{"function() { return new Promise(function() {}) }",
                             State::Loading,
                             "loading",
                             {},
                             State::Loading},
                        Case{"function() { return false }", State::Error, "error", {}},
                        Case{"function() { throw new Error(\"no network\") }",
                             State::Error,
                             "error",
                             {"Error: no network"}}}) {
    errors.clear();
    QQmlComponent component(&ui.engine);
    component.setData(QByteArray("import QtQuick\nimport Meridale\nTazelAsyncButton { text: "
                                 "\"Send\"; width: 200; height: 60; operation: ") +
                          c.operation + " }",
                      QUrl(QStringLiteral("q.qml")));
    std::unique_ptr<QQuickItem> qml(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(qml) << component.errorString().toStdString();
    qobject_cast<TazelWellSurface*>(qml.get())->setScheduler(&frames);
    auto* runner = qml->property("runner").value<TazelAsyncButtonState*>();
    runner->setScheduler(&frames);
    // The fixture's own button is hidden so that the tap at (20, 20) lands on the one made here.
    button->setVisible(false);
    qml->setParentItem(ui.window.contentItem());
    tap();
    EXPECT_EQ(runner->state(), c.shown) << c.operation;
    animations.step(200);
    auto* mark = qml->findChild<QQuickItem*>(QString::fromLatin1(c.mark));
    EXPECT_TRUE(mark != nullptr && mark->isVisible()) << c.operation;
    EXPECT_EQ(errors, c.errors) << c.operation;
    // Settled cases fall back to Idle after this, while the open promise has no outcome to time
    // out and stays Loading, hence the separate expected state.
    frames.advance(2s);
    EXPECT_EQ(runner->state(), c.after) << c.operation;
  }
}

TEST_F(AsyncButtonTest, RemovalWhileRunningIsQuiet) {
  tap();
  delete button;
  button = nullptr;
  // The answer arrives after the button is gone, and the three seconds that follow would run out a
  // two-second delay had one been started.
  a.give(false);
  frames.advance(3s);
  EXPECT_TRUE(errors.isEmpty());
}

}  // namespace
}  // namespace meridale

#include "async_button_test.moc"
