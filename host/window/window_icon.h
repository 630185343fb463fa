// kelto's icon, as doc/icons/kelto.svg draws it: the letter K in the program's own picture of
// bits, black cells (1) on the PC's blue (0), above the eight bits of "k" (6Bh), on a square
// with rounded corners.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace kelto {

inline constexpr int kWindowIconSize = 64;

// One byte a row, the most significant bit at the left.
inline constexpr std::array<uint8_t, 8> kIconRows = {0x86, 0x8C, 0x98, 0xF0,
                                                     0xD8, 0x8C, 0x86, 0x6B};

// `size` × `size` pixels, 0xAARRGGBB, row by row; transparent outside the rounded square.
std::vector<uint32_t> WindowIconPixels(int size);

}  // namespace kelto
