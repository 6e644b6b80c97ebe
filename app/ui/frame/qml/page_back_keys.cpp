#include "frame/page_back_keys.h"

#include <QJSValue>
#include <QKeyEvent>
#include <QKeySequence>
#include <QQuickWindow>

#include <functional>

#include "sheets/bottom_sheet_host.h"

namespace meridale {
namespace {

// Every item under `root`, depth first in the order the items lie in the tree; `descend` says
// whether to look inside an item.
void forEachItem(QQuickItem* root, const std::function<bool(QQuickItem*)>& descend) {
  for (QQuickItem* child : root->childItems())
    if (descend(child)) forEachItem(child, descend);
}

bool shownAndEnabled(const QQuickItem* item) {
  return item->isVisible() && item->isEnabled();
}

// The layers that lie over the pages: the navigators' pop-over layers, the sheets, Qt's pop-ups.
bool isLayerOverPages(const QQuickItem* item) {
  return item->inherits("meridale::OverlayLayer") || item->inherits("meridale::BottomSheetHost") ||
         item->inherits("QQuickOverlay");
}

}  // namespace

PageBackKeys::PageBackKeys(QQuickItem* parent) : QQuickItem(parent) {}

PageBackKeys::~PageBackKeys() {
  watch(nullptr);
}

void PageBackKeys::setPages(QQuickItem* pages) {
  if (pages == pages_) return;
  pages_ = pages;
  emit pagesChanged();
}

QQuickItem* PageBackKeys::frontPage(QQuickItem* pages) {
  if (pages == nullptr || !shownAndEnabled(pages)) return nullptr;
  QQuickItem* front = nullptr;
  forEachItem(pages, [&](QQuickItem* item) {
    if (!shownAndEnabled(item)) return false;
    const QVariant current = item->property("currentPage");
    if (!current.isValid()) return true;
    // A navigator: its pages are no place to look for another.
    if (auto* page = current.value<QQuickItem*>()) front = page;
    return false;
  });
  return front;
}

QQuickItem* PageBackKeys::backControlOf(QQuickItem* page) {
  if (page == nullptr || !shownAndEnabled(page)) return nullptr;
  QQuickItem* control = nullptr;
  forEachItem(page, [&](QQuickItem* item) {
    if (!shownAndEnabled(item)) return false;
    if (item->property("goesBack").toBool()) control = item;
    return true;
  });
  return control;
}

bool PageBackKeys::goesBack(const QKeyEvent& event) {
  return event.matches(QKeySequence::Cancel) || event.matches(QKeySequence::Back);
}

void PageBackKeys::itemChange(ItemChange change, const ItemChangeData& value) {
  if (change == ItemSceneChange) watch(value.window ? value.window->contentItem() : nullptr);
  QQuickItem::itemChange(change, value);
}

void PageBackKeys::watch(QQuickItem* item) {
  if (item == watched_) return;
  if (watched_) watched_->removeEventFilter(this);
  watched_ = item;
  if (watched_) watched_->installEventFilter(this);
}

// The window's content item sees a key press that no item above it took (and one sent to it
// while nothing else has the focus): what is left for the page.
bool PageBackKeys::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watched_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (goesBack(*key) && handle(*key)) {
      key->accept();
      return true;
    }
  }
  return QQuickItem::eventFilter(watched, event);
}

bool PageBackKeys::handle(const QKeyEvent& event) {
  // A held key goes back once, not through every page below.
  if (event.isAutoRepeat() || !shownAndEnabled(this) || window() == nullptr) return false;
  // A sheet over the pages is closed first, wherever the focus is.
  if (BottomSheetHost* sheets = BottomSheetHost::nearest(pages_ ? pages_.data() : this);
      sheets != nullptr && sheets->count() > 0)
    return false;
  QQuickItem* page = frontPage(pages_);
  QQuickItem* control = backControlOf(page);
  if (control == nullptr) return false;
  // From the page, or from no place in particular (the window itself, its caption buttons, a page
  // going away); not from what lies over the pages, in the root view or over the window.
  QQuickItem* content = window()->contentItem();
  QQuickItem* rootView = pages_;
  while (rootView->parentItem() != nullptr && rootView->parentItem() != content)
    rootView = rootView->parentItem();
  QQuickItem* focus = window()->activeFocusItem();
  bool fromPage = focus == nullptr || focus == content;
  for (QQuickItem* item = focus; item != nullptr && !fromPage; item = item->parentItem()) {
    if (isLayerOverPages(item)) return false;
    fromPage = item == page || item == rootView;
  }
  if (!fromPage) return false;
  QJSValue action = control->property("action").value<QJSValue>();
  if (!action.isCallable()) return false;
  action.call();
  return true;
}

}  // namespace meridale
