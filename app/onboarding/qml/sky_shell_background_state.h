#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QVariant>

#include <optional>

#include "onboarding/sky_shell_scene.h"

class QQuickItem;

namespace meridale {

// The state behind the onboarding shell's sky: the route it shows, the sun's square and colour
// and how the sun glides. The view (SkyShellBackground.qml) feeds it the router state and the
// window size, runs its two timers and animations and reports back; the state decides.
class SkyShellBackgroundState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString routePath READ routePath NOTIFY routeChanged)
  Q_PROPERTY(int hour READ hour NOTIFY lookChanged)
  Q_PROPERTY(bool accessibilityAlt READ accessibilityAlt NOTIFY lookChanged)
  Q_PROPERTY(QSizeF windowSize READ windowSize WRITE setWindowSize NOTIFY windowSizeChanged)
  Q_PROPERTY(bool hasSun READ hasSun NOTIFY sunRectChanged)
  Q_PROPERTY(QRectF sunRect READ sunRect NOTIFY sunRectChanged)
  Q_PROPERTY(bool isFirstPlacement READ isFirstPlacement NOTIFY sunRectChanged)
  Q_PROPERTY(int moveDuration READ moveDuration NOTIFY moveChanged)
  // The glide's easing as a QML bezier spline (Easing.BezierSpline).
  Q_PROPERTY(QVariantList moveCurve READ moveCurve NOTIFY moveChanged)
  // The colour controller's value (0..1), driven by the view's 1 s linear run.
  Q_PROPERTY(double colorValue READ colorValue WRITE setColorValue NOTIFY colorChanged)
  Q_PROPERTY(QColor sunColor READ sunColor NOTIFY colorChanged)

 public:
  static constexpr int kFirstGlideMs = 1500;
  static constexpr int kLaterGlideMs = 1000;
  static constexpr int kFirstGlideDelayMs = 500;
  static constexpr int kColorRunMs = 1000;

  explicit SkyShellBackgroundState(QObject* parent = nullptr);

  QString routePath() const { return routePath_; }
  SkyShellRoute route() const { return route_; }
  int hour() const { return skyShellHour(route_, accessibilityAlt_); }
  bool accessibilityAlt() const { return accessibilityAlt_; }
  QSizeF windowSize() const { return windowSize_; }
  void setWindowSize(QSizeF size);
  bool hasSun() const { return sunRect_.has_value(); }
  QRectF sunRect() const { return sunRect_.value_or(QRectF()); }
  bool isFirstPlacement() const { return isFirstPlacement_; }
  int moveDuration() const { return moveDuration_; }
  QVariantList moveCurve() const;
  bool emphasizedCurve() const { return emphasized_; }
  double colorValue() const { return colorValue_; }
  void setColorValue(double value);
  QColor sunColor() const;
  QColor colorBegin() const { return colorBegin_; }
  QColor colorEnd() const { return colorEnd_; }
  bool mounted() const { return mounted_; }

  // The router's state of the shell's current location. Before set-up it only records it;
  // afterwards a changed location text or extra re-aims the sun.
  Q_INVOKABLE void setRouterState(const QString& fullPath, const QString& uri,
                                  const QVariant& extra);
  // Inserted: the sun starts in its route's colour.
  Q_INVOKABLE void setUp();
  // After the first frame: the sun is placed above the window.
  Q_INVOKABLE void afterFirstFrame();
  // 500 ms after set-up: the sun glides to its route's square.
  Q_INVOKABLE void firstGlideDue();
  // A glide ended: later glides are quicker, on the emphasized curve.
  Q_INVOKABLE void glideFinished();
  Q_INVOKABLE void setAccessibilityAlt(bool value);
  Q_INVOKABLE void checkSun();
  Q_INVOKABLE void onStateChanged();
  Q_INVOKABLE void dispose();
  // The colour behind `area` (window coordinates) once the sun has settled: the sun's where its
  // disc or its glow covers the middle of the area, else the sky's at that height. What is
  // drawn there takes its ink from it (SkyInk).
  Q_INVOKABLE QColor colorBehind(const QRectF& area) const;

  // The sky shown now behind the first-run pages (the window's buttons lie over it), or null.
  static SkyShellBackgroundState* current();

  // The nearest state of an onboarding sky around `item`: on an ancestor, or beside one (the
  // shell draws its sky as a sibling beneath the page stack).
  static SkyShellBackgroundState* maybeOf(const QQuickItem* item);

 signals:
  void routeChanged();
  void lookChanged();
  void windowSizeChanged();
  void sunRectChanged();
  void moveChanged();
  void colorChanged();
  // The view restarts the colour controller from 0 to 1.
  void colorRunRequested();

 private:
  QString routePath_;
  SkyShellRoute route_ = SkyShellRoute::other;
  QString uri_;
  QVariant extra_;
  QSizeF windowSize_;
  std::optional<QRectF> sunRect_;
  bool isFirstPlacement_ = true;
  int moveDuration_ = kFirstGlideMs;
  bool emphasized_ = false;
  bool accessibilityAlt_ = false;
  QColor colorBegin_;
  QColor colorEnd_;
  double colorValue_ = 0;
  bool setUp_ = false;
  bool mounted_ = false;
};

// How pages reach the sky around them: SkyShellBackgrounds.of(item) throws when there is none,
// maybeOf gives null.
class SkyShellBackgrounds : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // The sky shown now behind the first-run pages, or null.
  Q_PROPERTY(meridale::SkyShellBackgroundState* current READ current NOTIFY currentChanged)

 public:
  explicit SkyShellBackgrounds(QObject* parent = nullptr);
  SkyShellBackgroundState* current() const { return SkyShellBackgroundState::current(); }
  Q_INVOKABLE meridale::SkyShellBackgroundState* of(QQuickItem* item);
  Q_INVOKABLE meridale::SkyShellBackgroundState* maybeOf(QQuickItem* item);
  static QString missingMessage(const QQuickItem* item);

 signals:
  void currentChanged();
};

}  // namespace meridale
