/*
 * Checks the glyph lookups for blanks, look-alike pairs and block shapes. Codes go through GlyphOf
 * and SmallGlyphOf for the two sizes, or through GlyphRows, which picks the size by height.
 */
#include "services/display/font.h"

#include <gtest/gtest.h>

namespace kelto {
namespace {

TEST(FontTest, EveryPrintableCharacterHasAGlyphInBothSizes) {
  for (int code = 1; code < 255; ++code) {
    if (code == ' ') continue;
    SCOPED_TRACE(code);
    EXPECT_NE(GlyphOf(static_cast<uint8_t>(code)), Glyph{});
    EXPECT_NE(SmallGlyphOf(static_cast<uint8_t>(code)), SmallGlyph{});
  }
  // Together with the loop above this covers all 256 codes: exactly these three must be blank, in
  // both sizes.
  for (const int blank : {0, 32, 255}) {
    EXPECT_EQ(GlyphOf(static_cast<uint8_t>(blank)), Glyph{}) << blank;
    EXPECT_EQ(SmallGlyphOf(static_cast<uint8_t>(blank)), SmallGlyph{}) << blank;
  }
}

TEST(FontTest, DistinctCharactersLookDistinct) {
  // Compared in the larger size alone; the small glyphs of these pairs may coincide without
  // failing here.
  for (const auto& [a, b] : {std::pair{'O', '0'}, {'l', '1'}, {'A', 'a'}, {',', '.'}}) {
    EXPECT_NE(GlyphOf(static_cast<uint8_t>(a)), GlyphOf(static_cast<uint8_t>(b))) << a << b;
  }
}

// Full, lower half, left half, right half and upper half block, row by row.
TEST(FontTest, HalfAndFullBlocksFillTheirExactPartOfTheCell) {
  const struct {
    uint8_t code;
    uint8_t top, bottom;  // the pixel rows of the upper and the lower half
  } cases[] = {{0xDB, 0xFF, 0xFF},
               {0xDC, 0x00, 0xFF},
               {0xDD, 0xF0, 0xF0},
               {0xDE, 0x0F, 0x0F},
               {0xDF, 0xFF, 0x00}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    for (const int height : {14, 8}) {
      const auto rows = GlyphRows(c.code, height);
      // An assertion, since the loop below indexes up to height - 1.
      ASSERT_EQ(rows.size(), static_cast<size_t>(height));
      for (int y = 0; y < height; ++y) {
        // At height 14 rows 0 to 6 must equal top and 7 to 13 bottom; at height 8 the split falls
        // after row 3.
        EXPECT_EQ(rows[static_cast<size_t>(y)], y < height / 2 ? c.top : c.bottom) << y;
      }
    }
  }
}

}  // namespace
}  // namespace kelto
