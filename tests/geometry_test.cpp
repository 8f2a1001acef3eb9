// Rect arithmetic that every layout relies on: centres, anchors, inflate and the point test.
#include <gtest/gtest.h>

#include "platform/geometry.h"
#include "tests/test_support.h"

// Pins the integer arithmetic of Rect with odd sizes, where halves have to be rounded. Edges are
// position plus size, and centres add half the size rounded down, so 10 + 101 / 2 gives 60. The
// last test instead opens a font and draws Hangul with it.
TEST(Rect, DerivedEdgesAndCentresRoundDown) {
  const Rect r{10, 20, 101, 51};
  EXPECT_EQ(r.right(), 111);
  EXPECT_EQ(r.bottom(), 71);
  EXPECT_EQ(r.centerx(), 60);
  EXPECT_EQ(r.centery(), 45);
}

TEST(Rect, InflateMovesByHalfTruncatedTowardZero) {
  struct Case { Rect in; int dx, dy; Rect out; };
  // In the third case half of -3 becomes -1, so y moves from 0 to 1; rounding down would give -2
  // and y = 2.
  const Case cases[] = {
      {{160, 130, 1120, 172}, -56, -40, {188, 150, 1064, 132}},
      {{0, 0, 10, 10}, 12, 12, {-6, -6, 22, 22}},
      {{0, 0, 10, 10}, 3, -3, {-1, 1, 13, 7}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.in.inflate(c.dx, c.dy), c.out);
}

TEST(Rect, PointTestIncludesTopLeftExcludesBottomRight) {
  const Rect r{10, 10, 5, 5};
  EXPECT_TRUE(r.contains({10, 10}));
  EXPECT_TRUE(r.contains({14, 14}));
  EXPECT_FALSE(r.contains({15, 14}));
  EXPECT_FALSE(r.contains({14, 15}));
  EXPECT_FALSE(r.contains({9, 12}));
}

TEST(Rect, AnchorsPlaceWithHalvesRoundedDown) {
  // 720 - 101 / 2 = 670 and 120 - 51 / 2 = 95.
  EXPECT_EQ(Rect::centered_at(101, 51, {720, 120}), (Rect{670, 95, 101, 51}));
  EXPECT_EQ(Rect::midleft_at(40, 31, {100, 200}), (Rect{100, 185, 40, 31}));
  EXPECT_EQ(Rect::midtop_at(41, 10, {100, 200}), (Rect{80, 200, 41, 10}));
  EXPECT_EQ(Rect::topright_at(40, 10, {1400, 30}), (Rect{1360, 30, 40, 10}));
}

TEST(TestFace, OpensAndRendersHangul) {
  auto font = test_support::open_test_font(34);
  ASSERT_NE(font, nullptr);
  EXPECT_GT(font->size("누벨로").width, 60);
  EXPECT_NE(font->render("누벨로", {0, 0, 0}), nullptr);
}
