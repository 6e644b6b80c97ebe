#pragma once

#include <string>
#include <string_view>

namespace meridale {

// An easing curve: maps the linear progress t of an animation (0 to 1) to the value it publishes.
// The named curves are exact cubic Béziers from (0, 0) to (1, 1) with the standard control points;
// a curve may overshoot (easeOutBack goes above 1).
class Curve {
 public:
  // The linear curve.
  Curve() = default;
  // A cubic Bézier with control points (x1, y1) and (x2, y2); x1 and x2 lie within 0 to 1.
  static Curve cubic(double x1, double y1, double x2, double y2, std::string name = "cubic");

  static const Curve& linear();
  static const Curve& ease();
  static const Curve& easeIn();
  static const Curve& easeOut();
  static const Curve& easeInOut();
  static const Curve& easeOutBack();
  static const Curve& easeOutQuart();
  static const Curve& easeInOutQuart();

  // The named curve above of that name ("linear", "easeInOut", ...), or none.
  static const Curve* named(std::string_view name);

  // t is clamped to 0 to 1; t = 0 gives exactly 0 and t = 1 exactly 1.
  double transform(double t) const;

  bool isLinear() const { return linear_; }
  const std::string& name() const { return name_; }

  friend bool operator==(const Curve& a, const Curve& b) {
    return a.linear_ == b.linear_ && a.x1_ == b.x1_ && a.y1_ == b.y1_ && a.x2_ == b.x2_ &&
           a.y2_ == b.y2_;
  }

 private:
  bool linear_ = true;
  double x1_ = 0, y1_ = 0, x2_ = 1, y2_ = 1;
  std::string name_ = "linear";
};

}  // namespace meridale
