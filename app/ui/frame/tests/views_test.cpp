/*
 * Checks the error view, the loading sheet, the session restore banner and the delete account
 * sheet, with chance and time under the test's control. Error views draw from a queue of given
 * numbers, and sheets run on the fixture's manual frame clock, so nothing opens or closes until a
 * test advances the frames. Sheet calls are coroutines that write their result into a shared
 * optional, which stays empty until they end. The host must get the manual scheduler before a
 * sheet is started.
 */
#include <QCoro/QCoroTask>
#include <QPromise>
#include <QRegularExpression>

#include <stdexcept>

#include "frame/error_variants.h"
#include "frame/frame_palette.h"
#include "frame/frame_sheets.h"
#include "frame_fixture.h"
#include "l10n/app_localizations.h"
#include "l10n/locale_lookup.h"
#include "sheets/bottom_sheet_host.h"
#include "sheets/bottom_sheet_route.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;
using testing::drainEvents;
using testing::FrameFixture;

// Error views drawing from a fixed sequence of values.
class ErrorScreenTest : public FrameFixture {
 protected:
  // The random source is reached through a reference to shared state, so it is saved here and put
  // back in TearDown; otherwise a test's queue would stay in force for later views.
  void SetUp() override {
    FrameFixture::SetUp();
    saved = errorScreenRandomSource();
  }
  void TearDown() override {
    errorScreenRandomSource() = saved;
    FrameFixture::TearDown();
  }
  // Queues the numbers that the next views draw. Each view takes two, first for its title and then
  // for its message, so pass two per view: the source reads the front of the queue without
  // checking that one is left.
  void drawNext(std::vector<std::uint32_t> values) {
    // Shared, so that copies of the source all take from one queue instead of each starting again
    // from the first number.
    auto queue = std::make_shared<std::vector<std::uint32_t>>(std::move(values));
    errorScreenRandomSource() = [queue] {
      const std::uint32_t value = queue->front();
      queue->erase(queue->begin());
      return value;
    };
  }
  RandomSource saved;
};

TEST_F(ErrorScreenTest, TheMessageUsesTheUsersNumeralsAndTheTitleStays) {
  struct Case {
    const char* locale;
    bool native;
    std::uint32_t message;
    QString contains;
  };
  // Message 28 holds a year, written in Arabic numerals or in 0-9 as the setting asks. English
  // keeps "12" even with native digits on. An empty `contains` asks instead that no digit 0-9 is
  // left in the text.
  for (const Case& c :
       {Case{"ar", true, 28, QStringLiteral("١٩٨٥")}, Case{"ar", false, 28, QStringLiteral("1985")},
        Case{"en", true, 24, QStringLiteral("all 12 dimensions")},
        Case{"ar", true, 24, QString()}}) {
    SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.message + 1));
    settings->put("locale_preference", c.locale);
    settings->put("use_native_digits", c.native);
    drawNext({3, c.message});
    QQuickItem* screen = show("ErrorScreen {}");
    const QString message = find(screen, "errorMessage")->property("text").toString();
    EXPECT_EQ(message, FrameContext::instance()->digits(
                           errorMessage(FrameContext::instance()->catalogue(), c.message)));
    if (c.contains.isEmpty()) {
      EXPECT_FALSE(message.contains(QRegularExpression("[0-9]")));
    } else {
      EXPECT_TRUE(message.contains(c.contains)) << message.toStdString();
    }
    // Compared with the catalogue's raw text, not passed through digits() as the message is.
    EXPECT_EQ(find(screen, "errorTitle")->property("text").toString(),
              errorTitle(FrameContext::instance()->catalogue(), 3));
    items.clear();
  }
}

TEST_F(ErrorScreenTest, OneViewKeepsItsVariantAcrossALanguageChange) {
  // Index 5 is the sixth title, hence Variant6 below. The view uses up both numbers as it is
  // built, so the language change has to translate the variant kept, with nothing left to draw
  // another.
  drawNext({5, 10});
  QQuickItem* screen = show("ErrorScreen {}");
  settings->put("locale_preference", "de");
  EXPECT_EQ(find(screen, "errorTitle")->property("text").toString(),
            lookupAppLocalizationsFor(AppLocale("de")).shellErrorTitleVariant6());
}

TEST_F(ErrorScreenTest, OnlyTextGetsTheErrorBoxAndBackComesBeforeRetry) {
  // Three views are shown, two numbers each.
  drawNext({0, 0, 0, 0, 0, 0});
  QQuickItem* text = show("ErrorScreen { error: 'Connection refused' }");
  EXPECT_TRUE(find(text, "errorBox")->isVisible());
  // No action was given, so the row of buttons is hidden as well.
  EXPECT_FALSE(find(text, "errorButtons")->isVisible());
  QQuickItem* object = show("ErrorScreen { error: ({code: 500}) }");
  EXPECT_FALSE(find(object, "errorBox")->isVisible());
  QQuickItem* both = show(
      "ErrorScreen { property int backs: 0; property int retries: 0\n"
      "  backAction: () => backs++; retryAction: () => retries++ }");
  const QRectF back = rectOf(find(both, "backButton"));
  const QRectF retry = rectOf(find(both, "retryButton"));
  EXPECT_LT(back.right(), retry.left());
  EXPECT_DOUBLE_EQ(retry.left() - back.right(), 16);
  QMetaObject::invokeMethod(find(both, "retryButton"), "simulateTap");
  EXPECT_EQ(both->property("retries").toInt(), 1);
  EXPECT_EQ(both->property("backs").toInt(), 0);
}

TEST_F(ErrorScreenTest, WrappedInAScaffoldTheViewSitsUnderTheTitleStrip) {
  drawNext({0, 0});
  QQuickItem* screen = show("ErrorScreen { wrapInScaffold: true }");
  // 39 is the height of the title strip with the toolbar at 32: 32 + 8 - 1.
  EXPECT_GE(rectOf(find(screen, "errorColumn")).y(), 39);
  EXPECT_TRUE(find(screen, "titleStrip"));
}

TEST(ErrorVariantTest, DrawsUniformlyWithinTheTables) {
  std::uint32_t next = 0;
  const RandomSource counting = [&next] { return next++; };
  std::vector<int> messages(kErrorMessageCount);
  // 700 consecutive numbers over 35 messages make 20 full rounds, so each index must come up
  // exactly 20 times.
  for (int i = 0; i < 35 * 20; ++i) ++messages[uniformIndex(counting, kErrorMessageCount)];
  for (int count : messages) EXPECT_EQ(count, 20);
  // The title gets 29, and 29 % 8 = 5; the message gets the next number, 30, which is below 35 and
  // stays 30. Swapping the two draws would change both results.
  next = 3 * 8 + 5;
  const ErrorVariant variant = ErrorVariant::draw(counting);
  EXPECT_EQ(variant.titleIndex, 5);
  EXPECT_EQ(variant.messageIndex, 30);
  std::uint32_t calls = 0;
  // The top values would favour low indices: they are drawn again.
  const RandomSource rejecting = [&calls] { return calls++ == 0 ? UINT32_MAX : 7u; };
  // UINT32_MAX % 35 is 10, so a plain remainder would answer 10; 7 shows that the first number was
  // thrown away.
  EXPECT_EQ(uniformIndex(rejecting, 35), 7);
  EXPECT_EQ(loadingQuips().size(), 27);
}

// Loading sheets in a sheet host over a page, on the manual frame clock.
class LoadingSheetTest : public FrameFixture {
 protected:
  // The caller is an item of its own beside the host, so a test can delete it while the page and
  // its host live on.
  void SetUp() override {
    FrameFixture::SetUp();
    page = show(
        "Item { Item { objectName: 'caller' } BottomSheetHost { objectName: 'host'; "
        "anchors.fill: parent } }");
    host = qobject_cast<BottomSheetHost*>(find(page, "host"));
    host->setScheduler(&frames);
    caller = find(page, "caller");
  }
  // Starts the loading sheet for `operation` and returns at once. The outer optional is empty
  // while the coroutine runs; after that it holds the pair of value and exception.
  template <typename T>
  std::shared_ptr<std::optional<LoadingSheetResult<T>>> start(QFuture<T> operation,
                                                              QQuickItem* from) {
    auto out = std::make_shared<std::optional<LoadingSheetResult<T>>>();
    // Captures nothing and takes all it needs as parameters: those are copied into the coroutine's
    // frame, whereas captures would go with the lambda when this function returns, while the
    // coroutine is still suspended.
    auto run = [](std::shared_ptr<std::optional<LoadingSheetResult<T>>> out, QQuickItem* from,
                  QFuture<T> operation, FrameScheduler* frames) -> QCoro::Task<void> {
      LoadingSheetResult<T> result = co_await showLoadingBottomSheet<T>(
          from, operation, QStringLiteral("Linking contact..."), frames);
      *out = result;
    };
    tasks.push_back(run(out, from, operation, &frames));
    drainEvents();
    return out;
  }
  // Moves the clock, then runs the events that this releases, so that a waiting coroutine has
  // resumed before the test looks.
  void step(std::chrono::milliseconds time) {
    frames.advance(time);
    drainEvents();
  }
  QQuickItem* page = nullptr;
  QQuickItem* caller = nullptr;
  BottomSheetHost* host = nullptr;
  std::vector<QCoro::Task<void>> tasks;
};

TEST_F(LoadingSheetTest, AnOperationDoneWithinTheDelayShowsNoSheet) {
  QPromise<int> done;
  done.start();
  done.addResult(42);
  done.finish();
  auto out = start(done.future(), caller);
  // Even a finished operation is not answered at once; the result comes after the delay, which 2
  // ms covers.
  EXPECT_FALSE(out->has_value()) << "waits for the delay first";
  step(2ms);
  ASSERT_TRUE(out->has_value());
  EXPECT_EQ((*out)->first, 42);
  EXPECT_FALSE((*out)->second);
  EXPECT_EQ(host->count(), 0);

  QPromise<int> failing;
  failing.start();
  failing.setException(std::make_exception_ptr(std::runtime_error("no contact")));
  failing.finish();
  auto failed = start(failing.future(), caller);
  step(2ms);
  ASSERT_TRUE(failed->has_value());
  // A failure comes back as the second half of the pair with no value in the first, and is not
  // thrown out of the await.
  EXPECT_FALSE((*failed)->first);
  ASSERT_TRUE((*failed)->second);
  EXPECT_THROW(std::rethrow_exception((*failed)->second), std::runtime_error);
  EXPECT_EQ(host->count(), 0);
}

TEST_F(LoadingSheetTest, ACallerGoneBeforeTheDelayGetsNothing) {
  QPromise<int> slow;
  slow.start();
  auto out = start(slow.future(), caller);
  // Goes while the coroutine waits out the delay. The call still ends, with neither value nor
  // exception, which tells this case from both success and failure.
  delete caller;
  step(2ms);
  ASSERT_TRUE(out->has_value());
  EXPECT_FALSE((*out)->first);
  EXPECT_FALSE((*out)->second);
  EXPECT_EQ(host->count(), 0);
  // The operation finishes after its caller has gone and the call has ended; that late result must
  // do no harm.
  slow.addResult(1);
  slow.finish();
  drainEvents();
}

TEST_F(LoadingSheetTest, ASlowOperationShowsTheSheetWhichClosesOnlyItselfWhenDone) {
  QPromise<int> slow;
  slow.start();
  auto out = start(slow.future(), caller);
  step(2ms);
  ASSERT_EQ(host->count(), 1);
  // Escape must not close the sheet, and a full second passes so that a closing animation, had one
  // begun, would have shown in the count.
  QTest::keyClick(&window, Qt::Key_Escape);
  step(1s);
  EXPECT_EQ(host->count(), 1) << "not closable while the operation runs";
  // Puts a page on the router while the sheet is open. If the sheet closed by popping the router,
  // this page would go in its place.
  router->push("/changelogs");
  slow.addResult(7);
  slow.finish();
  drainEvents();
  // The result arrives only after the sheet has closed, which takes frames; at most 100 steps of
  // 16 ms, 1.6 s, keep a stuck sheet from hanging the test.
  for (int i = 0; i < 100 && !out->has_value(); ++i) step(16ms);
  ASSERT_TRUE(out->has_value());
  EXPECT_EQ((*out)->first, 7);
  EXPECT_EQ(host->count(), 0);
  EXPECT_EQ(router->location(), "/changelogs") << "the page pushed above stays";
  EXPECT_EQ(router->pages().size(), 2u);
}

class BannerAndSheetTest : public FrameFixture {};

TEST_F(BannerAndSheetTest, TheBannerFollowsTheFlagAndDismissClearsIt) {
  FrameContext* context = FrameContext::instance();
  // The dismiss button only calls this callback; it is the callback that clears the flag, and the
  // banner folds because the flag has changed.
  context->setDismissSessionRestore([context] { context->setSessionRestoreFailed(false); });
  QQuickItem* banner =
      find(show("Item { SessionRestoreBanner { objectName: 'banner'; width: 336 } }", {336, 300}),
           "banner");
  EXPECT_DOUBLE_EQ(banner->height(), 0);
  EXPECT_FALSE(banner->isVisible());
  context->setSessionRestoreFailed(true);
  EXPECT_GT(banner->height(), 100);
  QQuickItem* title = find(banner, "bannerTitle");
  EXPECT_EQ(title->property("lineCount").toInt(), 1);
  tap(find(banner, "dismissButton"));
  drainEvents();
  EXPECT_FALSE(context->sessionRestoreFailed());
  EXPECT_DOUBLE_EQ(banner->height(), 0);
}

TEST_F(BannerAndSheetTest, TheBannerTakesTheKeyboardAndKeepsTabOnItsButtons) {
  FrameContext* context = FrameContext::instance();
  context->setDismissSessionRestore([context] { context->setSessionRestoreFailed(false); });
  QQuickItem* root = show(
      "Column { TextInput { objectName: 'covered'; width: 100; height: 20; activeFocusOnTab: true "
      "} "
      "SessionRestoreBanner { objectName: 'banner'; width: 336 } }",
      {336, 300});
  QQuickItem* covered = find(root, "covered");
  covered->forceActiveFocus();
  context->setSessionRestoreFailed(true);
  drainEvents();
  QQuickItem* banner = find(root, "banner");
  // The focus sits on the item in the button's `well` property, so that is what the checks look
  // at.
  const auto wellOf = [&](const char* name) {
    return find(banner, name)->property("well").value<QQuickItem*>();
  };
  EXPECT_TRUE(wellOf("dismissButton")->hasActiveFocus());
  // Tab goes round between the two buttons. The third step matters: it starts from the dismiss
  // button a second time and still does not reach the covered field.
  for (const char* next : {"signInButton", "dismissButton", "signInButton"}) {
    QTest::keyClick(&window, Qt::Key_Tab);
    EXPECT_TRUE(wellOf(next)->hasActiveFocus()) << next;
  }
  EXPECT_FALSE(covered->hasActiveFocus());
  QTest::keyClick(&window, Qt::Key_Escape);
  drainEvents();
  EXPECT_FALSE(context->sessionRestoreFailed());
}

TEST_F(BannerAndSheetTest, SignInPushesTheSignInPage) {
  // Set before the banner exists, so it has to pick up a flag that is already on when it is
  // created.
  FrameContext::instance()->setSessionRestoreFailed(true);
  QQuickItem* banner = show("SessionRestoreBanner {}", {336, 300});
  EXPECT_TRUE(banner->property("holdsKeyboard").toBool());
  tap(find(banner, "signInButton"));
  drainEvents();
  EXPECT_EQ(router->location(), "/sign-in");
  EXPECT_EQ(router->pages().size(), 2u);
  // Pushing the page does not clear the flag: the banner is still up and has only let go of the
  // keyboard.
  EXPECT_TRUE(FrameContext::instance()->sessionRestoreFailed());
  // The sign-in page's form has the keyboard, not the banner still over it.
  EXPECT_FALSE(banner->property("holdsKeyboard").toBool());
}

TEST_F(BannerAndSheetTest, TheDeleteSheetAnswersTrueFalseOrNone) {
  struct Case {
    const char* button;
    std::optional<bool> answer;
  };
  for (const Case& c :
       {Case{"confirmButton", true}, Case{"cancelButton", false}, Case{nullptr, std::nullopt}}) {
    SCOPED_TRACE(c.button ? c.button : "barrier");
    QQuickItem* page =
        show("Item { BottomSheetHost { objectName: 'host'; anchors.fill: parent } }");
    auto* host = qobject_cast<BottomSheetHost*>(find(page, "host"));
    host->setScheduler(&frames);
    // The outer optional says whether the call has ended, the inner one what was answered, so a
    // sheet closed without an answer differs from one still open.
    auto out = std::make_shared<std::optional<std::optional<bool>>>();
    auto run = [](QQuickItem* from, auto out) -> QCoro::Task<void> {
      std::optional<bool> answer = co_await showDeleteAccountConfirmationSheet(from);
      *out = answer;
    };
    QCoro::Task<void> task = run(page, out);
    // Gives the sheet a second of frames to finish opening before its buttons are tapped.
    frames.advanceFrames(1s);
    drainEvents();
    ASSERT_EQ(host->count(), 1);
    if (c.button) {
      QQuickItem* button = find(host, c.button);
      ASSERT_TRUE(button);
      tap(button);
    } else {
      // Leaves by Escape without choosing a button, which must give no answer and not false.
      QTest::keyClick(&window, Qt::Key_Escape);
    }
    for (int i = 0; i < 100 && !out->has_value(); ++i) {
      frames.advance(16ms);
      drainEvents();
    }
    ASSERT_TRUE(out->has_value());
    EXPECT_EQ(**out, c.answer);
    items.clear();
  }
}

TEST(DeletePaletteTest, TheConfirmGradientStartsFifteenPercentTowardsWhite) {
  const QList<QColor> gradient = deleteAccountGradient(QColor::fromRgba(0xFF690005));
  ASSERT_EQ(gradient.size(), 2);
  // Each channel goes 15% of the way to 255: 0x69 is 105, and 105 + 0.15 * 150 = 127.5, rounded to
  // 0x80; 0 becomes 38, 0x26; 5 becomes 42.5, rounded to 0x2B. The second stop is the given colour
  // unchanged.
  EXPECT_EQ(gradient[0].rgba(), 0xFF80262B);
  EXPECT_EQ(gradient[1].rgba(), 0xFF690005);
}

}  // namespace
}  // namespace meridale
