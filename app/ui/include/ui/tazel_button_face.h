/*
 * Holds the inputs that decide how a button looks and derives its colours from them on request. A
 * simple setter passes its field to set(), which stores the new value, emits changed() and
 * schedules a repaint. The non-constant properties share that one signal, so a change of variant
 * or pressed state also makes QML read the foreground, icon and spinner colours again. Sizes and
 * paddings take another path: they come from static metrics and have no notification.
 */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>

#include "ui/call_to_action.h"
#include "ui/decoration.h"

namespace meridale {

class ThemeObject;

// The look of a call-to-action button for its state: its fill behind the content, or (part
// Overlay) the overlay drawn over it, in the button's shape. Also says which colours the label,
// icon and spinner take, and the platform's button metrics.
class TazelButtonFace : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Variant variant READ variant WRITE setVariant NOTIFY changed)
  Q_PROPERTY(Part part READ part WRITE setPart NOTIFY changed)
  Q_PROPERTY(bool disabled READ disabled WRITE setDisabled NOTIFY changed)
  Q_PROPERTY(bool pressed READ pressed WRITE setPressed NOTIFY changed)
  Q_PROPERTY(bool hovered READ hovered WRITE setHovered NOTIFY changed)
  Q_PROPERTY(bool loading READ loading WRITE setLoading NOTIFY changed)
  // The caller's foreground colour; undefined for the variant's own.
  Q_PROPERTY(QVariant customColor READ customColor WRITE setCustomColor NOTIFY changed)
  Q_PROPERTY(QVariantList gradientColors READ gradientColors WRITE setGradientColors NOTIFY changed)
  Q_PROPERTY(QVariantList gradientStops READ gradientStops WRITE setGradientStops NOTIFY changed)
  Q_PROPERTY(Shape shape READ shape WRITE setShape NOTIFY changed)
  Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
  Q_PROPERTY(ThemeMode themeMode READ themeMode WRITE setThemeMode NOTIFY changed)
  Q_PROPERTY(QColor foreground READ foreground NOTIFY changed)
  Q_PROPERTY(QColor iconForeground READ iconForeground NOTIFY changed)
  Q_PROPERTY(QColor spinnerColor READ spinnerColor NOTIFY changed)
  Q_PROPERTY(qreal fontSize READ fontSize CONSTANT)
  Q_PROPERTY(qreal iconSizeWithLabel READ iconSizeWithLabel CONSTANT)
  Q_PROPERTY(qreal iconSize READ iconSize CONSTANT)
  Q_PROPERTY(qreal iconButtonSize READ iconButtonSize CONSTANT)
  Q_PROPERTY(qreal horizontalPadding READ horizontalPadding CONSTANT)
  Q_PROPERTY(qreal verticalPadding READ verticalPadding CONSTANT)

 public:
  enum class Variant { Primary, Secondary, Ghost, Link };
  Q_ENUM(Variant)
  enum class Part { Background, Overlay };
  Q_ENUM(Part)
  enum class Shape { Stadium, Superellipse, Rectangle };
  Q_ENUM(Shape)
  enum class ThemeMode { InEffect, Light, Dark };
  Q_ENUM(ThemeMode)

  explicit TazelButtonFace(QQuickItem* parent = nullptr);

  Variant variant() const { return variant_; }
  void setVariant(Variant v) { set(variant_, v); }
  Part part() const { return part_; }
  void setPart(Part p) { set(part_, p); }
  bool disabled() const { return state_.disabled; }
  void setDisabled(bool on) { set(state_.disabled, on); }
  bool pressed() const { return state_.pressed; }
  void setPressed(bool on) { set(state_.pressed, on); }
  bool hovered() const { return state_.hovered; }
  void setHovered(bool on) { set(state_.hovered, on); }
  bool loading() const { return state_.loading; }
  void setLoading(bool on) { set(state_.loading, on); }
  QVariant customColor() const { return custom_; }
  void setCustomColor(const QVariant& color);
  QVariantList gradientColors() const { return gradientColors_; }
  void setGradientColors(const QVariantList& colors);
  QVariantList gradientStops() const { return gradientStops_; }
  void setGradientStops(const QVariantList& stops);
  Shape shape() const { return shape_; }
  void setShape(Shape s) { set(shape_, s); }
  qreal radius() const { return radius_; }
  void setRadius(qreal r) { set(radius_, r); }
  ThemeMode themeMode() const { return themeMode_; }
  void setThemeMode(ThemeMode mode) { set(themeMode_, mode); }

  // No field caches these three colours, so QML sees a new value only after changed(); whatever
  // affects them has to emit it.
  QColor foreground() const;
  QColor iconForeground() const;
  QColor spinnerColor() const;
  qreal fontSize() const { return metrics().fontSize; }
  qreal iconSizeWithLabel() const { return metrics().iconSizeWithLabel; }
  qreal iconSize() const { return metrics().iconSize; }
  qreal iconButtonSize() const { return metrics().iconButtonSize; }
  qreal horizontalPadding() const { return metrics().horizontalPadding; }
  qreal verticalPadding() const { return metrics().verticalPadding; }

  // What is painted now.
  CtaLook look() const;
  CtaColors colors() const;

  // Qt Quick may call this on the render thread while the GUI thread is blocked, so it should only
  // read the item's fields, not set properties or emit signals.
  void paint(QPainter* painter) override;

 signals:
  void changed();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& data) override;

 private:
  // Returning early on an equal value keeps bindings from looping and avoids needless repaints: on
  // a new face setRadius(16) does nothing, while setRadius(20) stores, notifies and repaints. The
  // field is written before the signal so that handlers read the new value. Both arguments must
  // have exactly the same type, or T cannot be deduced.
  template <typename T>
  void set(T& field, const T& value) {
    if (field == value) return;
    field = value;
    emit changed();
    update();
  }
  // Static, so the metrics cannot vary with a button's variant or state. The properties built on
  // them are CONSTANT, so a binding would not notice a value that changed later.
  static ButtonMetrics metrics();
  void connectTheme();

  Variant variant_ = Variant::Primary;
  Part part_ = Part::Background;
  // The flags are independent: pressed and hovered can both be true, and each one that changes
  // notifies separately.
  CtaState state_;
  // Starts as an invalid QVariant, which means no caller colour.
  QVariant custom_;
  QVariantList gradientColors_;
  QVariantList gradientStops_;
  Shape shape_ = Shape::Stadium;
  qreal radius_ = 16;
  ThemeMode themeMode_ = ThemeMode::InEffect;
  // Not owned; it turns null when the theme object is destroyed, so check it before use.
  QPointer<ThemeObject> theme_;
};

}  // namespace meridale
