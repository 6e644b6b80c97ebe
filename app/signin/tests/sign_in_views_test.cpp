/*
 * Creates sign-in views from short pieces of QML, shows them in a window and reads the outcome
 * from items found by object name. The fixture holds one view at a time: show must succeed first,
 * since the other helpers search below that view unless they are given another item. Input arrives
 * as property values, method calls or key presses, and the call helpers run the event loop once so
 * that queued work is done before the checks. Only the test of the back keys installs a router.
 */
#include <gtest/gtest.h>
#include <QKeySequence>
#include <QQuickItem>
#include <QScopeGuard>
#include <QTest>

#include <memory>
#include <string>

#include "app_router.h"
#include "qml_testing/qml_window.h"
#include "shell/router.h"

namespace meridale {
namespace {

// A sign-in view in a shown window, without an authentication client: anything that reaches
// the service fails with the unknown error.
class SignInViewTest : public ::testing::Test {
 protected:
  // The view replaces the one shown before.
  QQuickItem* show(const char* qml, int width = 420, int height = 900) {
    // The new view is created before the old one is deleted. Pointers that a test took from an
    // earlier show are dangling from then on, and this holds even if creation fails and root
    // becomes null.
    QQuickItem* previous = root;
    root = ui.create(qml);
    delete previous;
    if (!root) return nullptr;
    root->setWidth(width);
    ui.window.resize(width, height);
    return ui.show(root);
  }
  // Searches the whole tree below the start item but not that item itself, so the root cannot be
  // found by its own name. Gives null if nothing of type T has the name.
  template <typename T = QQuickItem>
  T* find(const char* name, QObject* in = nullptr) {
    return (in ? in : root)->findChild<T*>(QString::fromLatin1(name));
  }
  QString text(const char* name, QObject* in = nullptr) {
    QObject* item = find<QObject>(name, in);
    // A text of its own for an absent item, so that a check for an empty string cannot pass just
    // because the item is not there.
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
  }
  // isVisible takes the parents into account, so an item inside a hidden one counts as hidden. An
  // absent item gives false as well.
  bool shown(const char* name, QObject* in = nullptr) {
    auto* item = find(name, in);
    return item && item->isVisible();
  }
  // Sets the text directly, without key events or focus; the test of typed blanks sends real keys
  // instead. The field must not be null.
  void type(QQuickItem* field, const QString& value) { field->setProperty("text", value); }
  void call(QObject* object, const char* method) {
    QMetaObject::invokeMethod(object, method);
    QCoreApplication::processEvents();
  }

  // The submit button's press: no text from a field.
  void submit(QObject* form) {
    // An untyped parameter of a QML function is a QVariant to C++, so the argument has to be
    // passed as one. The empty QVariant arrives in QML as undefined.
    QMetaObject::invokeMethod(form, "submit", Q_ARG(QVariant, QVariant()));
    QCoreApplication::processEvents();
  }

  testing::QmlWindow ui;
  // The view shown last: null before the first show and after a failed one.
  QQuickItem* root = nullptr;
};

TEST_F(SignInViewTest, HeadingAndSwitchFollowTheModeAndASwitchEmptiesTheForm) {
  QQuickItem* view = show("TazelLoginView { action: SignInKit.SignUp }");
  ASSERT_TRUE(view);
  EXPECT_EQ(text("outline"), "HELLO THERE!");
  EXPECT_EQ(text("title"), "Register");
  QQuickItem* form = view->property("emailForm").value<QQuickItem*>();
  ASSERT_TRUE(form);
  EXPECT_TRUE(shown("confirmField", form));
  EXPECT_FALSE(shown("forgotPasswordLink", form));
  EXPECT_TRUE(shown("consentLine", form));
  EXPECT_EQ(text("submitButton", form), "Register");
  // Filled in before the switch, so that the empty field afterwards shows that nothing was carried
  // over.
  type(find("emailField", form), "ada@example.com");

  call(view, "handleDifferentAuthAction");
  EXPECT_EQ(text("outline"), "WELCOME BACK!");
  EXPECT_EQ(text("title"), "Sign in");
  // Read from the view again, as the pointer from before the switch need not be the current form
  // any more.
  form = view->property("emailForm").value<QQuickItem*>();
  ASSERT_TRUE(form);
  EXPECT_EQ(text("emailField", form), "");
  EXPECT_FALSE(shown("confirmField", form));
  EXPECT_TRUE(shown("forgotPasswordLink", form));
  EXPECT_FALSE(shown("consentLine", form));
  EXPECT_EQ(text("submitButton", form), "Sign in");

  // While the page is busy the switch does nothing.
  view->setProperty("busy", true);
  call(view, "handleDifferentAuthAction");
  EXPECT_EQ(text("title"), "Sign in");
}

TEST_F(SignInViewTest, LinkingHasItsHeadingNextAndTheConsentRowButNoTermsLine) {
  QQuickItem* view = show(R"(TazelSignInScreen {
  height: 900
  linking: true
  showActionSwitch: false
  consentBuilder: Component { Text { objectName: "consentRow"; text: "promotions" } }
})");
  ASSERT_TRUE(view);
  EXPECT_EQ(text("outline"), "LINK YOUR ACCOUNT");
  EXPECT_EQ(text("title"), "Register");
  EXPECT_FALSE(shown("actionSwitch"));
  QQuickItem* form = find("emailForm");
  ASSERT_TRUE(form);
  // Registration while linking links the credential: the button still says "Register".
  EXPECT_EQ(text("submitButton", form), "Register");
  EXPECT_TRUE(shown("consentRow", form));
  EXPECT_FALSE(shown("consentLine", form));
  // This show deletes the screen above, so view and form must not be used below; only linkForm is
  // valid.
  QQuickItem* linkForm = show("TazelEmailForm { action: SignInKit.Link; linking: true }");
  EXPECT_EQ(text("submitButton", linkForm), "Next");
  EXPECT_FALSE(shown("consentLine", linkForm));
}

TEST_F(SignInViewTest, OnlyTheGoogleButtonSitsUnderTheDividerOnThisDesktop) {
  QQuickItem* view = show("TazelLoginView {}");
  ASSERT_TRUE(view);
  EXPECT_TRUE(shown("orDivider"));
  const QVariantList shownProviders = view->property("oauthShown").toList();
  // Has to stop the test on a mismatch, since reading the first entry of an empty list is out of
  // range.
  ASSERT_EQ(shownProviders.size(), 1);
  EXPECT_EQ(shownProviders[0].toString(), "google.com");

  // Without OAuth providers: no divider, no buttons, but the switch.
  view = show(R"(TazelLoginView { providers: ["password"] })");
  EXPECT_FALSE(shown("orDivider"));
  EXPECT_FALSE(shown("oauthButtons"));
  EXPECT_TRUE(shown("actionSwitch"));
}

TEST_F(SignInViewTest, InvalidFieldsShowTheirMessagesAndNothingIsSent) {
  QQuickItem* form = show("TazelEmailForm { action: SignInKit.SignUp }");
  ASSERT_TRUE(form);
  // The object that runs the submission. Its flowState is what tells a form stopped by its
  // validators from one that went on to the service.
  QObject* flow = form->property("flow").value<QObject*>();
  // In each row the named field is the first one at fault, and the fields above it are valid. The
  // third row leaves both password fields empty but looks only at the message of the first.
  const struct {
    const char* email;
    const char* password;
    const char* confirm;
    const char* field;
    const char* message;
  } cases[] = {
      {"", "secret1", "secret1", "emailField", "Email is required"},
      {"ada@", "secret1", "secret1", "emailField", "Provide a valid email"},
      {"ada@example.com", "", "", "passwordField", "Password is required"},
      {"ada@example.com", "secret1", "", "confirmField", "Confirm your password"},
      {"ada@example.com", "secret1", "secret2", "confirmField", "Passwords do not match"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // One form serves all the rows, so each row writes all three fields and leaves no value from
    // the row before.
    type(find("emailField", form), c.email);
    type(find("passwordField", form), c.password);
    type(find("confirmField", form), c.confirm);
    submit(form);
    // The name errorMessage is looked up inside the field, because a search from the form could
    // find that of another field.
    EXPECT_EQ(find("errorMessage", find(c.field, form))->property("text").toString(), c.message);
    EXPECT_EQ(flow->property("flowState").toInt(), 0);  // idle: nothing sent
  }
}

TEST_F(SignInViewTest, BlanksAreDroppedAsTypedAndAnUnknownFailureOffersItsDetails) {
  QQuickItem* form = show("TazelEmailForm { action: SignInKit.SignIn }");
  ASSERT_TRUE(form);
  QQuickItem* email = find("emailField", form);
  // Keys sent to the window go to the item with focus, so the inner input needs it before the
  // first key.
  find("input", email)->forceActiveFocus();
  // One key at a time, so the two blanks have to be dropped during typing and not at submit.
  for (const char c : std::string("ada @exa mple.com")) QTest::keyClick(&ui.window, c);
  EXPECT_EQ(email->property("text").toString(), "ada@example.com");

  // A password of blanks passes the form; the failure (no service here) shows in the line.
  type(find("passwordField", form), "   ");
  submit(form);
  QObject* flow = form->property("flow").value<QObject*>();
  // The failure may come after submit has returned, so the test gives it up to five seconds before
  // it reads the line.
  ASSERT_TRUE(QTest::qWaitFor([&] { return flow->property("flowState").toInt() == 6; }, 5000));
  EXPECT_TRUE(shown("errorLine", form));
  EXPECT_EQ(text("errorLine", form), "An unknown error occurred");
  EXPECT_TRUE(find("errorLine", form)->property("offersDetails").toBool());
}

TEST_F(SignInViewTest, ForgotPasswordViewRefusesABadAddressBeforeSending) {
  QQuickItem* view = show("TazelForgotPasswordView { width: 400 }");
  ASSERT_TRUE(view);
  EXPECT_EQ(text("title"), "Forgotten password");
  EXPECT_TRUE(shown("hint"));
  type(find("emailField"), "not-an-address");
  QObject* reset = find<QObject>("resetButton");
  // The button keeps its handler as a JavaScript function in a property; calling that stands in
  // for a press, without mouse events or a position.
  QJSValue action = reset->property("action").value<QJSValue>();
  action.call();
  EXPECT_EQ(find("errorMessage", find("emailField"))->property("text").toString(),
            "Provide a valid email");
  // Both flags are false, so no request is running and none has succeeded: the address was stopped
  // in the view.
  QObject* request = view->property("request").value<QObject*>();
  EXPECT_FALSE(request->property("isLoading").toBool());
  EXPECT_FALSE(request->property("sent").toBool());
}

// The "Go back" link is its page's back control: Escape and Alt+Left on the page pop it as the link
// does.
TEST_F(SignInViewTest, EscapeAndAltLeftGoBackFromTheForgotPasswordViewAsItsLinkDoes) {
  // The path doubles as the route's name. The test follows the router's location alone and shows
  // the forgot-password view itself, so the routes need no view that can be built.
  const auto route = [](std::string path) {
    RouteDefinition r;
    r.path = path;
    r.name = path;
    r.view = "NotBuiltYet";
    return r;
  };
  auto router = std::make_shared<Router>(
      std::make_shared<const RouteTable>(std::vector<ShellDefinition>{
          {"main", "", {}, {route("/sign-in"), route("/forgot-password")}}}),
      Router::Options{.initialLocation = "/sign-in"});
  AppRouter::instance()->setRouter(router);
  // The application's router is shared by the whole process. The guard takes it out again even
  // when an ASSERT leaves the test early, so later tests do not inherit it.
  const auto unset = qScopeGuard([] { AppRouter::instance()->setRouter(nullptr); });
  ASSERT_TRUE(show(R"(Item {
  NavigatorKeyboard { page: page }
  Item { id: page; anchors.fill: parent; TazelForgotPasswordView { width: 400 } }
})"));
  ui.window.requestActivate();
  // Keyboard handling can depend on the window being active, so the test stops here if it does not
  // become so.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&ui.window));
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* location;
  } cases[] = {{Qt::Key_Escape, Qt::NoModifier, "/sign-in"},
               {Qt::Key_Left, Qt::AltModifier, "/sign-in"},
               {Qt::Key_Right, Qt::AltModifier, "/forgot-password"}};
  // Each row rebuilds the same start, /sign-in with /forgot-password pushed on it, so going back
  // once lands on /sign-in. Alt+Right must leave the location alone, which shows that not just any
  // arrow with Alt goes back.
  for (const auto& c : cases) {
    router->go("/sign-in");
    router->push("/forgot-password");
    QTest::keyClick(&ui.window, c.key, c.modifiers);
    EXPECT_EQ(router->location(), c.location)
        << QKeySequence(c.key | c.modifiers).toString().toStdString();
  }
}

TEST_F(SignInViewTest, RebuildScopesFollowTheKeyOfTheirCurrentView) {
  // Both scopes start with the key first, so one rebuild reaches both; second has no scope until a
  // is moved to it.
  QQuickItem* root = show(R"(Item {
  property RebuildScopeKey first: RebuildScopeKey {}
  property RebuildScopeKey second: RebuildScopeKey {}
  property alias a: a
  property alias b: b
  RebuildScope { id: a; scopeKey: first; builder: Component { Item {} } }
  RebuildScope { id: b; scopeKey: first; builder: Component { Item {} } }
})");
  ASSERT_TRUE(root);
  QObject* a = root->property("a").value<QObject*>();
  QObject* b = root->property("b").value<QObject*>();
  QObject* first = root->property("first").value<QObject*>();
  QObject* second = root->property("second").value<QObject*>();
  auto builds = [](QObject* scope) { return scope->property("builds").toInt(); };
  auto rebuild = [](QObject* key) {
    // Requests made before the event loop runs are merged, so a's count goes from 1 to 2 here and
    // not to 3.
    QMetaObject::invokeMethod(key, "rebuild");
    QMetaObject::invokeMethod(key, "rebuild");  // one rebuild for both
    QCoreApplication::processEvents();
  };
  EXPECT_EQ(builds(a), 1);
  rebuild(first);
  EXPECT_EQ(builds(a), 2);
  EXPECT_EQ(builds(b), 2);

  // A scope given a new key answers that key only.
  a->setProperty("scopeKey", QVariant::fromValue(second));
  // Only b still listens to first: its count goes to 3 while a stays at 2.
  rebuild(first);
  EXPECT_EQ(builds(a), 2);
  EXPECT_EQ(builds(b), 3);
  rebuild(second);
  EXPECT_EQ(builds(a), 3);

  // A scope that has left the view is not reached.
  delete b;
  // The key first has no scope left, as a moved to second and b is deleted. The call must pass
  // without reaching b, and only a's count can still be read.
  rebuild(first);
  EXPECT_EQ(builds(a), 3);
}

TEST_F(SignInViewTest, ProviderButtonShowsTheSpinnerWhileItsParentSaysLoading) {
  QQuickItem* button = show("TazelOAuthProviderButtonBase { providerId: \"google.com\" }");
  ASSERT_TRUE(button);
  EXPECT_TRUE(shown("logo"));
  EXPECT_FALSE(shown("spinner"));
  // Set from outside, as a parent would do it. Bindings on the property are evaluated at once, so
  // the checks need no turn of the event loop.
  button->setProperty("isLoading", true);
  EXPECT_FALSE(shown("logo"));
  EXPECT_TRUE(shown("spinner"));
  EXPECT_EQ(find("spinner")->width(), 19);
}

}  // namespace
}  // namespace meridale
