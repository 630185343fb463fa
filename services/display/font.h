// The character fonts of mode 9, taken from the system's console fonts at build time: 8 × 14 for
// the 25-row screen and 8 × 8 for the 43-row one. One byte a pixel row, the leftmost pixel in
// bit 7; codes are those of the standard PC character set (code page 437).
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace kelto {

using Glyph = std::array<uint8_t, 14>;
using SmallGlyph = std::array<uint8_t, 8>;

const Glyph& GlyphOf(uint8_t code);
const SmallGlyph& SmallGlyphOf(uint8_t code);

// The pixel rows of `code` for a cell of `cell_height` rows: the 8 × 14 glyph for cells of 14
// rows or more, else the 8 × 8 one.
std::span<const uint8_t> GlyphRows(uint8_t code, int cell_height);

}  // namespace kelto
