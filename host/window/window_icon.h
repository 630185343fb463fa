// kelto's icon, drawn for the desktop by draw_icon.cc and shown by the window: the letter K in
// the program's own picture of bits, black cells (1) on the PC's blue (0), on a square with
// rounded corners.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace kelto {

inline constexpr int kWindowIconSize = 64;

// One byte a row, the most significant bit at the left; the last column stays blue.
inline constexpr std::array<uint8_t, 8> kIconRows = {0xC6, 0xCC, 0xD8, 0xF0,
                                                     0xF0, 0xD8, 0xCC, 0xC6};
// The drawing's units: a 64 × 64 square with corners of radius 8; a cell's place is 7 × 7 from
// (kIconLeft, kIconTop) on, seven columns centred, each black cell 6 × 6 within its place.
inline constexpr double kIconUnits = 64;
inline constexpr double kIconCorner = 8;
inline constexpr double kIconLeft = 7.5;
inline constexpr double kIconTop = 4.5;
inline constexpr double kIconPlace = 7;
inline constexpr double kIconCell = 6;

// `size` × `size` pixels, 0xAARRGGBB, row by row; transparent outside the rounded square.
std::vector<uint32_t> WindowIconPixels(int size);

}  // namespace kelto
