/*
 * Paints the background of the open menu and keeps the item's size and picture in step with its
 * properties. Each setter drops an unchanged value and otherwise goes through changedValue(),
 * which resizes the item, schedules a repaint and emits the one signal that the writable
 * properties share. paint() then turns the stored values into a Decoration and hands it to
 * paintDecoration().
 */
#include "dropdown/dropdown_items.h"

#include <QPainter>
#include <QQuickWindow>

#include "dropdown/dropdown_layout.h"
#include "ui/decoration.h"

namespace meridale {

DropdownMenuBackground::DropdownMenuBackground(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

QList<BoxShadow> DropdownMenuBackground::elevation2() {
  return {BoxShadow{QColor::fromRgba(0x33000000), QPointF(0, 3), 1, -2},
          BoxShadow{QColor::fromRgba(0x24000000), QPointF(0, 2), 2, 0},
          BoxShadow{QColor::fromRgba(0x1F000000), QPointF(0, 1), 5, 0}};
}

void DropdownMenuBackground::paint(QPainter* painter) {
  if (menuWidth_ <= 0 || menuHeight_ <= 0) return;
  Decoration decoration;
  decoration.shape = DecorationShape::rectangle;
  decoration.color = color_;
  decoration.radii = CornerRadii::all(radius_);
  if (shadows_) decoration.shadows = elevation2();
  if (borderWidth_ > 0) decoration.border = BorderSide{borderColor_, borderWidth_};
  // Only the height follows resize_; the width is full from the start. The row height is left at
  // its default of 36.
  const qreal bottom = menuBackgroundBottom(menuHeight_, resize_);
  // An item outside a window has no pixel ratio to ask for, so 1 is used.
  const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1;
  // Moves the menu's origin to (16, 16) in the item; shadows reaching above or left of the menu
  // would otherwise be cut off.
  painter->translate(bleed(), bleed());
  paintDecoration(*painter, QRectF(0, 0, menuWidth_, bottom), decoration, dpr);
}

void DropdownMenuBackground::changedValue() {
  // The margin counts on both sides: a 280 by 360 menu makes the item 312 by 392. resize_ has no
  // part in it, so the growing background leaves the implicit size alone.
  setImplicitSize(menuWidth_ + 2 * bleed(), menuHeight_ + 2 * bleed());
  update();
  emit changed();
}

void DropdownMenuBackground::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  changedValue();
}

void DropdownMenuBackground::setBorderColor(const QColor& color) {
  if (color == borderColor_) return;
  borderColor_ = color;
  changedValue();
}

void DropdownMenuBackground::setBorderWidth(qreal width) {
  if (width == borderWidth_) return;
  borderWidth_ = width;
  changedValue();
}

void DropdownMenuBackground::setRadius(qreal radius) {
  if (radius == radius_) return;
  radius_ = radius;
  changedValue();
}

void DropdownMenuBackground::setShadows(bool shadows) {
  if (shadows == shadows_) return;
  shadows_ = shadows;
  changedValue();
}

void DropdownMenuBackground::setResize(qreal resize) {
  if (resize == resize_) return;
  resize_ = resize;
  changedValue();
}

void DropdownMenuBackground::setMenuWidth(qreal width) {
  if (width == menuWidth_) return;
  menuWidth_ = width;
  changedValue();
}

void DropdownMenuBackground::setMenuHeight(qreal height) {
  if (height == menuHeight_) return;
  menuHeight_ = height;
  changedValue();
}

}  // namespace meridale
