#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>

namespace meridale {

// The window program ends when its user ends it, Quit or closing its window, and not when Qt
// sees no visible window: a file dialog closing over the hidden tray window would otherwise end
// it. Calls `end` once a close of `window` has left it hidden; a close the window refused
// leaves it up and changes nothing.
class EndWithWindow final : public QObject {
  Q_OBJECT

 public:
  EndWithWindow(QWindow& window, std::function<void()> end, QObject* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWindow> window_;
  // By address only: the window may be half destroyed when its last events come.
  const QObject* watched_;
  std::function<void()> end_;
};

}  // namespace meridale
