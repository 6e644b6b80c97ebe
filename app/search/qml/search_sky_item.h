#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickPaintedItem>

#include <limits>

namespace meridale {

// The background of a search result: the sky of its place at the given hour (changes shown at
// once), or a flat colour, clipped to a rounded superellipse. A short item shows the middle
// band of a sky at least `minHeight` tall.
class SearchSkyItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(SearchSky)
  Q_PROPERTY(double hour READ hour WRITE setHour NOTIFY changed)
  Q_PROPERTY(double sunrise READ sunrise WRITE setSunrise NOTIFY changed)
  Q_PROPERTY(double noon READ noon WRITE setNoon NOTIFY changed)
  Q_PROPERTY(double sunset READ sunset WRITE setSunset NOTIFY changed)
  Q_PROPERTY(double minHeight READ minHeight WRITE setMinHeight NOTIFY changed)
  // Invalid (the default): the sky.
  Q_PROPERTY(QColor flatColor READ flatColor WRITE setFlatColor NOTIFY changed)
  Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY changed)

 public:
  explicit SearchSkyItem(QQuickItem* parent = nullptr);

  double hour() const { return hour_; }
  void setHour(double value);
  double sunrise() const { return sunrise_; }
  void setSunrise(double value);
  double noon() const { return noon_; }
  void setNoon(double value);
  double sunset() const { return sunset_; }
  void setSunset(double value);
  double minHeight() const { return minHeight_; }
  void setMinHeight(double value);
  QColor flatColor() const { return flatColor_; }
  void setFlatColor(const QColor& value);
  double radius() const { return radius_; }
  void setRadius(double value);

  void paint(QPainter* painter) override;

 signals:
  void changed();

 private:
  void set(double& field, double value);

  static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  double hour_ = 12;
  double sunrise_ = kNone;
  double noon_ = kNone;
  double sunset_ = kNone;
  double minHeight_ = 120;
  QColor flatColor_;
  double radius_ = 16;
};

}  // namespace meridale
