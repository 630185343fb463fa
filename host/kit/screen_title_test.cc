#include "host/kit/screen_title.h"

#include <gtest/gtest.h>

namespace kelto {
namespace {

TEST(ScreenTitleTest, SaysThePageTheBytesAndTheLength) {
  const ShownBytes iso{"big.iso", 1'049'720, 572, 4'400'000'000};
  EXPECT_EQ(ScreenTitle(3, iso), "kelto – big.iso – page 3 – bytes 1,049,720–1,050,291 of 4.4 GB");
  EXPECT_EQ(ScreenTitle(3, iso, TitleCharacters::kLatin1),
            "kelto - big.iso - page 3 - bytes 1,049,720-1,050,291 of 4.4 GB");
  // The end of the file within the page: its last byte is the last shown.
  EXPECT_EQ(ScreenTitle(2, ShownBytes{"a.bin", 572, 28, 600}),
            "kelto – a.bin – page 2 – bytes 572–599 of 600 B");
  EXPECT_EQ(ScreenTitle(3, ShownBytes{"a.bin", 1144, 0, 600}),
            "kelto – a.bin – page 3 – past the end of 600 B");
  // Standard input, whose length is not known until its end.
  EXPECT_EQ(ScreenTitle(1, ShownBytes{"standard input", 0, 572, std::nullopt}),
            "kelto – standard input – page 1 – bytes 0–571");
  EXPECT_EQ(ScreenTitle(58, ShownBytes{"standard input", 32'604, 0, std::nullopt}),
            "kelto – standard input – page 58 – past the end");
}

TEST(ScreenTitleTest, BeforeTheFirstPage) {
  EXPECT_EQ(ScreenTitle(0, std::nullopt), "kelto");
  // Keys typed ahead may have the first read done before its page waits.
  EXPECT_EQ(ScreenTitle(0, ShownBytes{"a.bin", 0, 572, 600}), "kelto – a.bin");
  EXPECT_EQ(ScreenTitle(1, std::nullopt), "kelto – page 1");
}

TEST(ScreenTitleTest, NamesCannotCarryControlsOrLeaveLatin1) {
  const ShownBytes odd{"caf\u00e9 \x1b]0;x\a.bin", 0, 1, 1};
  EXPECT_EQ(ScreenTitle(1, odd), "kelto – caf\u00e9 ?]0;x?.bin – page 1 – bytes 0–0 of 1 B");
  EXPECT_EQ(ScreenTitle(1, odd, TitleCharacters::kLatin1),
            "kelto - caf? ?]0;x?.bin - page 1 - bytes 0-0 of 1 B");
  // A name in another encoding than UTF-8 (code page 437's é and ü, a cut-short sequence, an
  // overlong slash, a surrogate): a "?" for each byte that stands for no character.
  const ShownBytes foreign{"zy\x82\x81 \xC3 \xC0\xAF \xED\xA0\x80 \xF0\x9F\x98\x80", 0, 1, 1};
  EXPECT_EQ(ScreenTitle(1, foreign),
            "kelto – zy?? ? ?? ??? \U0001F600 – page 1 – bytes 0–0 of 1 B");
  EXPECT_EQ(ScreenTitle(1, foreign, TitleCharacters::kLatin1),
            "kelto - zy?? ? ?? ??? ? - page 1 - bytes 0-0 of 1 B");
}

TEST(ScreenTitleTest, TheWatchChangesTheTitleWhenAPageWaits) {
  DisplayState screen;
  ShownBytesRecord shown;
  TitleWatch watch(screen, &shown);
  ASSERT_TRUE(watch.Changed());
  EXPECT_EQ(watch.Title(), "kelto");
  EXPECT_FALSE(watch.Changed());
  shown.Set({"a.bin", 0, 572, 2000});
  ASSERT_TRUE(watch.Changed());
  EXPECT_EQ(watch.Title(), "kelto – a.bin");
  screen.key_wait = 1;
  ASSERT_TRUE(watch.Changed());
  EXPECT_EQ(watch.Title(), "kelto – a.bin – page 1 – bytes 0–571 of 2.0 KB");
  // The key struck, the next page read: the title stays on page 1 until page 2 waits.
  screen.key_wait = 0;
  shown.Set({"a.bin", 572, 572, 2000});
  EXPECT_FALSE(watch.Changed());
  screen.key_wait = 2;
  ASSERT_TRUE(watch.Changed());
  EXPECT_EQ(watch.Title(TitleCharacters::kLatin1),
            "kelto - a.bin - page 2 - bytes 572-1,143 of 2.0 KB");
  EXPECT_FALSE(watch.Changed());
}

TEST(ScreenTitleTest, LengthsAndOffsets) {
  const struct {
    uint64_t length;
    const char* shown;
  } lengths[] = {{0, "0 B"},
                 {999, "999 B"},
                 {1000, "1.0 KB"},
                 {33'176, "33.2 KB"},
                 {999'960, "1.0 MB"},
                 {1'073'741'824, "1.1 GB"},
                 {4'400'000'000, "4.4 GB"},
                 {18'446'744'073'709'551'615u, "18.4 EB"}};
  for (const auto& c : lengths) EXPECT_EQ(ShortLength(c.length), c.shown) << c.length;
  EXPECT_EQ(GroupedNumber(0), "0");
  EXPECT_EQ(GroupedNumber(999), "999");
  EXPECT_EQ(GroupedNumber(1000), "1,000");
  EXPECT_EQ(GroupedNumber(1'048'576), "1,048,576");
}

}  // namespace
}  // namespace kelto
