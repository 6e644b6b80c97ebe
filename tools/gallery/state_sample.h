#pragma once

#include <QQmlEngine>
#include <QQuickItem>

#include <memory>

#include "frames/frame_scheduler.h"

namespace meridale {

class TazelWellSurface;

// The kit controls declared inside it, put into one interaction state by the events a user's
// input sends them: "hovered" (the pointer moved over it), "pressed" (a press held down),
// "clicked" (pressed and released over it) or "focused" (focus by the Tab key). Their animations
// run on a scheduler of its own that is stepped past their end, so the gallery shows the state
// still (a click's own work, such as an async button's run, goes on as usual, but its marks stay).
class StateSample : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString interaction MEMBER interaction_ REQUIRED)
  // Wells elsewhere (the rows of an open menu, in the overlay layer) to put into the state, once
  // given, instead of those inside; their fills run on the application's frames.
  Q_PROPERTY(QList<QQuickItem*> targets MEMBER targets_ WRITE setTargets)

 public:
  explicit StateSample(QQuickItem* parent = nullptr);
  ~StateSample() override;

  void setTargets(const QList<QQuickItem*>& targets);

 protected:
  void componentComplete() override;
  void itemChange(ItemChange change, const ItemChangeData& data) override;

 private:
  void settle();
  void apply(TazelWellSurface* well) const;

  QString interaction_;
  QList<QQuickItem*> targets_;
  bool settled_ = false;
  bool stepping_ = false;
  std::unique_ptr<FrameScheduler> frames_;
};

}  // namespace meridale
