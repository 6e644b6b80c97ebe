/*
 * Wraps one child widget so that layouts treat the wrapper as they would the child: size hints,
 * policy and height for width come from it, and it fills the whole wrapper.
 */
#include "tazel_effects/single_child_widget.h"

#include <QEvent>

namespace meridale {

SingleChildWidget::SingleChildWidget(QWidget* child, QWidget* parent) : QWidget(parent) {
  setChild(child);
}

void SingleChildWidget::setChild(QWidget* child) {
  if (child == child_) return;
  if (child_ != nullptr) child_->hide();
  child_ = child;
  if (child_ != nullptr) {
    // Qt hides a widget when its parent is set, hence the show() below.
    child_->setParent(this);
    setSizePolicy(child_->sizePolicy());
    child_->show();
  }
  // Tells the outer layout that the hints changed; layoutChild fits the child to the present size
  // in the meantime.
  updateGeometry();
  layoutChild();
}

QSize SingleChildWidget::sizeHint() const {
  return child_ != nullptr ? child_->sizeHint() : QSize(0, 0);
}

QSize SingleChildWidget::minimumSizeHint() const {
  return child_ != nullptr ? child_->minimumSizeHint() : QSize(0, 0);
}

bool SingleChildWidget::hasHeightForWidth() const {
  return child_ != nullptr && child_->hasHeightForWidth();
}

int SingleChildWidget::heightForWidth(int width) const {
  // -1 is Qt's answer for a widget with no height for width.
  return child_ != nullptr ? child_->heightForWidth(width) : -1;
}

void SingleChildWidget::layoutChild() {
  if (child_ != nullptr) child_->setGeometry(rect());
}

bool SingleChildWidget::event(QEvent* event) {
  // The child's size hint changed: pass it on up.
  if (event->type() == QEvent::LayoutRequest) {
    updateGeometry();
    layoutChild();
  }
  return QWidget::event(event);
}

void SingleChildWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutChild();
}

}  // namespace meridale
