#pragma once

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>

#include <vector>

class QKeyEvent;

namespace meridale {

// The keyboard's side of a navigator, bound to its page stack; each navigator has one.
//
// Back: Escape and the desktop's Back key (Alt+Left, whatever the reading direction) do on the
// page in front what its back control does, once nothing else in the window has taken the key:
// a sheet, pop-over, menu or dialog open over the page closes on Escape itself and keeps the
// page, and a control that uses the key (a slider away from now, a search) keeps it too. A page
// without a back control leaves the key alone, and so does a navigator that is hidden or takes
// no input. Back controls say so with `goesBack: true` and go back by their `action`, as a click
// does.
//
// Focus: as a page covers the one in front, the item the keyboard was on is kept; when the pages
// above are gone, that item takes the focus again, if it is still there, shown and enabled. A
// page opened by a click or a tap keeps nothing, so no focus ring shows where the pointer was.
class NavigatorKeyboard : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  // The page in front, the number of pages, and whether they are moving.
  Q_PROPERTY(QQuickItem* page READ page WRITE setPage NOTIFY pageChanged)
  Q_PROPERTY(int depth READ depth WRITE setDepth NOTIFY depthChanged)
  Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY busyChanged)

 public:
  explicit NavigatorKeyboard(QQuickItem* parent = nullptr);
  ~NavigatorKeyboard() override;

  QQuickItem* page() const { return page_; }
  void setPage(QQuickItem* page);
  int depth() const { return depth_; }
  void setDepth(int depth);
  bool busy() const { return busy_; }
  void setBusy(bool busy);

 signals:
  void pageChanged();
  void depthChanged();
  void busyChanged();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& value) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watch(QQuickWindow* window);
  // Runs the front page's back control for `event` when the key came from the page, or from no
  // page at all.
  bool goBack(const QKeyEvent& event);
  // Gives the focus back to the opener of the pages that closed, once the pages have settled.
  void settle();

  QPointer<QQuickItem> page_;
  int depth_ = 0;
  bool busy_ = false;
  // For each depth, the item the keyboard was on when a page covered that depth's page.
  std::vector<QPointer<QQuickItem>> openers_;
  // The opener that takes the focus once the pages have settled.
  QPointer<QQuickItem> pending_;
  // What the last key press found focused; none after a click or a tap.
  QPointer<QQuickItem> keyFocus_;
  QPointer<QQuickWindow> window_;
  QPointer<QQuickItem> content_;
};

}  // namespace meridale
