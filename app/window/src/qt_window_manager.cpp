/*
 * Carries out the window operations on one QWindow and turns its events and signals into listener
 * calls. Size and position requests pass through setBounds and applyBounds to setSize, which also
 * moves the size limits of a fixed window. The above and skip-taskbar states bypass Qt and go to
 * the X server, so their wanted values are kept in fields and applied again whenever the window is
 * shown. On Wayland the window can be resized but not placed.
 */
#include "window/qt_window_manager.h"

#include <xcb/xcb.h>

#include <qguiapplication_platform.h>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVariantAnimation>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tazel_logger/tazel_logger.h"

namespace meridale {

namespace {

// Qt's own limit of a window's size (QWINDOWSIZE_MAX, private to Qt).
constexpr int kMaxWindowSize = (1 << 24) - 1;

// Waits for the server's reply and creates the atom if it does not exist yet. A failed request
// gives XCB_ATOM_NONE. The reply belongs to the caller and is released with free, which accepts
// null.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
      nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// Adds or removes one _NET_WM_STATE atom. A mapped window asks the window manager; an unmapped
// one carries it in its property, which the window manager reads when the window is mapped.
void setNetWmState(QWindow& window, const char* state, bool on) {
  // Only the X11 platform has a window manager to ask. The offscreen one offers the X11
  // interface even so, without a usable connection behind it.
  if (QGuiApplication::platformName() != u"xcb") return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  // The handle is tested before winId() is called below, because winId() would create a native
  // window that does not exist yet.
  if (x11 == nullptr || window.handle() == nullptr) return;
  xcb_connection_t* connection = x11->connection();
  if (connection == nullptr || xcb_connection_has_error(connection) != 0) return;
  const xcb_window_t id = static_cast<xcb_window_t>(window.winId());
  const xcb_atom_t netWmState = internAtom(connection, "_NET_WM_STATE");
  const xcb_atom_t atom = internAtom(connection, state);
  if (netWmState == XCB_ATOM_NONE || atom == XCB_ATOM_NONE) return;

  std::vector<xcb_atom_t> atoms;
  // The present list is read first because the property is replaced as a whole further down;
  // without this, the window's other states would be lost.
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, id, netWmState, XCB_ATOM_ATOM, 0, 1024), nullptr);
  if (reply != nullptr && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
    const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    // The length is in bytes and an atom takes four, so 12 bytes are three atoms.
    atoms.assign(data, data + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  // Erased even when adding, so setting a state twice leaves a single entry.
  std::erase(atoms, atom);
  if (on) atoms.push_back(atom);
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netWmState, XCB_ATOM_ATOM, 32,
                      static_cast<uint32_t>(atoms.size()), atoms.data());

  if (window.isVisible()) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = netWmState;
    event.data.data32[0] = on ? 1 : 0;  // _NET_WM_STATE_ADD or _NET_WM_STATE_REMOVE
    event.data.data32[1] = atom;
    event.data.data32[3] = 1;  // from a normal application
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Sent to the root window with these masks because that is where a window manager listens for
    // such requests.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
  }
  // xcb buffers its requests; without the flush they could wait until something else is sent.
  xcb_flush(connection);
}

// Rounds up so that no fraction of the wanted size is lost: 800.2 becomes 801.
QSize ceilSize(QSizeF size) {
  return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

}  // namespace

QtWindowManager::QtWindowManager(QWindow& window, QObject* parent)
    : QObject(parent), window_(&window) {
  window.installEventFilter(this);
  // The starting states are recorded so that the handlers below can tell a real change from a
  // repeated signal.
  active_ = window.isActive();
  maximized_ = (window.windowStates() & Qt::WindowMaximized) != 0;
  minimumSize_ = window.minimumSize();
  connect(&window, &QWindow::activeChanged, this, [this] {
    if (!window_ || window_->isActive() == active_) return;
    active_ = window_->isActive();
    if (active_) {
      notifyListeners([](WindowListener& l) { l.onWindowFocus(); });
    } else {
      notifyListeners([](WindowListener& l) { l.onWindowBlur(); });
    }
  });
  connect(&window, &QWindow::windowStateChanged, this, [this](Qt::WindowState) {
    // Reads the full set of flags instead of the signal's single state, since a minimised window
    // can still carry the maximised flag.
    const bool maximized = window_ && (window_->windowStates() & Qt::WindowMaximized) != 0;
    if (maximized == maximized_) return;
    maximized_ = maximized;
    emit chromeChanged();
    if (maximized) {
      notifyListeners([](WindowListener& l) { l.onWindowMaximize(); });
    } else {
      notifyListeners([](WindowListener& l) { l.onWindowUnmaximize(); });
    }
  });
}

QtWindowManager::~QtWindowManager() {
  if (window_) window_->removeEventFilter(this);
}

// Only observes: the base class returns false, so the window still receives each event.
bool QtWindowManager::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_) {
    switch (event->type()) {
      case QEvent::Resize:
        notifyListeners([](WindowListener& l) { l.onWindowResized(); });
        break;
      case QEvent::Move:
        notifyListeners([](WindowListener& l) { l.onWindowMoved(); });
        break;
      case QEvent::Show:
        // The window manager forgets the state of a withdrawn window.
        applyNetWmStates();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

bool QtWindowManager::canPlace() const {
  if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return true;
  // Static, so the message is logged once per process however often placement is tried.
  static bool logged = false;
  if (!logged) {
    logged = true;
    TazelLogger::info("Windows cannot place themselves on Wayland: the window stays where it is");
  }
  return false;
}

bool QtWindowManager::isVisible() const {
  return window_ && window_->isVisible();
}

bool QtWindowManager::isFocused() const {
  return window_ && window_->isActive();
}

bool QtWindowManager::isMaximized() const {
  return window_ && (window_->windowStates() & Qt::WindowMaximized) != 0;
}

bool QtWindowManager::isFullScreen() const {
  return window_ && (window_->windowStates() & Qt::WindowFullScreen) != 0;
}

void QtWindowManager::show() {
  if (!window_) return;
  // A hidden window has to carry its states before it is mapped. If no native window exists yet
  // this has no effect, and the Show event applies them.
  if (!window_->isVisible()) applyNetWmStates();
  window_->setVisible(true);
}

void QtWindowManager::hide() {
  if (window_) window_->setVisible(false);
}

void QtWindowManager::focus() {
  if (!window_) return;
  window_->raise();
  window_->requestActivate();
}

void QtWindowManager::restore() {
  if (!window_) return;
  // Clears the whole state when either flag is set, full screen included. A window that is only
  // full-screen is left alone.
  if (window_->windowStates() & (Qt::WindowMinimized | Qt::WindowMaximized)) {
    window_->setWindowStates(Qt::WindowNoState);
  }
}

// Unlike restore(), this clears only the minimised flag, so a maximised window comes back
// maximised.
void QtWindowManager::bringUp() {
  if (!window_) return;
  show();
  if (window_->windowStates() & Qt::WindowMinimized) {
    window_->setWindowStates(window_->windowStates() & ~Qt::WindowMinimized);
  }
  focus();
}

void QtWindowManager::minimize() {
  if (window_) window_->setWindowStates(window_->windowStates() | Qt::WindowMinimized);
}

void QtWindowManager::maximize() {
  if (window_) window_->setWindowStates(Qt::WindowMaximized);
}

void QtWindowManager::unmaximize() {
  if (window_) window_->setWindowStates(window_->windowStates() & ~Qt::WindowMaximized);
}

void QtWindowManager::close() {
  if (window_) window_->close();
}

QSizeF QtWindowManager::getSize() const {
  return window_ ? QSizeF(window_->size()) : QSizeF();
}

QPointF QtWindowManager::getPosition() const {
  return window_ ? QPointF(window_->framePosition()) : QPointF();
}

// Joins the corner of the frame with the size inside the frame, the same pair that applyBounds
// sets, so the result can be passed back to setBounds.
QRectF QtWindowManager::getBounds() const {
  return {getPosition(), getSize()};
}

void QtWindowManager::setSize(QSizeF size) {
  if (!window_) return;
  const QSize target = ceilSize(size);
  // A fixed window has equal minimum and maximum sizes. Both have to move with the new size, or
  // the old limits would contradict it.
  if (!resizable_) {
    window_->setMinimumSize(target);
    window_->setMaximumSize(target);
  }
  window_->resize(target);
}

void QtWindowManager::setPosition(QPointF position, bool animate) {
  setBounds({position, getSize()}, animate);
}

void QtWindowManager::setBounds(QRectF bounds, bool animate) {
  if (!window_) return;
  // Where placement is impossible the size is still applied and the position is dropped.
  if (!canPlace()) {
    setSize(bounds.size());
    return;
  }
  // Stopped first, since the remaining steps of a running animation would overwrite the new
  // bounds.
  if (animation_) animation_->stop();
  if (!animate || !window_->isVisible()) {
    applyBounds(bounds, false);
    return;
  }
  // Made once and reused, so valueChanged is connected a single time.
  if (!animation_) {
    animation_ = std::make_unique<QVariantAnimation>();
    animation_->setDuration(kBoundsAnimationMs);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_.get(), &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyBounds(value.toRectF(), true); });
  }
  // Starts from the window's present bounds, so a request that interrupts an animation continues
  // from where the window stands.
  animation_->setStartValue(getBounds());
  animation_->setEndValue(bounds);
  animation_->start();
}

// Sizes are rounded up by setSize while the corner goes to the nearest pixel, so 10.4 becomes 10
// for a position but 11 for a size.
void QtWindowManager::applyBounds(QRectF bounds, bool /*midAnimation*/) {
  setSize(bounds.size());
  window_->setFramePosition(bounds.topLeft().toPoint());
}

void QtWindowManager::center() {
  if (!window_ || !canPlace()) return;
  // A window without a screen is centred on the primary one.
  const QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRectF area = screen->availableGeometry();
  const QSizeF size = getSize();
  applyBounds({QPointF(area.left() + (area.width() - size.width()) / 2,
                       area.top() + (area.height() - size.height()) / 2),
               size},
              false);
}

void QtWindowManager::setMinimumSize(QSizeF size) {
  minimumSize_ = size;
  // A fixed window only remembers the value; setResizable(true) applies it later. Setting it now
  // would replace the minimum that pins the size.
  if (window_ && resizable_) window_->setMinimumSize(ceilSize(size));
}

void QtWindowManager::setResizable(bool resizable) {
  resizable_ = resizable;
  if (!window_) return;
  if (resizable) {
    window_->setMinimumSize(ceilSize(minimumSize_));
    // Lifts the maximum that a fixed size had set, so the window can grow again.
    window_->setMaximumSize(QSize(kMaxWindowSize, kMaxWindowSize));
  } else {
    keepFixedSize();
  }
}

// Pins both limits to the present size. It uses window_ untested, so the caller has to check it
// first.
void QtWindowManager::keepFixedSize() {
  window_->setMinimumSize(window_->size());
  window_->setMaximumSize(window_->size());
}

void QtWindowManager::setMaximizable(bool maximizable) {
  if (window_) window_->setFlag(Qt::WindowMaximizeButtonHint, maximizable);
}

// Through _NET_WM_STATE rather than Qt::WindowStaysOnTopHint: Qt makes a new native window at
// the next show after that flag changed, which loses the window's other properties.
void QtWindowManager::setAlwaysOnTop(bool alwaysOnTop) {
  alwaysOnTop_ = alwaysOnTop;
  if (window_) setNetWmState(*window_, "_NET_WM_STATE_ABOVE", alwaysOnTop);
}

void QtWindowManager::setSkipTaskbar(bool skip) {
  // Stored even if the request cannot be sent now; applyNetWmStates uses it at the next show.
  skipTaskbar_ = skip;
  if (window_) setNetWmState(*window_, "_NET_WM_STATE_SKIP_TASKBAR", skip);
}

void QtWindowManager::applyNetWmStates() {
  if (!window_) return;
  setNetWmState(*window_, "_NET_WM_STATE_SKIP_TASKBAR", skipTaskbar_);
  setNetWmState(*window_, "_NET_WM_STATE_ABOVE", alwaysOnTop_);
}

void QtWindowManager::setTitle(const QString& title) {
  if (window_) window_->setTitle(title);
}

void QtWindowManager::setTitleBarStyle(TitleBarStyle style, bool windowButtonVisibility) {
  if (!window_) return;
  window_->setFlag(Qt::FramelessWindowHint, style == TitleBarStyle::hidden);
  if (windowButtonVisibility_ != windowButtonVisibility) {
    windowButtonVisibility_ = windowButtonVisibility;
    emit chromeChanged();
  }
}

// Read from the window's flag, not from a stored copy. Without a window the answer is normal.
TitleBarStyle QtWindowManager::titleBarStyle() const {
  return window_ && window_->flags().testFlag(Qt::FramelessWindowHint) ? TitleBarStyle::hidden
                                                                       : TitleBarStyle::normal;
}

int QtWindowManager::getTitleBarHeight() const {
  // The top margin is zero while the system draws no frame or has not reported one; the
  // application's own strip height is returned then.
  if (titleBarStyle() == TitleBarStyle::normal && window_ && window_->frameMargins().top() > 0) {
    return window_->frameMargins().top();
  }
  return kOwnTitleBarHeight;
}

void QtWindowManager::startDragging() {
  if (window_ && !isFullScreen()) window_->startSystemMove();
}

}  // namespace meridale
