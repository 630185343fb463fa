/*
 * Samples the drawing at the centre of each pixel, scaled to its 64 units: outside the rounded
 * square the pixel stays 0, inside it is black or blue, with no blending at the edges.
 */
#include "host/window/window_icon.h"

#include <algorithm>

namespace kelto {
namespace {

constexpr double kUnits = kIconUnits;
constexpr double kCorner = kIconCorner;
constexpr double kPlace = kIconPlace;
constexpr double kCell = kIconCell;
constexpr uint32_t kBlue = 0xFF0000AA;
constexpr uint32_t kBlack = 0xFF000000;

// Measures how far the point lies beyond the inner square from 8 to 56; near a corner both
// distances count. At (0.5, 0.5) both are 7.5, and 112.5 exceeds 64: outside.
bool InsideSquare(double u, double v) {
  const double du = std::max({kCorner - u, u - (kUnits - kCorner), 0.0});
  const double dv = std::max({kCorner - v, v - (kUnits - kCorner), 0.0});
  return du * du + dv * dv <= kCorner * kCorner;
}

bool InBlackCell(double u, double v) {
  const double cu = (u - kIconLeft) / kPlace;
  const double cv = (v - kIconTop) / kPlace;
  // Tested before the casts, which would turn -0.5 into column 0.
  if (cu < 0 || cv < 0 || cu >= 8 || cv >= 8) return false;
  const int column = static_cast<int>(cu);
  const int row = static_cast<int>(cv);
  if ((u - kIconLeft) - column * kPlace >= kCell || (v - kIconTop) - row * kPlace >= kCell) {
    return false;
  }
  return (kIconRows[static_cast<size_t>(row)] & (0x80 >> column)) != 0;
}

}  // namespace

std::vector<uint32_t> WindowIconPixels(int size) {
  std::vector<uint32_t> pixels(static_cast<size_t>(size) * static_cast<size_t>(size), 0);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double u = (x + 0.5) * kUnits / size;
      const double v = (y + 0.5) * kUnits / size;
      if (!InsideSquare(u, v)) continue;
      pixels[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] =
          InBlackCell(u, v) ? kBlack : kBlue;
    }
  }
  return pixels;
}

}  // namespace kelto
