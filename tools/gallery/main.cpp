#include <QAnimationDriver>
#include <QCommandLineParser>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cstring>

#include "account_sample.h"
#include "box_store/box_store.h"
#include "changelog_sample.h"
#include "frame/frame_context.h"
#include "frames/frame_scheduler.h"
#include "gallery_view_scope.h"
#include "home_sample.h"
#include "l10n/locale_controller.h"
#include "l10n/locale_lookup.h"
#include "l10n/localization_scope.h"
#include "l10n/localizations_delegate.h"
#include "popovers/sign_post_view_services.h"
#include "qml_module/app_qml_module.h"
#include "qml_testing/inert_view_services.h"
#include "settings/app_settings.h"
#include "settings/settings_context.h"
#include "themes/theme_object.h"

namespace {

// Shows every tutorial sign: the gallery has no signed-in user to remember them for.
class ShowEverySign : public meridale::SignPostRecords {
 public:
  QFuture<void> initialized() override { return QtFuture::makeReadyFuture(); }
  bool shouldShowSign(const std::string&) const override { return true; }
  void markSignAsShown(const std::string&) override {}
};

// The screenshot's clock for Qt Quick's animations: it moves only when stepped. The whole
// gallery draws a frame far slower than its animations last (seconds on the software scene graph
// under the sanitizers), so on the wall clock a screenshot taken a few seconds after the first
// frame still caught rows and chips at the start of their fade-in and a sheet before its resize.
class SettleClock : public QAnimationDriver {
 public:
  void step(qint64 ms) {
    now_ += ms;
    advance();
  }
  qint64 elapsed() const override { return now_; }

 private:
  qint64 now_ = 0;
};

}  // namespace

namespace {
meridale::ViewScope* theViewScope = nullptr;
}  // namespace

meridale::ViewScope& meridale::galleryViewScope() {
  return *theViewScope;
}

int main(int argc, char** argv) {
  // The device pixel ratio is fixed when the application starts, so --scale is read first.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--scale") == 0) qputenv("QT_SCALE_FACTOR", argv[i + 1]);
    // The screenshot's own animation clock drives the GUI thread's animations; the threaded
    // render loop would drive them from its own clock, so fades would not have run.
    if (std::strcmp(argv[i], "--screenshot") == 0 && qEnvironmentVariableIsEmpty("QSG_RENDER_LOOP"))
      qputenv("QSG_RENDER_LOOP", "basic");
  }
  QGuiApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription("Shows every view of Meridale in its states.");
  parser.addHelpOption();
  parser.addOption({"screenshot", "Saves the first frame to FILE (PNG) and quits.", "FILE"});
  parser.addOption({"scale", "Device pixel ratio (1 or 2).", "RATIO", "1"});
  parser.addOption({"settle",
                    "Runs the animations MS of their own time after the first frame, before the "
                    "screenshot, so that fades and resizes have ended; as much time passes on the "
                    "clock, so that pop-overs and tutorial signs (a second after their page) open.",
                    "MS", "0"});
  parser.addOption({"page", "Shows only NAME (light beside dark), e.g. Card.", "NAME"});
  parser.addOption({"language",
                    "Shows the pages in this language (a storage code such as \"ar\" or \"de\").",
                    "CODE"});
  parser.process(app);

  QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
  // The preferences live in memory: the gallery stores nothing.
  auto boxes = meridale::BoxStore::inMemory();
  meridale::Box& settings = boxes->openBox("settings");
  if (parser.isSet("language"))
    settings.put("locale_preference", parser.value("language").toStdString());
  meridale::AppSettings::instance()->setBox(&settings);
  meridale::FrameContext::instance()->setSettings(&settings);
  // The pages find their language through a scope above them, as under the program's root.
  meridale::LocalizationScope scope(meridale::appLocalizationsDelegates());
  scope.setLocale(
      meridale::resolveAppLocale(meridale::LocaleController::persistedLocale(settings)));
  const auto* basics = scope.resource<meridale::WidgetsLocalizations>();
  QGuiApplication::setLayoutDirection(basics ? basics->textDirection : Qt::LeftToRight);

  // The views' services, inert but for the gallery's preferences.
  meridale::testing::InertViewScope views;
  meridale::TimeViewServices time = views.time();
  time.settings = &settings;
  views.scope().provide(time);
  theViewScope = &views.scope();
  views.scope().provide(
      meridale::SignPostViewServices{.records = []() -> std::shared_ptr<meridale::SignPostRecords> {
        return std::make_shared<ShowEverySign>();
      }});
  meridale::installHomeSample(views.scope());
  meridale::installAccountSample(views);
  meridale::installChangelogSample(views.scope());
  QQmlApplicationEngine engine;
  meridale::useAppQmlModule(engine);
  // The window is made under the scope, so that every page finds it while it is built.
  QObject* rootObject = nullptr;
  const auto loadWindow = [&](QQmlComponent& component) {
    QObject* made = component.isError() ? nullptr : component.beginCreate(engine.rootContext());
    if (made == nullptr) {
      qWarning().noquote() << component.errorString();
      return;
    }
    made->QObject::setParent(&scope);
    component.completeCreate();
    rootObject = made;
  };
  // The frame's views as the program shows them: a 32-pixel title bar, the banner up.
  meridale::FrameContext::instance()->setWindowToolbarHeight(32);
  meridale::FrameContext::instance()->setSessionRestoreFailed(true);
  // A page with `dark` shows light beside dark. A page in the theme in effect shows once; its
  // screenshot is taken in the light theme and then in the dark one, side by side.
  bool inThemeInEffect = false;
  if (parser.isSet("page")) {
    // The frame is shown before its pages are in it, and its row takes their width only when
    // it is laid out, which happens only in a frame; Qt Quick draws no frame of a window of no
    // size. A window manager gives a new window a size of its own; without one (bare Xvfb) the
    // frame stayed 0 x 0 and never drew. At least 1 x 1, it draws, lays out and grows.
    QQmlComponent frame(&engine);
    frame.setData(
        QByteArrayLiteral("import QtQuick\nimport QtQuick.Window\n"
                          "Window { visible: true; color: \"#808080\"; width: Math.max(1, "
                          "row.width); height: Math.max(1, row.height); property alias row: row; "
                          "Row { id: row; "
                          "LayoutMirroring.enabled: Qt.application.layoutDirection === "
                          "Qt.RightToLeft; LayoutMirroring.childrenInherit: true } }"),
        QUrl(QStringLiteral("gallery_frame.qml")));
    loadWindow(frame);
    if (rootObject == nullptr) return 1;
    auto* row = rootObject->property("row").value<QQuickItem*>();
    QQmlComponent component(
        &engine, QUrl(QStringLiteral("qrc:/qt/qml/Gallery/%1Page.qml").arg(parser.value("page"))));
    // Made in the row, so that the pages' bindings see their parent from the start.
    const auto create = [&](bool dark) {
      QObject* page = component.beginCreate(qmlContext(row));
      if (page == nullptr) return false;
      page->setParent(row);
      if (auto* item = qobject_cast<QQuickItem*>(page)) item->setParentItem(row);
      inThemeInEffect = page->metaObject()->indexOfProperty("dark") < 0;
      if (!inThemeInEffect) component.setInitialProperties(page, {{"dark", dark}});
      component.completeCreate();
      return !component.isError();
    };
    if (!component.isError() && create(false) && !inThemeInEffect) create(true);
    if (component.isError()) {
      qWarning().noquote() << component.errorString();
      return 1;
    }
    if (inThemeInEffect && parser.isSet("screenshot"))
      meridale::ThemeObject::of(&engine)->setDark(false);
  } else {
    QQmlComponent main(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Gallery/Main.qml")));
    loadWindow(main);
  }
  if (rootObject == nullptr) return 1;
  auto* window = qobject_cast<QQuickWindow*>(rootObject);
  if (window == nullptr) return 1;
  meridale::FrameScheduler::shared().followWindow(window);

  SettleClock settleClock;
  if (parser.isSet("screenshot")) {
    const QString file = parser.value("screenshot");
    const int settle = parser.value("settle").toInt();
    // Installed once the window (and with it the render loop's own driver) exists.
    settleClock.install();
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &app,
        [window, file, settle, &settleClock, &engine, inThemeInEffect] {
          // Once the first frame is out, everything has been laid out and drawn. The animations
          // then run `settle` ms of their own time, in a few steps (each may draw a frame), and
          // what started meanwhile (a fade after a layout) runs on in the later steps.
          QTimer::singleShot(
              0, window, [window, file, settle, &settleClock, &engine, inThemeInEffect] {
                const auto settled = [&] {
                  for (int left = settle; left > 0; left -= 250) {
                    const int step = std::min(250, left);
                    settleClock.step(step);
                    // The kit's own timing (frame callbacks, the signs' queue, the wells' fills)
                    // runs on the steady clock and the window's real frames: the same time
                    // passes there, with the event loop running.
                    QEventLoop wait;
                    QTimer::singleShot(step, &wait, &QEventLoop::quit);
                    wait.exec();
                  }
                  QImage shot = window->grabWindow();
                  shot.setDevicePixelRatio(1);
                  return shot;
                };
                QImage shot = settled();
                if (inThemeInEffect) {
                  meridale::ThemeObject::of(&engine)->setDark(true);
                  const QImage dark = settled();
                  QImage both(shot.width() + dark.width(), std::max(shot.height(), dark.height()),
                              QImage::Format_RGB32);
                  both.fill(QColor(0x80, 0x80, 0x80));
                  QPainter painter(&both);
                  painter.drawImage(0, 0, shot);
                  painter.drawImage(shot.width(), 0, dark);
                  painter.end();
                  shot = both;
                }
                const bool saved = shot.save(file);
                if (!saved) qWarning("gallery: cannot write %s", qPrintable(file));
                QCoreApplication::exit(saved ? 0 : 1);
              });
        },
        Qt::SingleShotConnection);
  }
  const int code = app.exec();
  // Before the engine goes.
  delete rootObject;
  return code;
}
