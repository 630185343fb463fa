#include "services/display/font.h"

namespace kelto {
namespace {

// Until the glyphs are taken from the console fonts at build time, every character draws as
// its blank cell.
constexpr std::array<Glyph, 256> kGlyphs{};

}  // namespace

const Glyph& GlyphOf(uint8_t code) {
  return kGlyphs[code];
}

}  // namespace kelto
