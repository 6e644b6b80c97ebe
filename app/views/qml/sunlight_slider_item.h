#pragma once

#include <QtQml/qqmlregistration.h>
#include <QBasicTimer>
#include <QPointer>
#include <QQmlListProperty>
#include <QQuickItem>
#include <QVariant>

#include <optional>
#include <vector>

#include "views/sunlight_slider_control.h"
#include "views/sunlight_slider_geometry.h"
#include "views/sunlight_slider_painter.h"

namespace meridale {

class Box;
class SunlightSliderCanvas;

// The one-day slider at the bottom of a card: a sun curve over a horizon, the sun (or a group's
// sun views) at the shown times and a selector at the pinned one. Dragging scrubs the day in
// steps relative to where the drag began and reports day fractions; a double tap resets, arrow
// keys step a pinned value. The drawing spans `forcedHeight` while the item's own box is the
// curve's height, so the owner leaves `bottomWavePadding` free below it.
class SunlightSliderItem : public QQuickItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(SunlightSliderItem)
  Q_PROPERTY(
      double shownFraction READ shownFraction WRITE setShownFraction NOTIFY shownFractionChanged)
  // The pinned day fraction (the selector), or null.
  Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY inputsChanged)
  // Numbers or {value, label}; empty draws one sun at shownFraction.
  Q_PROPERTY(QVariantList fixedTimes READ fixedTimes WRITE setFixedTimes NOTIFY inputsChanged)
  // Views drawn as the suns, paired with the suns from left to right.
  Q_PROPERTY(QQmlListProperty<QQuickItem> sunWidgets READ sunWidgets)
  Q_PROPERTY(QVariant average READ average WRITE setAverage NOTIFY inputsChanged)
  Q_PROPERTY(QVariant median READ median WRITE setMedian NOTIFY inputsChanged)
  // Milliseconds since local midnight, or null; all three shape the curve and are snapped to.
  Q_PROPERTY(QVariant sunrise READ sunrise WRITE setSunrise NOTIFY inputsChanged)
  Q_PROPERTY(QVariant noon READ noon WRITE setNoon NOTIFY inputsChanged)
  Q_PROPERTY(QVariant sunset READ sunset WRITE setSunset NOTIFY inputsChanged)
  // False: the slider only shows (no drags, taps or keys).
  Q_PROPERTY(bool interactive READ interactive WRITE setInteractive NOTIFY inputsChanged)
  Q_PROPERTY(double forcedHeight READ forcedHeight WRITE setForcedHeight NOTIFY inputsChanged)
  Q_PROPERTY(double topWavePadding READ topWavePadding WRITE setTopWavePadding NOTIFY inputsChanged)
  Q_PROPERTY(double bottomWavePadding READ bottomWavePadding WRITE setBottomWavePadding NOTIFY
                 inputsChanged)
  Q_PROPERTY(double sunSize READ sunSize WRITE setSunSize NOTIFY inputsChanged)
  Q_PROPERTY(double lineThickness READ lineThickness WRITE setLineThickness NOTIFY inputsChanged)
  Q_PROPERTY(
      bool showHorizonLine READ showHorizonLine WRITE setShowHorizonLine NOTIFY inputsChanged)
  Q_PROPERTY(bool extendOutsideEdges READ extendOutsideEdges WRITE setExtendOutsideEdges NOTIFY
                 inputsChanged)
  // The rounded outline it is seen through, in its own coordinates, and that outline's radii
  // (top left, top right, bottom right, bottom left): its card's, whose sky rounds there too.
  Q_PROPERTY(QRectF shapeRect READ shapeRect WRITE setShapeRect NOTIFY inputsChanged)
  Q_PROPERTY(QVariantList shapeRadii READ shapeRadii WRITE setShapeRadii NOTIFY inputsChanged)
  // Null follows the setting "show_solar_events".
  Q_PROPERTY(
      QVariant showSolarEvents READ showSolarEvents WRITE setShowSolarEvents NOTIFY inputsChanged)
  // Null: the theme's horizontal density.
  Q_PROPERTY(QVariant visualDensity READ visualDensity WRITE setVisualDensity NOTIFY inputsChanged)
  // Null: the theme in effect.
  Q_PROPERTY(QVariant dark READ dark WRITE setDark NOTIFY inputsChanged)
  Q_PROPERTY(QString sunriseLabel READ sunriseLabel WRITE setSunriseLabel NOTIFY labelsChanged)
  Q_PROPERTY(QString highNoonLabel READ highNoonLabel WRITE setHighNoonLabel NOTIFY labelsChanged)
  Q_PROPERTY(QString sunsetLabel READ sunsetLabel WRITE setSunsetLabel NOTIFY labelsChanged)
  Q_PROPERTY(QString averageLabel READ averageLabel WRITE setAverageLabel NOTIFY labelsChanged)
  Q_PROPERTY(QString medianLabel READ medianLabel WRITE setMedianLabel NOTIFY labelsChanged)
  Q_PROPERTY(QString averageMedianLabel READ averageMedianLabel WRITE setAverageMedianLabel NOTIFY
                 labelsChanged)
  // The solar-event label's ink (the owner chooses it from the sky behind eventLabelBox).
  Q_PROPERTY(QColor eventLabelColor READ eventLabelColor WRITE setEventLabelColor NOTIFY
                 eventLabelColorChanged)
  // Where the solar-event label is written, in the item's coordinates; empty while none shows.
  Q_PROPERTY(QRectF eventLabelBox READ eventLabelBox NOTIFY eventLabelBoxChanged)
  // The ink of a group's average and median letters (the owner chooses it from what lies behind
  // `markers`).
  Q_PROPERTY(QColor markerLabelColor READ markerLabelColor WRITE setMarkerLabelColor NOTIFY
                 markerLabelColorChanged)
  // The letters written under the average and the median, each {text, x, y, width, height,
  // tints} in the item's coordinates, tints being what the slider draws over the sky beneath
  // them (see sunlightSliderMarkers); empty without both times.
  Q_PROPERTY(QVariantList markers READ markers NOTIFY markersChanged)
  // What the markers say for screen readers ("Average 14:05, Median 13:40"); empty without them.
  Q_PROPERTY(QString markersText READ markersText NOTIFY markersChanged)
  Q_PROPERTY(bool dragging READ dragging NOTIFY stateChanged)
  Q_PROPERTY(bool hovered READ hovered NOTIFY stateChanged)
  // The slider's own value (null: none), and it as a time of day ("06:15") for screen readers.
  Q_PROPERTY(QVariant currentValue READ currentValue NOTIFY stateChanged)
  Q_PROPERTY(QString valueText READ valueText NOTIFY stateChanged)
  // The minute of the day screen readers hear the slider stand at: valueText's, or for a group
  // (with markersText) its average's.
  Q_PROPERTY(int minuteShown READ minuteShown NOTIFY minuteShownChanged)
  Q_PROPERTY(double baselineOffset READ baselineOffsetValue NOTIFY inputsChanged)

 public:
  explicit SunlightSliderItem(QQuickItem* parent = nullptr);
  ~SunlightSliderItem() override;

  // Preferences come from this box (the program's box "settings" when none is given), feedback
  // from here (the program's haptics and tick sound when none is given).
  void setSettingsBox(Box* settings);
  void setFeedback(SliderFeedback feedback);

  double shownFraction() const { return control_.shownFraction(); }
  void setShownFraction(double value);
  QVariant value() const { return toVariant(value_); }
  void setValue(const QVariant& value);
  QVariantList fixedTimes() const { return fixedTimes_; }
  void setFixedTimes(const QVariantList& value);
  QQmlListProperty<QQuickItem> sunWidgets();
  QVariant average() const { return toVariant(render_.average()); }
  void setAverage(const QVariant& value);
  QVariant median() const { return toVariant(render_.median()); }
  void setMedian(const QVariant& value);
  QVariant sunrise() const { return millis(render_.sunrise()); }
  void setSunrise(const QVariant& value);
  QVariant noon() const { return millis(render_.noon()); }
  void setNoon(const QVariant& value);
  QVariant sunset() const { return millis(render_.sunset()); }
  void setSunset(const QVariant& value);
  bool interactive() const { return interactive_; }
  void setInteractive(bool value);
  double forcedHeight() const { return render_.forcedHeight(); }
  void setForcedHeight(double value);
  double topWavePadding() const { return render_.topWavePadding(); }
  void setTopWavePadding(double value);
  double bottomWavePadding() const { return render_.bottomWavePadding(); }
  void setBottomWavePadding(double value);
  double sunSize() const { return render_.sunRadius(); }
  void setSunSize(double value);
  double lineThickness() const { return render_.curveStrokeWidth(); }
  void setLineThickness(double value);
  bool showHorizonLine() const { return render_.showHorizonLine(); }
  void setShowHorizonLine(bool value);
  bool extendOutsideEdges() const { return render_.extendOutsideEdges(); }
  void setExtendOutsideEdges(bool value);
  QRectF shapeRect() const { return render_.shapeRect(); }
  void setShapeRect(const QRectF& rect);
  QVariantList shapeRadii() const;
  void setShapeRadii(const QVariantList& radii);
  QVariant showSolarEvents() const { return toVariant(showSolarEvents_); }
  void setShowSolarEvents(const QVariant& value);
  QVariant visualDensity() const { return toVariant(visualDensity_); }
  void setVisualDensity(const QVariant& value);
  QVariant dark() const { return toVariant(dark_); }
  void setDark(const QVariant& value);
  QString sunriseLabel() const { return render_.sunriseLabel(); }
  void setSunriseLabel(const QString& value);
  QString highNoonLabel() const { return render_.highNoonLabel(); }
  void setHighNoonLabel(const QString& value);
  QString sunsetLabel() const { return render_.sunsetLabel(); }
  void setSunsetLabel(const QString& value);
  QString averageLabel() const { return render_.averageLabel(); }
  void setAverageLabel(const QString& value);
  QString medianLabel() const { return render_.medianLabel(); }
  void setMedianLabel(const QString& value);
  QString averageMedianLabel() const { return render_.averageMedianLabel(); }
  void setAverageMedianLabel(const QString& value);
  QColor eventLabelColor() const { return render_.eventLabelColor(); }
  void setEventLabelColor(const QColor& value);
  QRectF eventLabelBox() const { return eventLabelBox_; }
  QColor markerLabelColor() const { return render_.markerLabelColor(); }
  void setMarkerLabelColor(const QColor& value);
  QVariantList markers() const;
  QString markersText() const;

  bool dragging() const { return control_.dragging(); }
  bool hovered() const { return hovered_; }
  QVariant currentValue() const { return toVariant(control_.value()); }
  QString valueText() const;
  int minuteShown() const { return minuteShown_; }
  double baselineOffsetValue() const { return render_.baseline(); }

  const SunlightSliderRenderObject& renderObject() const { return render_; }
  const SunlightSliderControl& control() const { return control_; }
  // The drawing, in the item's coordinates; `layer` keeps the part beneath the selector.
  void paintSlider(QPainter& painter, SunlightSliderLayer* layer = nullptr) const;
  // What changes the drawing's pixels on `pixels` at `dpr`, drawn from `origin` of them.
  QByteArray pictureKey(QPointF origin, QSize pixels, qreal dpr) const;
  // Only the day line and painted suns show: frames of a moving sun need no painting.
  bool showsLineAndSunsOnly() const {
    return sunlightSliderShowsLineAndSunsOnly(render_, sunViews());
  }
  // The sun views the owner places over the suns.
  int sunViewCount() const { return sunViews(); }
  // How many slider pictures were painted in this process (each a miss of the shared ones).
  static int paintedPictures();
  // How many pictures of a slider's own (what lies over its shared ones) were painted in this
  // process.
  static int paintedOwnPictures();

  Q_INVOKABLE void increase();
  Q_INVOKABLE void decrease();
  // A key as the focused slider takes it (arrows step, Escape and Home go back to now); false
  // when the key is not the slider's.
  Q_INVOKABLE bool handleKey(int key);
  // What the slider draws over the sky within `box` (its own coordinates): see
  // sunlightSliderTintsOver.
  std::vector<QColor> tintsOver(const QRectF& box) const;
  Q_INVOKABLE void reset();

 signals:
  void inputsChanged();
  // Apart from the other inputs: a gliding sun changes it at every step.
  void shownFractionChanged();
  void labelsChanged();
  void eventLabelColorChanged();
  void eventLabelBoxChanged();
  void markerLabelColorChanged();
  void markersChanged();
  void stateChanged();
  void minuteShownChanged();
  // With each new value while dragging (and on a key step).
  void changed(double value);
  void changeStarted(double value);
  // At the end of an interaction; null after a reset.
  void changeEnded(QVariant value);
  // A press held still for the platform's press-and-hold time (the card opens its context menu
  // there); the press then drags nothing.
  void pressAndHold(double x, double y);
  // A press let go where it began, neither dragged nor held: the card hands it to what lies
  // over the slider there (the header's name or clock).
  void clicked(double x, double y);

 protected:
  void componentComplete() override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseUngrabEvent() override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void hoverEnterEvent(QHoverEvent* event) override;
  void hoverLeaveEvent(QHoverEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  static QVariant toVariant(const std::optional<double>& value);
  static QVariant toVariant(const std::optional<bool>& value);
  static QVariant millis(const SunlightSliderRenderObject::Duration& value);
  static std::optional<double> number(const QVariant& value);
  static SunlightSliderRenderObject::Duration duration(const QVariant& value);

  static void appendSun(QQmlListProperty<QQuickItem>* list, QQuickItem* item);
  static qsizetype sunCount(QQmlListProperty<QQuickItem>* list);
  static QQuickItem* sunAt(QQmlListProperty<QQuickItem>* list, qsizetype index);
  static void clearSuns(QQmlListProperty<QQuickItem>* list);

  // Hands everything to the render object and the control, then lays out or repaints as the
  // render object asks.
  void sync();
  Box* settingsBox() const;
  void readSettings();
  void applyTheme();
  void applyCatalogue();
  void placeSuns();
  void updateCursor();
  void updateMinuteShown();
  // Whether the slider shows a group's average and median (markersText is set).
  bool showsGroupTimes() const;
  int sunViews() const;

  SunlightSliderRenderObject render_;
  SunlightSliderControl control_;
  SunlightSliderCanvas* canvas_ = nullptr;
  std::vector<QPointer<QQuickItem>> suns_;
  QVariantList fixedTimes_;
  std::optional<double> value_;
  std::optional<bool> showSolarEvents_;
  std::optional<double> visualDensity_;
  std::optional<bool> dark_;
  QRectF eventLabelBox_;
  std::vector<SunlightSliderMarker> markers_;
  QString averageText_;
  QString medianText_;
  int minuteShown_ = -1;
  bool interactive_ = true;
  bool hovered_ = false;
  bool labelsSet_ = false;
  QPointer<Box> settings_;
  bool ownSettings_ = false;
  QMetaObject::Connection settingsConnection_;
  QMetaObject::Connection themeConnection_;
  std::optional<QPointF> pressPosition_;
  QBasicTimer holdTimer_;
  // Which lines cross the boxes tintsOver was asked about, for the lines laid out (the curve,
  // its width and stroke, the horizon and the box below it).
  struct LineCrossing {
    QRectF box;
    SunlightSliderLinesMet lines;
  };
  mutable std::vector<LineCrossing> crossings_;
  mutable QPainterPath crossingsCurve_;
  mutable double crossingsWidth_ = -1;
  mutable double crossingsStroke_ = -1;
  mutable QRectF crossingsBox_;
  mutable bool crossingsHorizon_ = false;
};

}  // namespace meridale
