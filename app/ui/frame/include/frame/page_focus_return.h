#pragma once

#include <QtQml/qqmlregistration.h>
#include <QHash>
#include <QPointer>
#include <QQuickItem>

#include <vector>

namespace meridale {

// Gives the keyboard focus back where it was when a page closes. Each navigator under `pages`
// (an item with `depth` and `currentPage`) that covers what it shows with a new page keeps the
// item the keyboard was on as the page opened; when the pages above are gone, that item takes the
// focus again, if it is still there, shown and enabled. A page opened by a click or a tap keeps
// nothing, so no focus ring shows where the pointer was. One of these in the root view serves
// every navigator.
class PageFocusReturn : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* pages READ pages WRITE setPages NOTIFY pagesChanged)

 public:
  explicit PageFocusReturn(QQuickItem* parent = nullptr);
  ~PageFocusReturn() override;

  QQuickItem* pages() const { return pages_; }
  void setPages(QQuickItem* pages);

 signals:
  void pagesChanged();

 protected:
  void componentComplete() override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void findNavigators();
  void navigatorDepthChanged();
  void navigatorBusyChanged();

 private:
  struct Navigator {
    int depth = 0;
    // For each depth, the item the keyboard was on when a page covered that depth's page.
    std::vector<QPointer<QQuickItem>> openers;
    // Waits for the navigator's transition before taking the focus.
    QPointer<QQuickItem> pending;
  };

  void watch(QQuickWindow* window);
  void watchNavigator(QQuickItem* item);
  bool giveFocusBack(QQuickItem* item);

  QPointer<QQuickItem> pages_;
  QPointer<QQuickWindow> window_;
  QHash<QQuickItem*, Navigator> navigators_;
  // What the last key press found focused; none after a click or a tap.
  QPointer<QQuickItem> keyFocus_;
};

}  // namespace meridale
