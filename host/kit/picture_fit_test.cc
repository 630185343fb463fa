/*
 * Checks the size functions against tables of areas with their expected sizes, worked out
 * beforehand. The rows cover exact fits, areas one pixel short of a step, rounding both ways, and
 * empty, negative and INT_MAX sides. A loop runs through each table with EXPECT_EQ, so one wrong
 * row does not hide those after it.
 */
#include "host/kit/picture_fit.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace kelto {
namespace {

// Goes into SCOPED_TRACE, so that a failure inside a loop tells which row's area it came from.
std::string Named(PixelSize area) {
  return std::to_string(area.width) + " x " + std::to_string(area.height);
}

TEST(LargestWithin, TheFourByThreeOfThePcDisplayFillsTheSideThatLimitsIt) {
  const struct {
    PixelSize area;
    PixelSize expected;
  } cases[] = {
      {{1, 1}, {1, 1}},
      {{0, 0}, {1, 1}},  // never an empty picture
      {{-5, 7}, {1, 1}},
      {{2, 1}, {1, 1}},
      {{639, 479}, {639, 479}},  // just under one step: no rounding to steps
      {{640, 480}, {640, 480}},
      {{1280, 960}, {1280, 960}},
      {{600, 377}, {503, 377}},
      {{1000, 1000}, {1000, 750}},
      {{800, 510}, {680, 510}},
      {{214, 500}, {214, 161}},  // 160.5 rounds up
      {{1500, 1020}, {1360, 1020}},
      {{100000, 3}, {4, 3}},  // very wide
      {{3, 100000}, {3, 2}},  // very tall: 2.25 rounds down
      {{65535, 65535}, {65535, 49151}},
      {{INT_MAX, INT_MAX}, {kLongestSide, kLongestSide * 3 / 4}},
      {{INT_MAX, 6}, {8, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Named(c.area));
    EXPECT_EQ(LargestWithin(c.area), c.expected);
  }
}

// In cells of 1 × 2 pixels the 4:3 picture is 8 cells wide to 3 high.
TEST(LargestWithin, InCellsTheAspectTakesTheCellsShape) {
  // For 80 × 24 at 8:3, 80 × 3 = 240 exceeds 24 × 8 = 192, so the rows limit and the width is (192
  // + 1) / 3 = 64. The aspects with 999999 are cut to 262144 on their long side; the picture's
  // short side then rounds to 0 and is raised to 1.
  const struct {
    PixelSize cells;
    Aspect aspect;
    PixelSize expected;
  } cases[] = {
      {{80, 24}, {8, 3}, {64, 24}},
      {{80, 40}, {8, 3}, {80, 30}},
      {{1, 1}, {8, 3}, {1, 1}},
      {{213, 44}, {8, 3}, {117, 44}},
      {{100, 30}, {4 * 13, 3 * 6}, {87, 30}},  // cells of 6 × 13 pixels
      {{10, 10}, {4 * 999999, 3 * 1}, {10, 1}},
      {{10, 10}, {4, 3 * 999999}, {1, 10}},
      {{INT_MAX, INT_MAX}, {INT_MAX, INT_MAX}, {kLongestSide, kLongestSide}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Named(c.cells));
    EXPECT_EQ(LargestWithin(c.cells, c.aspect), c.expected);
  }
}

// Unlike LargestWithin, this rounds down and may leave a side at 0: 639 × 479 gives a width of 479
// × 640 / 480 = 638, then a height of 638 × 480 / 640 = 478. INT_MAX is taken as 65536, which
// holds 102 steps across and 136 down, so 102 counts.
TEST(LargestInSteps, WholeStepsOf640By480WhereTheAreaHoldsOne) {
  const struct {
    PixelSize area;
    PixelSize expected;
  } cases[] = {
      {{0, 0}, {0, 0}},
      {{1, 1}, {1, 0}},
      {{639, 479}, {638, 478}},  // just under one step: as large as fits
      {{640, 480}, {640, 480}},
      {{1279, 959}, {640, 480}},
      {{1280, 960}, {1280, 960}},
      {{1920, 1080}, {1280, 960}},
      {{320, 480}, {320, 240}},
      {{600, 300}, {400, 300}},
      {{100000, 480}, {640, 480}},  // very wide
      {{640, 100000}, {640, 480}},  // very tall
      {{INT_MAX, INT_MAX}, {kStepWidth * 102, kStepHeight * 102}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Named(c.area));
    EXPECT_EQ(LargestInSteps(c.area), c.expected);
  }
}

TEST(AreaOfCells, TheProductOfAnyAnswerStaysAScreenSize) {
  EXPECT_EQ(AreaOfCells(80, 24, {10, 20}), (PixelSize{800, 480}));
  EXPECT_EQ(AreaOfCells(0, 24, {10, 20}), (PixelSize{0, 480}));
  // Negative factors become 0 before the product; otherwise -1 × -10 would give a width of 10.
  EXPECT_EQ(AreaOfCells(-1, 24, {-10, 20}), (PixelSize{0, 480}));
  EXPECT_EQ(AreaOfCells(65535, 65535, {999999, 999999}), (PixelSize{kLongestSide, kLongestSide}));
  EXPECT_EQ(AreaOfCells(INT_MAX, INT_MAX, {INT_MAX, INT_MAX}),
            (PixelSize{kLongestSide, kLongestSide}));
}

}  // namespace
}  // namespace kelto
