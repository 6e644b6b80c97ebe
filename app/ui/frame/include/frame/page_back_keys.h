#pragma once

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>

class QKeyEvent;

namespace meridale {

// Escape and the desktop's Back key (Alt+Left, whatever the reading direction) do on a page what
// its back control does, once nothing else in the window has taken the key: a sheet, pop-over,
// menu or dialog open over the page closes on Escape itself and keeps the page, and a control
// that uses the key (a slider away from now, a search) keeps it too. A page without a back
// control leaves the key alone. One of these in the root view serves every page.
//
// Back controls say so with `goesBack: true` and go back by their `action`, as a click does.
class PageBackKeys : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  // Where the pages are: the front page is the current page (`currentPage`) of the last
  // navigator under it that is shown and takes input.
  Q_PROPERTY(QQuickItem* pages READ pages WRITE setPages NOTIFY pagesChanged)

 public:
  explicit PageBackKeys(QQuickItem* parent = nullptr);
  ~PageBackKeys() override;

  QQuickItem* pages() const { return pages_; }
  void setPages(QQuickItem* pages);

  // The page in front under `pages`, or none.
  static QQuickItem* frontPage(QQuickItem* pages);
  // The back control `page` shows and takes input at, the last in its tree; none without one.
  static QQuickItem* backControlOf(QQuickItem* page);
  // Whether `event` is one of the keys that go back.
  static bool goesBack(const QKeyEvent& event);

 signals:
  void pagesChanged();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& value) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watch(QQuickItem* item);
  // Goes back from the front page when the key came from it, or from no page at all.
  bool handle(const QKeyEvent& event);

  QPointer<QQuickItem> pages_;
  QPointer<QQuickItem> watched_;
};

}  // namespace meridale
