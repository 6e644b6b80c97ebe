#include "frame/navigator_keyboard.h"

#include <QJSValue>
#include <QKeyEvent>
#include <QKeySequence>
#include <QQuickWindow>

#include <functional>

#include "sheets/bottom_sheet_host.h"

namespace meridale {
namespace {

bool shownAndEnabled(const QQuickItem* item) {
  return item->isVisible() && item->isEnabled();
}

bool isBackKey(const QKeyEvent& event) {
  return event.matches(QKeySequence::Cancel) || event.matches(QKeySequence::Back);
}

// The back control `page` shows and takes input at, the last in its tree; none without one.
QQuickItem* backControlOf(QQuickItem* page) {
  QQuickItem* control = nullptr;
  const std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
    if (!shownAndEnabled(item)) return;
    if (item->property("goesBack").toBool()) control = item;
    for (QQuickItem* child : item->childItems()) visit(child);
  };
  if (page != nullptr) visit(page);
  return control;
}

// The layers that lie over the pages: the navigators' pop-over layers, the sheets, Qt's pop-ups.
bool isLayerOverPages(const QQuickItem* item) {
  return item->inherits("meridale::OverlayLayer") || item->inherits("meridale::BottomSheetHost") ||
         item->inherits("QQuickOverlay");
}

}  // namespace

NavigatorKeyboard::NavigatorKeyboard(QQuickItem* parent) : QQuickItem(parent) {}

NavigatorKeyboard::~NavigatorKeyboard() {
  watch(nullptr);
}

void NavigatorKeyboard::setPage(QQuickItem* page) {
  if (page == page_) return;
  page_ = page;
  emit pageChanged();
}

void NavigatorKeyboard::setDepth(int depth) {
  if (depth == depth_) return;
  const int before = depth_;
  depth_ = depth;
  emit depthChanged();
  if (depth > before) {
    // Pages came over the one at `before` (or over what lies under the navigator).
    openers_.resize(static_cast<size_t>(before) + 1);
    openers_.back() = keyFocus_;
    pending_ = nullptr;
    return;
  }
  if (static_cast<size_t>(depth) >= openers_.size()) return;
  pending_ = openers_[static_cast<size_t>(depth)];
  openers_.resize(static_cast<size_t>(depth));
  // After what the change moves at once: the page below shown, the covered shell taking input.
  if (pending_) QMetaObject::invokeMethod(this, &NavigatorKeyboard::settle, Qt::QueuedConnection);
}

void NavigatorKeyboard::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  emit busyChanged();
  settle();
}

void NavigatorKeyboard::settle() {
  if (busy_ || !pending_) return;  // After the transition.
  QQuickItem* opener = pending_;
  pending_ = nullptr;
  // As a key put it there: the control shows its focus ring.
  if (opener->window() == window_ && shownAndEnabled(opener))
    opener->forceActiveFocus(Qt::TabFocusReason);
}

void NavigatorKeyboard::itemChange(ItemChange change, const ItemChangeData& value) {
  if (change == ItemSceneChange) watch(value.window);
  QQuickItem::itemChange(change, value);
}

void NavigatorKeyboard::watch(QQuickWindow* window) {
  if (window == window_) return;
  if (window_) window_->removeEventFilter(this);
  if (content_) content_->removeEventFilter(this);
  window_ = window;
  content_ = window ? window->contentItem() : nullptr;
  if (window_) window_->installEventFilter(this);
  if (content_) content_->installEventFilter(this);
}

bool NavigatorKeyboard::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_) {
    // The window sees every key press and pointer press before the items do.
    switch (event->type()) {
      case QEvent::KeyPress:
        keyFocus_ = window_->activeFocusItem();
        if (keyFocus_ == content_) keyFocus_ = nullptr;
        break;
      case QEvent::MouseButtonPress:
      case QEvent::TouchBegin:
      case QEvent::TabletPress:
        keyFocus_ = nullptr;
        break;
      default:
        break;
    }
  } else if (watched == content_ && event->type() == QEvent::KeyPress) {
    // The content item sees a key press that no item above it took (and one sent to it while
    // nothing else has the focus): what is left for the page.
    auto* key = static_cast<QKeyEvent*>(event);
    if (isBackKey(*key) && goBack(*key)) {
      key->accept();
      return true;
    }
  }
  return QQuickItem::eventFilter(watched, event);
}

bool NavigatorKeyboard::goBack(const QKeyEvent& event) {
  // A held key goes back once, not through every page below.
  if (event.isAutoRepeat() || !shownAndEnabled(this) || window_ == nullptr) return false;
  // A sheet over the pages is closed first, wherever the focus is.
  if (BottomSheetHost* sheets = BottomSheetHost::nearest(this);
      sheets != nullptr && sheets->count() > 0)
    return false;
  QQuickItem* control = backControlOf(page_);
  if (control == nullptr) return false;
  // From the page, or from no place in particular (the window itself, its caption buttons, a page
  // going away); not from what lies over the pages, in the root view or over the window.
  QQuickItem* rootView = this;
  while (rootView->parentItem() != nullptr && rootView->parentItem() != content_)
    rootView = rootView->parentItem();
  QQuickItem* focus = window_->activeFocusItem();
  bool fromPage = focus == nullptr || focus == content_;
  for (QQuickItem* item = focus; item != nullptr && !fromPage; item = item->parentItem()) {
    if (isLayerOverPages(item)) return false;
    fromPage = item == rootView;
  }
  if (!fromPage) return false;
  QJSValue action = control->property("action").value<QJSValue>();
  if (!action.isCallable()) return false;
  action.call();
  return true;
}

}  // namespace meridale
