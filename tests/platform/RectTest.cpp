#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "vcl/Types.hpp"

namespace {

using Types::TPoint;
using Types::TRect;

// The whole range of int: a form may place a control anywhere in it, and sizes saturate at its
// ends.
constexpr TRect Everything{INT_MIN, INT_MIN, INT_MAX, INT_MAX};

TEST(Rect, HoldsThePointsFromItsLeftAndTopEdgesUpToItsRightAndBottomEdges) {
  struct TCase {
    TRect Rect;
    TPoint Point;
    bool Held;
  };
  const TCase cases[] = {
      {{0, 0, 10, 5}, {0, 0}, true},
      {{0, 0, 10, 5}, {9, 4}, true},
      {{0, 0, 10, 5}, {10, 4}, false},  // the right edge is outside
      {{0, 0, 10, 5}, {9, 5}, false},   // and the bottom edge
      {{0, 0, 10, 5}, {-1, 0}, false},
      {{3, 3, 3, 9}, {3, 4}, false},  // an empty rectangle holds nothing
      {{5, 5, 0, 0}, {2, 2}, false},  // nor does one turned inside out
      {Everything, {INT_MIN, INT_MIN}, true},
      {Everything, {INT_MAX - 1, INT_MAX - 1}, true},
      {Everything, {INT_MAX, 0}, false},  // a saturated edge is still an edge
      {{INT_MAX - 2, 0, INT_MAX, 1}, {INT_MAX - 1, 0}, true},
      {{INT_MIN, 0, INT_MIN + 1, 1}, {INT_MIN, 0}, true},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Types::Contains(c.Rect, c.Point), c.Held)
        << "{" << c.Rect.Left << "," << c.Rect.Top << "," << c.Rect.Right << "," << c.Rect.Bottom
        << "} (" << c.Point.X << "," << c.Point.Y << ")";
  }
}

TEST(Rect, AWidePointBeyondIntIsOutsideEveryRectangle) {
  EXPECT_FALSE(Types::Contains(Everything, std::int64_t{INT_MIN} - 1, 0));
  EXPECT_FALSE(Types::Contains(Everything, 0, std::int64_t{INT_MAX} + 1));
  EXPECT_FALSE(Types::Contains(Everything, INT64_MIN, INT64_MAX));
  EXPECT_TRUE(Types::Contains(Everything, std::int64_t{INT_MIN}, std::int64_t{INT_MAX} - 1));
}

TEST(Rect, OneRectangleHoldsAnotherWhenItHoldsEveryPointOfIt) {
  EXPECT_TRUE(Types::Contains(TRect{0, 0, 10, 10}, TRect{0, 0, 10, 10}));
  EXPECT_TRUE(Types::Contains(TRect{0, 0, 10, 10}, TRect{2, 2, 8, 8}));
  EXPECT_FALSE(Types::Contains(TRect{0, 0, 10, 10}, TRect{2, 2, 11, 8}));
  EXPECT_FALSE(Types::Contains(TRect{2, 2, 8, 8}, TRect{0, 0, 10, 10}));
  EXPECT_TRUE(Types::Contains(TRect{0, 0, 1, 1}, TRect{50, 50, 50, 60}));  // nothing to hold
  EXPECT_TRUE(Types::Contains(Everything, Everything));
  EXPECT_TRUE(Types::Contains(Everything, TRect{INT_MAX - 1, INT_MIN, INT_MAX, INT_MIN + 1}));
  EXPECT_FALSE(Types::Contains(TRect{INT_MIN + 1, INT_MIN, INT_MAX, INT_MAX}, Everything));
}

TEST(Rect, RectanglesIntersectWhenTheyShareAPoint) {
  struct TCase {
    TRect A, B;
    bool Shared;
  };
  const TCase cases[] = {
      {{0, 0, 10, 10}, {5, 5, 15, 15}, true},
      {{0, 0, 10, 10}, {2, 2, 4, 4}, true},      // one inside the other
      {{0, 0, 10, 10}, {10, 0, 20, 10}, false},  // side by side
      {{0, 0, 10, 10}, {0, 10, 10, 20}, false},  // one above the other
      {{0, 0, 10, 10}, {5, 5, 5, 8}, false},     // an empty one shares nothing, even inside
      {{0, 0, 10, 10}, {8, 8, 2, 2}, false},     // nor does one turned inside out
      {Everything, {INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX}, true},
      {Everything, {INT_MIN, INT_MIN, INT_MIN + 1, INT_MIN + 1}, true},
      {{INT_MIN, 0, 0, 1}, {0, 0, INT_MAX, 1}, false},
      {{INT_MIN, 0, 1, 1}, {0, 0, INT_MAX, 1}, true},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Types::Intersects(c.A, c.B), c.Shared)
        << "{" << c.A.Left << "," << c.A.Top << "," << c.A.Right << "," << c.A.Bottom << "} {"
        << c.B.Left << "," << c.B.Top << "," << c.B.Right << "," << c.B.Bottom << "}";
    EXPECT_EQ(Types::Intersects(c.B, c.A), c.Shared) << "the other way round";
  }
}

}  // namespace
