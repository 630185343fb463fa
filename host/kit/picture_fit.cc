/*
 * Fits a picture into an area with 64-bit whole numbers. Side and Ratio clamp what the caller
 * gives before anything is multiplied, so that a product stays within 2^34 and the divisor is at
 * least 1. The functions share no state and need no order of calls.
 */
#include "host/kit/picture_fit.h"

#include <algorithm>

namespace kelto {
namespace {

int64_t Side(int value) {
  return std::clamp<int64_t>(value, 0, kLongestSide);
}
int64_t Ratio(int value) {
  return std::clamp<int64_t>(value, 1, int64_t{4} * kLongestSide);
}

}  // namespace

PixelSize LargestWithin(PixelSize area, Aspect aspect) {
  const int64_t width = Side(area.width);
  const int64_t height = Side(area.height);
  const int64_t across = Ratio(aspect.width);
  const int64_t down = Ratio(aspect.height);
  int64_t fit_width = width;
  int64_t fit_height = height;
  // Compares the shapes by cross-multiplying, which loses no fraction: 600 × 377 at 4:3 gives 1800
  // > 1508, so the height limits and the width is (1508 + 1) / 3 = 503.
  if (width * down <= height * across) {
    fit_height = (width * down + across / 2) / across;
  } else {
    fit_width = (height * across + down / 2) / down;
  }
  // An extreme aspect can round a side to 0, which is raised to 1; the inner max keeps clamp's
  // upper bound from falling below its lower one.
  return {static_cast<int>(std::clamp<int64_t>(fit_width, 1, std::max<int64_t>(width, 1))),
          static_cast<int>(std::clamp<int64_t>(fit_height, 1, std::max<int64_t>(height, 1)))};
}

PixelSize LargestInSteps(PixelSize area) {
  const int64_t width = Side(area.width);
  const int64_t height = Side(area.height);
  const int64_t steps = std::min(width / kStepWidth, height / kStepHeight);
  if (steps >= 1) {
    return {static_cast<int>(kStepWidth * steps), static_cast<int>(kStepHeight * steps)};
  }
  const int64_t fit_width = std::min(width, height * kStepWidth / kStepHeight);
  return {static_cast<int>(fit_width), static_cast<int>(fit_width * kStepHeight / kStepWidth)};
}

PixelSize AreaOfCells(int columns, int rows, PixelSize cell) {
  return {static_cast<int>(std::min<int64_t>(Side(columns) * Side(cell.width), kLongestSide)),
          static_cast<int>(std::min<int64_t>(Side(rows) * Side(cell.height), kLongestSide))};
}

}  // namespace kelto
