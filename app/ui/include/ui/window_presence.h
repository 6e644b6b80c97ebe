#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QSet>

class QWindow;

namespace meridale {

// Whether any of the program's windows is on screen: shown and not minimised. Endless
// animations run only while it is, so that a hidden or minimised program wakes for nothing.
class WindowPresence : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)

 public:
  explicit WindowPresence(QObject* parent = nullptr);

  bool shown() const { return shown_; }

 signals:
  void shownChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watch(QWindow* window);
  void settle();

  QSet<QObject*> watched_;
  bool shown_ = false;
};

}  // namespace meridale
