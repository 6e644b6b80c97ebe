/*
 * Gives keyboard focus back to the control that opened a page once that page has gone. A filter on
 * the window remembers the item focused at the latest key press and forgets it on a pointer press.
 * When a watched navigator gets deeper, that item is stored as the opener for the depth being
 * left; when the navigator returns to that depth, the item becomes pending and is focused as soon
 * as the navigator is not busy.
 */
#include "frame/page_focus_return.h"

#include <QMetaProperty>
#include <QQuickWindow>

namespace meridale {
namespace {

// Recognised by its properties instead of its type, so any item with both depth and currentPage
// counts as a navigator.
bool isNavigator(const QQuickItem* item) {
  const QMetaObject* meta = item->metaObject();
  return meta->indexOfProperty("depth") >= 0 && meta->indexOfProperty("currentPage") >= 0;
}

int depthOf(const QQuickItem* item) {
  return item->property("depth").toInt();
}

bool shownAndEnabled(const QQuickItem* item) {
  return item->isVisible() && item->isEnabled();
}

// Connects the change signal of `object`'s property `name` to `receiver`'s slot `slot`.
void onChange(QObject* object, const char* name, QObject* receiver, const char* slot) {
  // Nothing is connected if the property is missing or has no change signal, or if the slot is
  // unknown. The slot must be written as a full signature, such as "navigatorDepthChanged()".
  const QMetaObject* meta = object->metaObject();
  const int index = meta->indexOfProperty(name);
  if (index < 0) return;
  const QMetaMethod signal = meta->property(index).notifySignal();
  const QMetaObject* receiverMeta = receiver->metaObject();
  const QMetaMethod method = receiverMeta->method(receiverMeta->indexOfSlot(slot));
  if (signal.isValid() && method.isValid())
    QObject::connect(object, signal, receiver, method, Qt::UniqueConnection);
}

}  // namespace

PageFocusReturn::PageFocusReturn(QQuickItem* parent) : QQuickItem(parent) {}

PageFocusReturn::~PageFocusReturn() {
  watch(nullptr);
}

void PageFocusReturn::setPages(QQuickItem* pages) {
  if (pages == pages_) return;
  if (pages_) disconnect(pages_, nullptr, this, nullptr);
  // This also drops the lambda on destroyed, which has no UniqueConnection to guard it; otherwise
  // handlers would pile up when the same pages are set again.
  for (auto it = navigators_.begin(); it != navigators_.end(); ++it)
    disconnect(it.key(), nullptr, this, nullptr);
  navigators_.clear();
  pages_ = pages;
  if (pages_) connect(pages_, &QQuickItem::childrenChanged, this, &PageFocusReturn::findNavigators);
  findNavigators();
  emit pagesChanged();
}

void PageFocusReturn::componentComplete() {
  QQuickItem::componentComplete();
  findNavigators();
}

void PageFocusReturn::itemChange(ItemChange change, const ItemChangeData& value) {
  if (change == ItemSceneChange) watch(value.window);
  QQuickItem::itemChange(change, value);
}

void PageFocusReturn::watch(QQuickWindow* window) {
  if (window == window_) return;
  if (window_) window_->removeEventFilter(this);
  window_ = window;
  if (window_) window_->installEventFilter(this);
}

// The navigators lie right under the pages or one level down (in a shell's frame); a navigator's
// own pages are no place to look for another.
void PageFocusReturn::findNavigators() {
  if (!pages_) return;
  for (QQuickItem* child : pages_->childItems()) {
    if (isNavigator(child)) {
      watchNavigator(child);
      continue;
    }
    connect(child, &QQuickItem::childrenChanged, this, &PageFocusReturn::findNavigators,
            Qt::UniqueConnection);
    for (QQuickItem* inner : child->childItems())
      if (isNavigator(inner)) watchNavigator(inner);
  }
}

void PageFocusReturn::watchNavigator(QQuickItem* item) {
  // findNavigators runs again whenever children change, and inserting a known navigator anew would
  // wipe its recorded openers.
  if (navigators_.contains(item)) return;
  navigators_.insert(item, Navigator{.depth = depthOf(item)});
  onChange(item, "depth", this, "navigatorDepthChanged()");
  onChange(item, "busy", this, "navigatorBusyChanged()");
  // The pointer serves only as a key here: when destroyed is emitted, the QQuickItem part of the
  // object is already gone.
  connect(item, &QObject::destroyed, this, [this, item] { navigators_.remove(item); });
}

// Sees every key press and pointer press before the items do.
bool PageFocusReturn::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_) {
    switch (event->type()) {
      case QEvent::KeyPress:
        // Read before the key reaches the items, so the control about to act is recorded even if
        // its action moves the focus.
        keyFocus_ = window_->activeFocusItem();
        // Focus on the content item means that no particular control has it.
        if (keyFocus_ == window_->contentItem()) keyFocus_ = nullptr;
        break;
      case QEvent::MouseButtonPress:
      case QEvent::TouchBegin:
      case QEvent::TabletPress:
        keyFocus_ = nullptr;
        break;
      default:
        break;
    }
  }
  return QQuickItem::eventFilter(watched, event);
}

void PageFocusReturn::navigatorDepthChanged() {
  auto* item = qobject_cast<QQuickItem*>(sender());
  auto found = navigators_.find(item);
  if (found == navigators_.end()) return;
  Navigator& navigator = found.value();
  const int depth = depthOf(item);
  const int before = navigator.depth;
  navigator.depth = depth;
  if (depth > before) {
    // Pages came over the one at `before` (or over what lies under the navigator).
    navigator.openers.resize(static_cast<size_t>(before) + 1);
    // The index is the depth being left. Going from 1 to 2 makes the list two long with the opener
    // at index 1; coming back to 1 reads that entry and cuts the list to one, which keeps index 0
    // for a later return to 0.
    navigator.openers[static_cast<size_t>(before)] = keyFocus_;
    navigator.pending = nullptr;
    return;
  }
  // After a jump from 1 to 3 the list is only two long, so a step back to 2 finds no opener and
  // stops here, while a further step to 1 finds the entry at index 1.
  if (depth == before || static_cast<size_t>(depth) >= navigator.openers.size()) return;
  QPointer<QQuickItem> opener = navigator.openers[static_cast<size_t>(depth)];
  navigator.openers.resize(static_cast<size_t>(depth));
  navigator.pending = opener;
  if (!opener) return;
  // Once the pages have settled: the page below is shown and the covered shell takes input again.
  QMetaObject::invokeMethod(
      this,
      [this, navigatorItem = QPointer<QQuickItem>(item)] {
        // The call is queued, so meanwhile the navigator may have been destroyed or dropped, or a
        // new page may have cleared the pending opener.
        if (!navigatorItem) return;
        auto it = navigators_.find(navigatorItem);
        if (it == navigators_.end() || !it->pending) return;
        if (navigatorItem->property("busy").toBool()) return;  // After the transition.
        giveFocusBack(it->pending);
        it->pending = nullptr;
      },
      Qt::QueuedConnection);
}

// Takes over when the queued check found the navigator still busy and left the opener pending.
// Whichever of the two hands it over also clears it, so focus is given back once.
void PageFocusReturn::navigatorBusyChanged() {
  auto* item = qobject_cast<QQuickItem*>(sender());
  auto found = navigators_.find(item);
  if (found == navigators_.end() || !found->pending || item->property("busy").toBool()) return;
  giveFocusBack(found->pending);
  found->pending = nullptr;
}

bool PageFocusReturn::giveFocusBack(QQuickItem* item) {
  // An opener that has since been hidden, disabled or moved to another window gets no focus; the
  // callers clear the pending entry either way.
  if (item == nullptr || item->window() != window_ || !shownAndEnabled(item)) return false;
  // As a key put it there: the control shows its focus ring.
  item->forceActiveFocus(Qt::TabFocusReason);
  return true;
}

}  // namespace meridale
