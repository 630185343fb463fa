// The 8 × 14 character font of mode 9: one byte a pixel row, the leftmost pixel in bit 7.
#pragma once

#include <array>
#include <cstdint>

namespace kelto {

using Glyph = std::array<uint8_t, 14>;

const Glyph& GlyphOf(uint8_t code);

}  // namespace kelto
