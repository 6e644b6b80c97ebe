#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QEasingCurve>
#include <QJSValue>
#include <QPointer>
#include <QQuickPaintedItem>

#include "frames/frame_scheduler.h"
#include "ui/decoration.h"
#include "ui/well_fill.h"

namespace meridale {

class ThemeObject;

// The pressable surface under the kit's buttons and many tiles: a decorated box whose fill
// follows the interaction state (pressed, focus highlight, hover) with a short colour animation.
// `action` is the tap; without a callable one the well is disabled (no hover, press, focus or
// keyboard activation, arrow cursor). Children are the content, drawn over the fill; with
// `foreground` the fill is drawn over them instead (TazelWell.qml stacks it).
class TazelWellSurface : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QJSValue action READ action WRITE setAction NOTIFY actionChanged)
  Q_PROPERTY(bool active READ active NOTIFY actionChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor RESET resetColor NOTIFY colorsChanged)
  Q_PROPERTY(QColor hoverColor READ hoverColor WRITE setHoverColor RESET resetHoverColor NOTIFY
                 colorsChanged)
  Q_PROPERTY(QColor pressedColor READ pressedColor WRITE setPressedColor RESET resetPressedColor
                 NOTIFY colorsChanged)
  Q_PROPERTY(QColor focusColor READ focusColor WRITE setFocusColor RESET resetFocusColor NOTIFY
                 colorsChanged)
  Q_PROPERTY(QColor overrideColor READ overrideColor WRITE setOverrideColor RESET resetOverrideColor
                 NOTIFY overrideColorChanged)
  // The decoration's own colour: when set it wins over every state colour.
  Q_PROPERTY(QColor decorationColor READ decorationColor WRITE setDecorationColor RESET
                 resetDecorationColor NOTIFY colorsChanged)
  Q_PROPERTY(Shape shape READ shape WRITE setShape NOTIFY decorationChanged)
  Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY decorationChanged)
  // The left-hand corners square, the others of `radius` (controls against the left edge).
  Q_PROPERTY(bool squareLeftCorners READ squareLeftCorners WRITE setSquareLeftCorners NOTIFY
                 decorationChanged)
  Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY decorationChanged)
  Q_PROPERTY(qreal borderWidth READ borderWidth WRITE setBorderWidth NOTIFY decorationChanged)
  // Which theme the fills come from: the one in effect, or light or dark (views that show both).
  Q_PROPERTY(ThemeMode themeMode READ themeMode WRITE setThemeMode NOTIFY colorsChanged)
  // The theme's disabled colour, for controls that fill with it while inactive.
  Q_PROPERTY(QColor disabledColor READ disabledColor NOTIFY themeColorsChanged)
  Q_PROPERTY(bool hovered READ hovered NOTIFY stateChanged)
  Q_PROPERTY(bool pressed READ pressed NOTIFY stateChanged)
  Q_PROPERTY(bool showFocus READ showFocus NOTIFY stateChanged)
  // The fill as painted now, and where its animation is going.
  Q_PROPERTY(QColor fill READ fill NOTIFY fillChanged)
  Q_PROPERTY(QColor targetFill READ targetFill NOTIFY fillChanged)

 public:
  enum class Shape { Rectangle, Circle, Superellipse, Stadium };
  Q_ENUM(Shape)
  enum class ThemeMode { InEffect, Light, Dark };
  Q_ENUM(ThemeMode)

  static constexpr FrameScheduler::Duration kFillDuration = std::chrono::milliseconds(75);
  static constexpr FrameScheduler::Duration kMinPressed = std::chrono::milliseconds(100);

  explicit TazelWellSurface(QQuickItem* parent = nullptr);
  ~TazelWellSurface() override;

  // The scheduler of the fill animation and the pressed delay (the shared one by default).
  void setScheduler(FrameScheduler* scheduler);

  QJSValue action() const { return action_; }
  void setAction(const QJSValue& action);
  bool active() const { return action_.isCallable(); }

  QColor color() const { return colors_.base; }
  void setColor(const QColor& c) { setColorField(colors_.base, c); }
  void resetColor() { setColorField(colors_.base, QColor()); }
  QColor hoverColor() const { return colors_.hover; }
  void setHoverColor(const QColor& c) { setColorField(colors_.hover, c); }
  void resetHoverColor() { setColorField(colors_.hover, QColor()); }
  QColor pressedColor() const { return colors_.pressed; }
  void setPressedColor(const QColor& c) { setColorField(colors_.pressed, c); }
  void resetPressedColor() { setColorField(colors_.pressed, QColor()); }
  QColor focusColor() const { return colors_.focus; }
  void setFocusColor(const QColor& c) { setColorField(colors_.focus, c); }
  void resetFocusColor() { setColorField(colors_.focus, QColor()); }
  QColor overrideColor() const { return colors_.override; }
  void setOverrideColor(const QColor& c) {
    setColorField(colors_.override, c, &TazelWellSurface::overrideColorChanged);
  }
  void resetOverrideColor() {
    setColorField(colors_.override, QColor(), &TazelWellSurface::overrideColorChanged);
  }
  QColor decorationColor() const { return decorationColor_; }
  void setDecorationColor(const QColor& c) { setColorField(decorationColor_, c); }
  void resetDecorationColor() { setColorField(decorationColor_, QColor()); }

  ThemeMode themeMode() const { return themeMode_; }
  void setThemeMode(ThemeMode mode);

  Shape shape() const { return static_cast<Shape>(decoration_.shape); }
  void setShape(Shape shape);
  qreal radius() const { return radius_; }
  void setRadius(qreal radius);
  bool squareLeftCorners() const { return squareLeftCorners_; }
  void setSquareLeftCorners(bool square);
  QColor borderColor() const { return decoration_.border ? decoration_.border->color : QColor(); }
  void setBorderColor(const QColor& color);
  qreal borderWidth() const { return decoration_.border ? decoration_.border->width : 0; }
  void setBorderWidth(qreal width);

  QColor disabledColor() const { return disabledColor_; }
  bool hovered() const { return state_.hovered; }
  bool pressed() const { return state_.pressed; }
  bool showFocus() const { return state_.showFocus; }
  QColor fill() const { return fill_; }
  QColor targetFill() const { return target_; }

  // Taps as assistive technology does: tap feedback, then the action.
  Q_INVOKABLE void simulateTap();

  void paint(QPainter* painter) override;

 signals:
  void actionChanged();
  void colorsChanged();
  void overrideColorChanged();
  void decorationChanged();
  void stateChanged();
  void themeColorsChanged();
  void fillChanged();
  // Tap feedback, sent before the action runs.
  void tapFeedback();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseUngrabEvent() override;
  void hoverEnterEvent(QHoverEvent* event) override;
  void hoverLeaveEvent(QHoverEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void itemChange(ItemChange change, const ItemChangeData& data) override;

 private:
  void setColorField(QColor& field, const QColor& value,
                     void (TazelWellSurface::*changed)() = &TazelWellSurface::colorsChanged);
  void doPress();
  void unPress();
  void runAction();
  void rebuild();
  void animateTo(const QColor& target);
  void step(FrameScheduler::Duration now);
  void connectTheme();
  FrameScheduler& scheduler() const;

  QJSValue action_;
  WellColors colors_;
  QColor decorationColor_;
  ThemeMode themeMode_ = ThemeMode::InEffect;
  QColor disabledColor_;
  Decoration decoration_ = roundedSuperellipseBorder();
  qreal radius_ = decoration_.radii.topRight;
  bool squareLeftCorners_ = false;
  void applyRadii();
  WellState state_;
  QColor fill_ = Qt::transparent;
  QColor from_ = Qt::transparent;
  QColor target_ = Qt::transparent;
  FrameScheduler::Duration animationStart_{0};
  FrameScheduler::CallbackId frameId_ = 0;
  FrameScheduler::CallbackId releaseId_ = 0;
  std::optional<FrameScheduler::Duration> pressedAt_;
  QPointer<FrameScheduler> scheduler_;
  QPointer<ThemeObject> theme_;
  QEasingCurve curve_;
};

}  // namespace meridale
