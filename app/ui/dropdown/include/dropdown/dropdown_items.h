#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickPaintedItem>

#include "dropdown/custom_dropdown_core.h"
#include "dropdown/dropdown_search_controller.h"
#include "ui/decoration.h"

namespace meridale {

struct CustomDropdownCoreForeign {
  Q_GADGET
  QML_FOREIGN(meridale::CustomDropdownCore)
  QML_NAMED_ELEMENT(DropdownCore)
};

struct DropdownSearchControllerForeign {
  Q_GADGET
  QML_FOREIGN(meridale::DropdownSearchController)
  QML_NAMED_ELEMENT(DropdownSearchController)
};

// The open menu's background: its colour, border, corners and shadows (the three elevation-2
// shadows unless told otherwise), grown from one row's height to the menu's as `resize` goes
// from 0 to 1. The item reaches `bleed` beyond the menu on every side for the shadows.
class DropdownMenuBackground : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
  Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY changed)
  Q_PROPERTY(qreal borderWidth READ borderWidth WRITE setBorderWidth NOTIFY changed)
  Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
  Q_PROPERTY(bool shadows READ shadows WRITE setShadows NOTIFY changed)
  Q_PROPERTY(qreal resize READ resize WRITE setResize NOTIFY changed)
  Q_PROPERTY(qreal menuWidth READ menuWidth WRITE setMenuWidth NOTIFY changed)
  Q_PROPERTY(qreal menuHeight READ menuHeight WRITE setMenuHeight NOTIFY changed)
  Q_PROPERTY(qreal bleed READ bleed CONSTANT)

 public:
  explicit DropdownMenuBackground(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;

  // The three shadows of elevation 2.
  static QList<BoxShadow> elevation2();

  QColor color() const { return color_; }
  void setColor(const QColor& color);
  QColor borderColor() const { return borderColor_; }
  void setBorderColor(const QColor& color);
  qreal borderWidth() const { return borderWidth_; }
  void setBorderWidth(qreal width);
  qreal radius() const { return radius_; }
  void setRadius(qreal radius);
  bool shadows() const { return shadows_; }
  void setShadows(bool shadows);
  qreal resize() const { return resize_; }
  void setResize(qreal resize);
  qreal menuWidth() const { return menuWidth_; }
  void setMenuWidth(qreal width);
  qreal menuHeight() const { return menuHeight_; }
  void setMenuHeight(qreal height);
  qreal bleed() const { return 16; }

 signals:
  void changed();

 private:
  void changedValue();

  QColor color_ = Qt::white;
  QColor borderColor_ = Qt::transparent;
  qreal borderWidth_ = 0;
  qreal radius_ = 4;
  bool shadows_ = true;
  qreal resize_ = 1;
  qreal menuWidth_ = 0;
  qreal menuHeight_ = 0;
};

}  // namespace meridale
