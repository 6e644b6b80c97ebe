#pragma once

#include <QMatrix4x4>
#include <QQuickTransform>

namespace meridale {

// A transform of an item given as a matrix in the item's own coordinates. Qt Quick maps input
// through it as well, so hit tests follow what is drawn.
class EffectTransform final : public QQuickTransform {
 public:
  using QQuickTransform::QQuickTransform;

  void setMatrix(const QMatrix4x4& matrix) {
    if (matrix == matrix_) return;
    matrix_ = matrix;
    update();
  }
  void applyTo(QMatrix4x4* matrix) const override { *matrix *= matrix_; }

 private:
  QMatrix4x4 matrix_;
};

}  // namespace meridale
