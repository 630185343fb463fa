#include "services/display/font.h"

namespace kelto {
namespace {

// kGlyphs14 and kGlyphs8, made by font_generator from the console fonts.
#include "services/display/font_glyphs.inc"

}  // namespace

const Glyph& GlyphOf(uint8_t code) {
  return kGlyphs14[code];
}

const SmallGlyph& SmallGlyphOf(uint8_t code) {
  return kGlyphs8[code];
}

std::span<const uint8_t> GlyphRows(uint8_t code, int cell_height) {
  if (cell_height >= static_cast<int>(Glyph{}.size())) return GlyphOf(code);
  return SmallGlyphOf(code);
}

}  // namespace kelto
