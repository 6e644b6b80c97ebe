#include "host/host.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <cstdio>
#include <limits>
#include <utility>

#include "host/frame_theme.h"
#include "host/scene_graph_choice.h"
#include "host/window_geometry.h"
#include "main/app_entry.h"

namespace meridale {

namespace {

QScreen* screenNearest(QPoint point) {
  QScreen* nearest = QGuiApplication::primaryScreen();
  qint64 best = std::numeric_limits<qint64>::max();
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->geometry();
    const qint64 dx = std::max({area.left() - point.x(), 0, point.x() - area.right()});
    const qint64 dy = std::max({area.top() - point.y(), 0, point.y() - area.bottom()});
    if (dx * dx + dy * dy < best) {
      best = dx * dx + dy * dy;
      nearest = screen;
    }
  }
  return nearest;
}

void reportViewFailure() {
  std::fputs("Failed to create view controller.\n", stderr);
}

}  // namespace

QString defaultModulePath() {
  return modulePathBeside(QCoreApplication::applicationDirPath());
}

QString modulePathBeside(const QString& programDir) {
  // The build tree keeps the module in data/ beside the program; an installed program finds it
  // in the module folder of its prefix (bin/../lib/meridale), wherever the prefix is.
  const QString inBuildTree = programDir + QStringLiteral("/data/app.so");
  if (QFileInfo::exists(inBuildTree)) return inBuildTree;
  return QDir::cleanPath(programDir +
                         QStringLiteral("/" MERIDALE_MODULE_DIR_FROM_PROGRAM "/app.so"));
}

Host::Host(HostOptions options) : options_(std::move(options)) {}

Host::~Host() = default;

bool Host::start() {
  if (!createWindow()) {
    std::fputs("Failed to create the top-level window.\n", stderr);
    return false;
  }
  if (!startModule()) {
    reportViewFailure();
    return false;
  }
  return true;
}

bool Host::createWindow() {
  window_ = std::make_unique<QQuickWindow>();
  window_->setTitle(options_.title);
  if (QScreen* screen = screenNearest(options_.origin)) {
    // Qt places windows in device-independent pixels: the physical rectangle divided by the
    // screen's pixel ratio.
    const double ratio = screen->devicePixelRatio();
    const int dpi = qRound(screen->logicalDotsPerInch() * ratio);
    const QRect physical = scaledWindowGeometry(options_.origin, options_.size, dpi);
    window_->setScreen(screen);
    window_->resize(qRound(physical.width() / ratio), qRound(physical.height() / ratio));
    // The origin is the frame's corner, as on every desktop that draws frames.
    window_->setFramePosition(QPoint(qRound(physical.x() / ratio), qRound(physical.y() / ratio)));
  }
  // Made native but never shown here: the module shows it.
  window_->create();
  if (window_->handle() == nullptr) {
    return false;
  }
  keepUpdateRequestsSettled(*window_);
  // The frame follows the desktop's colour scheme; without a portal it keeps its default look.
  portal_ = std::make_unique<ColorSchemePortal>();
  QObject::connect(portal_.get(), &ColorSchemePortal::changed, window_.get(),
                   [window = window_.get()](bool dark) { applyFrameTheme(*window, dark); });
  return true;
}

bool Host::startModule() {
  engine_ = std::make_unique<QQmlEngine>();

  module_.setFileName(options_.modulePath);
  if (!module_.load()) {
    qWarning().noquote() << "The application module could not be loaded:" << module_.errorString();
    return false;
  }
  auto entry = reinterpret_cast<MeridaleAppEntry>(module_.resolve(kMeridaleAppEntrySymbol));
  if (entry == nullptr) {
    qWarning().noquote() << "The application module has no entry:" << module_.errorString();
    return false;
  }
  std::vector<const char*> argv;
  for (const std::string& argument : options_.arguments) {
    argv.push_back(argument.c_str());
  }
  const MeridaleAppStart start{kMeridaleAppAbi, engine_.get(), window_.get(),
                               static_cast<int>(argv.size()), argv.data()};
  return entry(&start);
}

int runReminderAgentModule(const QString& modulePath) {
  QLibrary module(modulePath);
  if (!module.load()) {
    std::fprintf(stderr, "The application module could not be loaded: %s\n",
                 qPrintable(module.errorString()));
    return 1;
  }
  auto entry =
      reinterpret_cast<MeridaleReminderAgentEntry>(module.resolve(kMeridaleReminderAgentSymbol));
  if (entry == nullptr) {
    std::fprintf(stderr, "The application module has no background part: %s\n",
                 qPrintable(module.errorString()));
    return 1;
  }
  return entry();
}

}  // namespace meridale
