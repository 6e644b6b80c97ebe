#pragma once

#include <tuple>

namespace meridale {

// A 2-D offset in logical pixels, or in fractions of a size where a flag says so.
struct Offset {
  double x = 0;
  double y = 0;

  static Offset lerp(const Offset& a, const Offset& b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  auto props() const { return std::tie(x, y); }
  friend bool operator==(const Offset&, const Offset&) = default;
};

// A point of a box: x and y run from -1 (left, top) through 0 (centre) to 1 (right, bottom).
struct Alignment {
  double x = 0;
  double y = 0;

  static constexpr Alignment topLeft() { return {-1, -1}; }
  static constexpr Alignment topCenter() { return {0, -1}; }
  static constexpr Alignment topRight() { return {1, -1}; }
  static constexpr Alignment centerLeft() { return {-1, 0}; }
  static constexpr Alignment center() { return {0, 0}; }
  static constexpr Alignment centerRight() { return {1, 0}; }
  static constexpr Alignment bottomLeft() { return {-1, 1}; }
  static constexpr Alignment bottomCenter() { return {0, 1}; }
  static constexpr Alignment bottomRight() { return {1, 1}; }

  static Alignment lerp(const Alignment& a, const Alignment& b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  // Where this point lies in a box of the given size, from the box's top left corner.
  Offset within(double width, double height) const {
    return {(x + 1) / 2 * width, (y + 1) / 2 * height};
  }
  auto props() const { return std::tie(x, y); }
  friend bool operator==(const Alignment&, const Alignment&) = default;
};

// The four corner radii of a rounded rectangle, in logical pixels.
struct BorderRadius {
  double topLeft = 0;
  double topRight = 0;
  double bottomRight = 0;
  double bottomLeft = 0;

  static BorderRadius all(double r) { return {r, r, r, r}; }
  static BorderRadius lerp(const BorderRadius& a, const BorderRadius& b, double t) {
    return {a.topLeft + (b.topLeft - a.topLeft) * t, a.topRight + (b.topRight - a.topRight) * t,
            a.bottomRight + (b.bottomRight - a.bottomRight) * t,
            a.bottomLeft + (b.bottomLeft - a.bottomLeft) * t};
  }
  bool isZero() const {
    return topLeft == 0 && topRight == 0 && bottomRight == 0 && bottomLeft == 0;
  }
  auto props() const { return std::tie(topLeft, topRight, bottomRight, bottomLeft); }
  friend bool operator==(const BorderRadius&, const BorderRadius&) = default;
};

enum class TextDirection { ltr, rtl };

}  // namespace meridale
