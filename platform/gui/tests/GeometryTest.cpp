// Rectangles meeting and holding one another: the right and bottom edges are outside, so two
// rectangles that only touch share no pixel, and a rectangle on its area's edges lies inside.
#include <gtest/gtest.h>

#include "platform/gui/Geometry.h"

namespace {

TEST(Geometry, RectanglesOverlapOnlyWhereTheyShareAPixel) {
  const vt::Rect a{10, 10, 20, 20};
  const struct {
    vt::Rect b;
    bool overlap;
  } kCases[] = {
      {{15, 15, 25, 25}, true},   // corner over corner
      {{12, 12, 18, 18}, true},   // wholly inside
      {{0, 0, 30, 30}, true},     // wholly around
      {{19, 0, 30, 11}, true},    // one pixel in common
      {{20, 10, 30, 20}, false},  // touching on the right
      {{10, 20, 20, 30}, false},  // touching below
      {{0, 0, 10, 10}, false},    // touching at the corner
      {{30, 30, 40, 40}, false},  // apart
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(vt::RectsOverlap(a, c.b), c.overlap) << c.b.left << "," << c.b.top;
    EXPECT_EQ(vt::RectsOverlap(c.b, a), c.overlap) << c.b.left << "," << c.b.top;  // either order
  }
}

TEST(Geometry, ARectangleIsInsideWhenNoEdgeLiesOutsideTheArea) {
  const vt::Rect area{0, 0, 100, 80};
  const struct {
    vt::Rect r;
    bool inside;
  } kCases[] = {
      {{10, 10, 20, 20}, true},  {{0, 0, 100, 80}, true},  // the area itself
      {{-1, 10, 20, 20}, false},                           // out on each side in turn
      {{10, -1, 20, 20}, false}, {{10, 10, 101, 20}, false},
      {{10, 10, 20, 81}, false}, {{90, 70, 110, 90}, false},  // overlapping only
  };
  for (const auto& c : kCases) EXPECT_EQ(vt::RectInside(c.r, area), c.inside) << c.r.left << "," << c.r.top;
}

}  // namespace
