#pragma once

#include <QQmlEngine>
#include <QQuickItem>

#include <memory>

#include "frames/frame_scheduler.h"

namespace meridale {

// One effect kind over the items declared inside it, held at one value of its driver (0 the
// start, 1 the end), so the gallery shows each state still.
class EffectSample : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  // fade, slide, scale, rotate, align, roll
  Q_PROPERTY(QString kind MEMBER kind_ REQUIRED)
  Q_PROPERTY(double value MEMBER value_ REQUIRED)

 public:
  explicit EffectSample(QQuickItem* parent = nullptr);
  ~EffectSample() override;

 protected:
  void componentComplete() override;
  void itemChange(ItemChange change, const ItemChangeData& data) override;

 private:
  void settle();

  class AnimatedEffect* driver_ = nullptr;
  class EffectWidget* view_ = nullptr;
  QQuickItem* other_ = nullptr;
  bool settled_ = false;
  QString kind_;
  double value_ = 0;
  std::unique_ptr<FrameScheduler> frames_;
};

}  // namespace meridale
